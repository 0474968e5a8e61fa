/// @file
/// Plain-text clipboard access offered to applications (no gadget uses it).
#pragma once

#include <string>

namespace orbel {

/// The clipboard's text, or "" when it holds none or cannot be read.
std::string clipboard_text();
/// Replaces the clipboard with the text as 8-bit characters (each character's low 8 bits).
void set_clipboard_text(const std::string& utf8);

}  // namespace orbel
