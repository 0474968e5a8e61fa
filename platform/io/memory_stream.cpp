/*
 * Copies bytes out of a span from an advancing position; closing empties the span, so later reads
 * return 0 and eof() is true.
 */
#include "io/memory_stream.h"

#include <algorithm>
#include <cstring>

namespace kit::detail {

std::size_t MemoryStream::read(void* buffer, std::size_t size) {
    const std::size_t count = std::min(size, bytes_.size() - position_);
    if (count > 0) std::memcpy(buffer, bytes_.data() + position_, count);
    position_ += count;
    return count;
}

bool MemoryStream::close() {
    owned_ = {};
    bytes_ = {};
    position_ = 0;
    return true;
}

}  // namespace kit::detail
