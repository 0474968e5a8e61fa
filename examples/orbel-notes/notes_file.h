// The notes file: plain UTF-8 text, one note a line.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace notes {

// The notes of the file (a CR before a line's LF is dropped, empty lines are skipped), or nothing
// when it cannot be read.
std::optional<std::vector<std::string>> read_notes(const std::string& path);
// Writes the notes, each ending in LF, in place of the file; false when they could not be saved
// (a full disk or a crash leaves the old file whole).
bool write_notes(const std::string& path, const std::vector<std::string>& notes);

}  // namespace notes
