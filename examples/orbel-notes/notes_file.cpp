/*
 * Turns the bytes of a notes file into a list of lines and back, with read_notes splitting by
 * hand.
 */
#include "notes_file.h"

#include "kit/stream.h"

namespace notes {

std::optional<std::vector<std::string>> read_notes(const std::string& path) {
    const auto bytes = kit::load_bytes(path);
    if (!bytes) return std::nullopt;
    std::vector<std::string> found;
    std::string line;
    const auto end_line = [&] {
        // The CR goes first, so a line holding only CR LF counts as empty.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) found.push_back(line);
        line.clear();
    };
    for (const std::uint8_t byte : *bytes) {
        if (byte == '\n') {
            end_line();
        } else {
            line.push_back(static_cast<char>(byte));
        }
    }
    // Keeps a last line that has no LF.
    end_line();
    return found;
}

bool write_notes(const std::string& path, const std::vector<std::string>& notes) {
    std::string text;
    for (const std::string& note : notes) text += note + "\n";
    return kit::replace_file(path, text).ok;
}

}  // namespace notes
