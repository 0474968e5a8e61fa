/// @file
/// The registry behind "incbin::" URLs, and the files the build embedded in the executable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kit {

/// Makes "incbin::" + name open these bytes; the bytes must outlive the registration.
void register_asset(const std::string& name, const void* bytes, std::size_t length);
/// The registered bytes, or an empty span.
std::span<const std::uint8_t> find_asset(std::string_view name);

/// One file the build embedded.
struct EmbeddedFile {
    std::string_view name;  ///< path relative to the embedded folder, '/' separated
    std::span<const std::uint8_t> bytes;  ///< its content, in the executable
};
/// The files embedded into this executable by the build (empty when none were).
std::span<const EmbeddedFile> embedded_files();
/// Registers every embedded file under its name.
void register_embedded_assets();

}  // namespace kit
