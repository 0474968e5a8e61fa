// Reading and writing lines, integers and bytes; a null stream is harmless everywhere.
#include <array>

#include "io/latin1.h"
#include "kit/stream.h"

namespace kit {

bool close_stream(const StreamRef& stream) { return !stream || stream->close(); }

// A null stream counts as at its end, so a loop that reads until the end stops at once.
bool stream_eof(const StreamRef& stream) { return !stream || stream->eof(); }

std::size_t read_bytes(const StreamRef& stream, void* buffer, std::size_t size) {
    return stream ? stream->read(buffer, size) : 0;
}

std::size_t write_bytes(const StreamRef& stream, const void* buffer, std::size_t size) {
    return stream ? stream->write(buffer, size) : 0;
}

// A carriage return is dropped only in front of a newline: "ab\r\n" gives "ab", while "ab\r" at
// the end of the stream keeps its "\r". An empty line and the end of the stream both give an empty
// string.
std::string read_line(const StreamRef& stream) {
    std::string bytes;
    char byte = 0;
    while (read_bytes(stream, &byte, 1) == 1 && byte != '\n') bytes += byte;
    if (byte == '\n' && !bytes.empty() && bytes.back() == '\r') bytes.pop_back();
    return detail::utf8_from_latin1(bytes);
}

void write_line(const StreamRef& stream, std::string_view utf8) {
    const std::string bytes = detail::latin1_from_utf8(utf8) + "\r\n";
    write_bytes(stream, bytes.data(), bytes.size());
}

// Fewer than four bytes give 0, the same as a stored 0, and the bytes already taken are not put
// back.
std::int32_t read_int(const StreamRef& stream) {
    std::array<std::uint8_t, 4> bytes{};
    if (read_bytes(stream, bytes.data(), bytes.size()) != bytes.size()) return 0;
    // Lowest byte first, whatever the machine's own order: 78 56 34 12 gives 0x12345678, and FE FF
    // FF FF gives -2.
    const std::uint32_t value = bytes[0] | bytes[1] << 8 | bytes[2] << 16 |
                                static_cast<std::uint32_t>(bytes[3]) << 24;
    return static_cast<std::int32_t>(value);
}

void write_int(const StreamRef& stream, std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    const std::array<std::uint8_t, 4> bytes{
        static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8),
        static_cast<std::uint8_t>(bits >> 16), static_cast<std::uint8_t>(bits >> 24)};
    write_bytes(stream, bytes.data(), bytes.size());
}

}  // namespace kit
