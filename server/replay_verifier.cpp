#include "replay_verifier.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <regex>
#include <stdexcept>

namespace scored {
namespace {

using Clock = std::chrono::steady_clock;

// The verifier prints one short line; anything longer is cut.
constexpr size_t max_output = 1024;

// Exit codes of quorvane-verify.
enum VerifierExit { verified_exit = 0, mismatch_exit, unverifiable_exit, malformed_exit, error_exit };
// Exit codes of the child itself when it never reached the verifier.
constexpr int sandbox_failed = 126;
constexpr int cannot_run = 127;

// Printable ASCII only: the detail goes into the database and the operator's terminal.
std::string printable(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    for (char& c : text)
        if (c < 0x20 || c > 0x7E) c = '?';
    return text;
}

// The replay in memory behind a descriptor, sealed: the child reads it as its standard input.
class ReplayDescriptor {
public:
    explicit ReplayDescriptor(const std::string& bytes)
        : fd_(memfd_create("replay", MFD_CLOEXEC | MFD_ALLOW_SEALING)) {
        if (fd_ < 0) throw std::runtime_error("cannot hold the replay for the verifier");
        size_t written = 0;
        while (written < bytes.size()) {
            const ssize_t n = write(fd_, bytes.data() + written, bytes.size() - written);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            written += static_cast<size_t>(n);
        }
        if (written != bytes.size() || lseek(fd_, 0, SEEK_SET) != 0 ||
            fcntl(fd_, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0) {
            close(fd_);
            throw std::runtime_error("cannot hold the replay for the verifier");
        }
    }
    ~ReplayDescriptor() { close(fd_); }
    ReplayDescriptor(const ReplayDescriptor&) = delete;
    ReplayDescriptor& operator=(const ReplayDescriptor&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

struct ChildResult {
    int status = 0;      // as waitpid gives it
    bool timed_out = false;
    bool cancelled = false;
    std::string output;
};

// A program name without a folder is looked up on the PATH here, so the child can exec a path;
// a relative path is made absolute, as the child runs in a folder of its own.
std::string resolved(const std::string& program) {
    std::error_code error;
    const char* path = std::getenv("PATH");
    if (program.find('/') != std::string::npos) {
        const auto absolute = std::filesystem::absolute(program, error);
        return error ? program : absolute.string();
    }
    if (!path) return program;
    std::string folders = path;
    for (size_t begin = 0; begin <= folders.size();) {
        const size_t end = std::min(folders.find(':', begin), folders.size());
        const auto candidate = std::filesystem::absolute(std::filesystem::path(folders.substr(begin, end - begin)) / program, error);
        if (end > begin && !error && access(candidate.c_str(), X_OK) == 0) return candidate.string();
        begin = end + 1;
    }
    return program;
}

// Reads the child's output until it ends, is cancelled or runs out of time; then kills its whole
// process group (anything it left behind) before reaping it, while its id cannot yet be reused.
ChildResult watch(pid_t child, int output, const std::atomic<bool>& cancel, std::chrono::seconds allowance) {
    ChildResult result;
    const int exit_watch = static_cast<int>(syscall(SYS_pidfd_open, child, 0));  // -1 before Linux 5.3
    const auto deadline = Clock::now() + allowance;
    bool reading = true;
    auto read_some = [&] {
        char chunk[256];
        const ssize_t got = read(output, chunk, sizeof chunk);
        if (got > 0) {
            if (result.output.size() < max_output)
                result.output.append(chunk, std::min(static_cast<size_t>(got), max_output - result.output.size()));
            return true;
        }
        if (got == 0 || (errno != EINTR && errno != EAGAIN)) reading = false;
        return got < 0 && errno == EINTR;
    };
    for (;;) {
        siginfo_t ended{};
        if (waitid(P_PID, static_cast<id_t>(child), &ended, WEXITED | WNOHANG | WNOWAIT) == 0 &&
            ended.si_pid == child) {
            while (reading && read_some()) {
            }
            break;
        }
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0 || cancel) {
            result.timed_out = left.count() <= 0;
            result.cancelled = !result.timed_out;
            break;
        }
        // Short waits, so that stopping the server does not wait for a long verification.
        pollfd ready[2] = {{reading ? output : -1, POLLIN, 0}, {exit_watch, POLLIN, 0}};
        if (poll(ready, 2, static_cast<int>(std::min<int64_t>(left.count(), 200))) > 0 &&
            ready[0].revents != 0)
            read_some();
    }
    kill(-child, SIGKILL);
    kill(child, SIGKILL);
    while (waitpid(child, &result.status, 0) < 0 && errno == EINTR) {
    }
    if (exit_watch >= 0) close(exit_watch);
    return result;
}

}  // namespace

ReplayVerifier::ReplayVerifier(std::string program, VerifierLimits limits)
    : program_(resolved(program)), limits_(limits), sandbox_(program_, limits_) {}

ReplayVerifier::~ReplayVerifier() = default;

bool ReplayVerifier::runnable() const {
    return access(program_.c_str(), X_OK) == 0;
}

std::string ReplayVerifier::default_program() {
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        const auto beside = self.parent_path() / "quorvane-verify";
        if (std::filesystem::exists(beside, error)) return beside.string();
    }
    return "quorvane-verify";
}

VerifierOutcome ReplayVerifier::verify(const ReplayJob& job, const std::atomic<bool>& cancel) const {
    std::optional<ReplayDescriptor> replay;
    try {
        replay.emplace(job.bytes);
    } catch (const std::runtime_error& error) {
        return {ReplayState::failed, error.what()};
    }
    // Everything the child needs is made before fork: between fork and exec it may only make
    // system calls (another thread may hold the allocator's lock).
    const std::string frames = std::to_string(limits_.max_frames);
    const char* const argv[] = {program_.c_str(), "--max-frames", frames.c_str(), "-", nullptr};
    const char* const no_environment[] = {nullptr};

    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return {ReplayState::failed, "cannot start the verifier"};
    const pid_t child = fork();
    if (child < 0) {
        close(out[0]);
        close(out[1]);
        return {ReplayState::failed, "cannot start the verifier"};
    }
    if (child == 0) {
        const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
        if (null < 0 || dup2(replay->fd(), 0) < 0 || dup2(out[1], 1) < 0 || dup2(null, 2) < 0 ||
            !sandbox_.enter())
            _exit(sandbox_failed);
        execve(argv[0], const_cast<char* const*>(argv), const_cast<char* const*>(no_environment));
        _exit(cannot_run);
    }
    close(out[1]);
    replay.reset();
    fcntl(out[0], F_SETFL, O_NONBLOCK);
    // The wall-clock allowance leaves room for a busy machine; CPU time is what is bounded.
    const ChildResult result = watch(child, out[0], cancel, std::chrono::seconds(4 * limits_.cpu_seconds + 30));
    close(out[0]);

    const std::string line = printable(result.output);
    if (result.cancelled) return {ReplayState::failed, "stopped"};
    if (result.timed_out) return {ReplayState::rejected, "over the verifier's time limit"};
    if (WIFSIGNALED(result.status)) {
        const int signal = WTERMSIG(result.status);
        if (signal == SIGXCPU || signal == SIGKILL)
            return {ReplayState::rejected, "over the verifier's CPU time limit"};
        return {ReplayState::failed, "the verifier ended on signal " + std::to_string(signal) +
                                         (signal == SIGSYS ? " (a system call outside its allow-list)" : "")};
    }
    switch (WEXITSTATUS(result.status)) {
        case verified_exit: {
            static const std::regex verified_line(R"(verified score (\d+) level (\d+) frames \d+)");
            std::smatch parts;
            if (!std::regex_match(line, parts, verified_line))
                return {ReplayState::failed, "unexpected verifier output: " + line};
            if (parts[1] != std::to_string(job.score) || parts[2] != std::to_string(job.level))
                return {ReplayState::rejected,
                        "sent as score " + std::to_string(job.score) + " level " +
                            std::to_string(job.level) + ", but the replay plays to score " +
                            parts[1].str() + " level " + parts[2].str()};
            return {ReplayState::verified, line};
        }
        case mismatch_exit:
        case malformed_exit: return {ReplayState::rejected, line};
        case unverifiable_exit: return {ReplayState::unverifiable, line};
        case error_exit: return {ReplayState::failed, line};
        case sandbox_failed: return {ReplayState::failed, "cannot set up the verifier's sandbox"};
        case cannot_run: return {ReplayState::failed, "cannot run " + program_};
        default:
            return {ReplayState::failed,
                    "the verifier exited with " + std::to_string(WEXITSTATUS(result.status))};
    }
}

}  // namespace scored
