/*
 * Empties the key hits and typed characters by reading them and discarding the results.
 */
#include "shell/keys.h"

#include "kit/input.h"

namespace quorvane {

void flush_pending_keys() {
    for (int key = 1; key <= 255; ++key) kit::key_hit(key);
    while (kit::get_char() != 0) {
    }
}

}  // namespace quorvane
