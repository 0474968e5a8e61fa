#include "frontend/score_file.h"

#include <algorithm>
#include <string_view>

#include "frontend/descramble.h"
#include "kit/stream.h"
#include "kit/utf8.h"

namespace quorvane {
namespace {

// Reads records out of the file's bytes; stops at the first one that is not whole.
class RecordReader {
public:
    explicit RecordReader(std::string_view bytes) : bytes_(bytes) {}

    std::optional<ScoreEntry> next() {
        ScoreEntry entry;
        auto score = read_int();
        auto name = read_name();
        auto level = read_int();
        if (!score || !name || !level) return std::nullopt;
        entry.score = *score;
        entry.name = descramble(*name);
        entry.level = *level;
        return entry;
    }
    bool at_end() const { return pos_ >= bytes_.size(); }

private:
    std::optional<std::int32_t> read_int() {
        if (bytes_.size() - pos_ < 4) return std::nullopt;
        std::uint32_t value = 0;
        for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<std::uint8_t>(bytes_[pos_ + static_cast<std::size_t>(i)]);
        pos_ += 4;
        return static_cast<std::int32_t>(value);
    }

    // One byte per character up to LF, a CR before it dropped. A longer name could not be
    // stored again as it was read: its scrambling would reach past one byte per character.
    std::optional<std::string> read_name() {
        const std::size_t end = bytes_.find('\n', pos_);
        if (end == std::string_view::npos) return std::nullopt;
        std::string_view line = bytes_.substr(pos_, end - pos_);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.size() > max_score_name_bytes) return std::nullopt;
        pos_ = end + 1;
        std::string utf8;
        for (char byte : line) kit::append_utf8(utf8, static_cast<unsigned char>(byte));
        return utf8;
    }

    std::string_view bytes_;
    std::size_t pos_ = 0;
};

void append_int(std::string& out, std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((bits >> shift) & 0xFF);
}

}  // namespace

std::optional<std::vector<ScoreEntry>> read_score_file(const std::string& path) {
    const auto bytes = kit::read_file_head(path, max_score_file_bytes);
    if (!bytes) return std::nullopt;
    return parse_score_records(*bytes);
}

std::vector<ScoreEntry> parse_score_records(std::string_view bytes) {
    std::vector<ScoreEntry> entries;
    RecordReader reader(bytes);
    while (!reader.at_end()) {
        auto entry = reader.next();
        if (!entry) break;
        entries.push_back(std::move(*entry));
    }
    return entries;
}

// The whole file in memory, so that one write either stores all of it or is known to have failed.
std::string encode_score_records(const std::vector<ScoreEntry>& entries) {
    std::string out;
    for (const auto& entry : entries) {
        append_int(out, entry.score);
        for (char32_t c : kit::decode_utf8(descramble(entry.name))) out += static_cast<char>(c <= 0xFF ? c : U'?');
        out += "\r\n";
        append_int(out, entry.level);
    }
    return out;
}

kit::SaveResult write_score_file(const std::string& path, const std::vector<ScoreEntry>& entries) {
    return kit::replace_file(path, encode_score_records(entries));
}

void sort_scores(std::vector<ScoreEntry>& entries) {
    std::stable_sort(entries.begin(), entries.end(),
                     [](const ScoreEntry& a, const ScoreEntry& b) { return a.score > b.score; });
}

}  // namespace quorvane
