// The reversible scrambling of stored names and settings: each character's code is XOR-ed with
// the text's length in characters, so the same call stores and restores a text.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace quorvane {

std::string descramble(std::string_view utf8);

// A text scrambled at compile time, so the plain text never reaches the executable (ASCII only).
template <std::size_t N>
struct ScrambledText {
    std::array<char, N - 1> bytes{};
    consteval explicit ScrambledText(const char (&plain)[N]) {
        for (std::size_t i = 0; i + 1 < N; ++i) bytes[i] = static_cast<char>(plain[i] ^ static_cast<char>(N - 1));
    }
    std::string restore() const { return descramble(std::string_view(bytes.data(), bytes.size())); }
};

}  // namespace quorvane
