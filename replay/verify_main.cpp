// quorvane-verify [--max-frames N] FILE: plays the replay in FILE again, headless, and prints one
// line on stdout. The lines and exit codes are what a score server reads, and stay as they are:
//   verified score S level L frames F       exit 0  the replay reaches the score and level it claims
//   mismatch at checkpoint N: WHAT          exit 1  N is the first failed check; the periodic state
//                                                    hashes are 1 to C, C + 1 the final score, level
//                                                    and state
//   unverifiable gameplay version V         exit 2  recorded by other gameplay rules than these
//   malformed: WHY                          exit 3  not a whole, valid replay file, or longer than
//                                                    --max-frames (default: four hours of play)
//   error: WHY                              exit 4  no file given, or it cannot be read
#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>

#include "kit/graphics.h"
#include "kit/headless.h"
#include "kit/stream.h"
#include "replay/replay_file.h"
#include "replay/verify.h"

namespace {

bool read_frame_limit(std::string_view text, std::uint64_t& limit) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), limit);
    return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

int main(int argc, char** argv) {
    std::uint64_t max_frames = quorvane::max_replay_frames;
    const bool limited = argc == 4 && std::string_view(argv[1]) == "--max-frames";
    if ((argc != 2 && !limited) || (limited && !read_frame_limit(argv[2], max_frames))) {
        std::puts("error: usage: quorvane-verify [--max-frames N] FILE");
        return 4;
    }
    const char* path = argv[argc - 1];
    // One byte more than a replay may have, so an oversized file is told apart from a cut one.
    const auto bytes = kit::read_file_head(path, quorvane::max_replay_bytes + 1);
    if (!bytes) {
        std::printf("error: cannot read %s\n", path);
        return 4;
    }
    kit::headless::init_headless_platform();
    kit::headless::set_recording(false);
    kit::open_graphics(800, 600, 0, 75);
    const quorvane::Verdict verdict = quorvane::verify_replay(*bytes, max_frames);
    std::printf("%s\n", quorvane::verdict_line(verdict).c_str());
    switch (verdict.kind) {
        case quorvane::Verdict::verified: return 0;
        case quorvane::Verdict::mismatch: return 1;
        case quorvane::Verdict::unverifiable: return 2;
        case quorvane::Verdict::malformed: return 3;
    }
    return 3;
}
