// The score file reader on any bytes: every record it keeps is one the game could have written,
// and writing the records back gives a file that reads as the same records.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "frontend/score_file.h"
#include "fuzz_check.h"
#include "kit/utf8.h"

namespace {

bool same_records(const std::vector<quorvane::ScoreEntry>& a, const std::vector<quorvane::ScoreEntry>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].score != b[i].score || a[i].name != b[i].name || a[i].level != b[i].level) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto entries = quorvane::parse_score_records(bytes);

    for (const auto& entry : entries) {
        const std::u32string name = kit::decode_utf8(entry.name);
        FUZZ_CHECK(kit::encode_utf8(name) == entry.name);  // well-formed UTF-8
        FUZZ_CHECK(name.size() <= quorvane::max_score_name_bytes);
        for (char32_t c : name) FUZZ_CHECK(c <= 0xFF);  // one byte per character in the file
    }
    const std::string stored = quorvane::encode_score_records(entries);
    FUZZ_CHECK(stored.size() <= bytes.size() + entries.size());  // at most a CR added per name line
    FUZZ_CHECK(same_records(quorvane::parse_score_records(stored), entries));
    return 0;
}
