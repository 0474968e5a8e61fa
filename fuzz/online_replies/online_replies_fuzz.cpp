// The client's readers of the score server's replies, on any reply a server (or anything that
// answers in its place) may send: the online list and the launch counter.
#include <cstddef>
#include <cstdint>
#include <string>

#include "frontend/online_scores.h"
#include "frontend/text_number.h"
#include "fuzz_asset.h"
#include "fuzz_check.h"
#include "kit/utf8.h"

namespace {

bool well_formed(const std::string& utf8) { return kit::encode_utf8(kit::decode_utf8(utf8)) == utf8; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string url = fuzz::as_asset(data, size);

    std::vector<quorvane::OnlineEntry> list;
    quorvane::read_online_list(kit::open_stream(url), list);
    FUZZ_CHECK(list.size() <= size / 3 + 1);  // a record takes three lines
    // Only a reply that starts with the marks line marks records verified.
    const bool marked = kit::read_line(kit::open_stream(url)) == "marks";
    for (std::size_t i = 0; i < list.size(); ++i) {
        const auto& entry = list[i];
        FUZZ_CHECK(well_formed(entry.score) && well_formed(entry.name) && well_formed(entry.level));
        FUZZ_CHECK(marked || !entry.verified);
        FUZZ_CHECK(entry.replay_id >= 0 && (entry.replay_id == 0 || entry.verified));  // ids only of verified records
        if (i > 0) FUZZ_CHECK(quorvane::parse_leading_int(list[i - 1].score) >= quorvane::parse_leading_int(entry.score));
    }
    // Every record of the reply is now in the list: reading the same reply again adds none.
    const std::size_t held = list.size();
    quorvane::read_online_list(kit::open_stream(url), list);
    FUZZ_CHECK(list.size() == held);

    quorvane::read_launch_count(kit::open_stream(url));
    return 0;
}
