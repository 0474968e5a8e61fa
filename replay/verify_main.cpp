// quorvane-verify [--max-frames N] FILE|-: plays the replay in FILE (or on standard input) again,
// headless, and prints one line on stdout. The lines and exit codes are what a score server reads,
// and stay as they are:
//   verified score S level L frames F       exit 0  the replay reaches the score and level it claims
//   mismatch at checkpoint N: WHAT          exit 1  N is the first failed check; the periodic state
//                                                    hashes are 1 to C, C + 1 the final score, level
//                                                    and state
//   unverifiable gameplay version V         exit 2  recorded by other gameplay rules than these
//   malformed: WHY                          exit 3  not a whole, valid replay file, or longer than
//                                                    --max-frames (default: four hours of play)
//   error: WHY                              exit 4  no file given, it cannot be read, or the
//                                                    process cannot be narrowed
// The replay is opened and the platform started first; then the process narrows itself to what
// playing needs (replay/confinement.h) before it reads a byte of the replay.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

#include "kit/graphics.h"
#include "kit/headless.h"
#include "replay/confinement.h"
#include "replay/replay_file.h"
#include "replay/verify.h"
#include "shell/settings.h"

// A sanitizer's leak check at exit would need what the allow-list refuses (threads, ptrace): it is
// left to the tests and the fuzz target, which run the verifier's code in their own process.
#if defined(__SANITIZE_ADDRESS__)
#define QUORVANE_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUORVANE_LEAK_CHECKED 1
#endif
#endif
#if defined(QUORVANE_LEAK_CHECKED)
extern "C" int __lsan_is_turned_off() { return 1; }
#endif

namespace {

int descriptor_of(std::FILE* file) {
#if defined(_WIN32)
    return _fileno(file);
#else
    return fileno(file);
#endif
}

bool read_frame_limit(std::string_view text, std::uint64_t& limit) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), limit);
    return error == std::errc() && end == text.data() + text.size();
}

// Up to `limit` bytes, or nothing when reading fails.
bool read_up_to(std::FILE* file, std::size_t limit, std::string& bytes) {
    char chunk[65536];
    while (bytes.size() < limit) {
        const std::size_t got = std::fread(chunk, 1, std::min(sizeof chunk, limit - bytes.size()), file);
        bytes.append(chunk, got);
        if (got == 0) return !std::ferror(file);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // The line goes out through a buffer of our own: the C library need not look at stdout first.
    static char line_buffer[1024];
    std::setvbuf(stdout, line_buffer, _IOFBF, sizeof line_buffer);
    std::uint64_t max_frames = quorvane::max_replay_frames;
    const bool limited = argc == 4 && std::string_view(argv[1]) == "--max-frames";
    if ((argc != 2 && !limited) || (limited && !read_frame_limit(argv[2], max_frames))) {
        std::puts("error: usage: quorvane-verify [--max-frames N] FILE|-");
        return 4;
    }
    const std::string_view path = argv[argc - 1];
    const bool from_stdin = path == "-";
#if defined(_WIN32)
    if (from_stdin) _setmode(_fileno(stdin), _O_BINARY);
#endif
    std::FILE* replay = from_stdin ? stdin : std::fopen(argv[argc - 1], "rb");
    if (!replay) {
        std::printf("error: cannot read %s\n", argv[argc - 1]);
        return 4;
    }
    std::setvbuf(replay, nullptr, _IONBF, 0);  // read straight from the descriptor
    kit::headless::init_headless_platform();
    kit::headless::set_recording(false);
    kit::open_graphics(800, 600, 0, 75);
    // Nothing is shown: no HUD line, whose memory figure would be read from a file.
    quorvane::settings().show_hud_line = 0;
    if (!quorvane::confine_to_verification(descriptor_of(replay))) {
        std::puts("error: cannot narrow the verifier's process");
        return 4;
    }
    // One byte more than a replay may have, so an oversized file is told apart from a cut one.
    std::string bytes;
    if (!read_up_to(replay, quorvane::max_replay_bytes + 1, bytes)) {
        std::printf("error: cannot read %s\n", from_stdin ? "the standard input" : argv[argc - 1]);
        return 4;
    }
    const quorvane::Verdict verdict = quorvane::verify_replay(bytes, max_frames);
    std::printf("%s\n", quorvane::verdict_line(verdict).c_str());
    switch (verdict.kind) {
        case quorvane::Verdict::verified: return 0;
        case quorvane::Verdict::mismatch: return 1;
        case quorvane::Verdict::unverifiable: return 2;
        case quorvane::Verdict::malformed: return 3;
    }
    return 3;
}
