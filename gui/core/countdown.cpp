/*
 * Counts from construction; each expired() call later than end_ms runs on_expire() again.
 */
#include "orbel/countdown.h"

#include "kit/time.h"

namespace orbel {

Countdown::Countdown(int duration_ms) : start_ms(kit::millisecs()), end_ms(start_ms + duration_ms) {}

bool Countdown::expired() {
    if (kit::millisecs() <= end_ms) return false;
    on_expire();
    return true;
}

}  // namespace orbel
