// The fuzzer's bytes behind an "incbin::" URL, so a target reaches a reader through the same
// kit call the program makes (load_pixmap, load_sound, load_font, open_stream).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "kit/assets.h"

namespace fuzz {

inline std::string as_asset(const std::uint8_t* data, std::size_t size) {
    // An empty input may come with a null pointer, which the registry takes for "no such asset".
    static const std::uint8_t nothing = 0;
    kit::register_asset("fuzz-input", size > 0 ? data : &nothing, size);
    return "incbin::fuzz-input";
}

}  // namespace fuzz
