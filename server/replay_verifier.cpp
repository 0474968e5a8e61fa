#include "replay_verifier.h"

#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <seccomp.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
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

// A seccomp filter that answers EACCES to every socket(2): the verifier needs no network, and a
// replay that somehow took the program over still could not reach one. Built once, with
// libseccomp, and handed to the child as plain BPF (the child may only make system calls).
std::vector<sock_filter> socket_filter() {
    const std::unique_ptr<void, void (*)(scmp_filter_ctx)> filter(seccomp_init(SCMP_ACT_ALLOW),
                                                                 seccomp_release);
    if (!filter ||
        seccomp_rule_add(filter.get(), SCMP_ACT_ERRNO(EACCES), SCMP_SYS(socket), 0) != 0 ||
        seccomp_rule_add(filter.get(), SCMP_ACT_ERRNO(EACCES), SCMP_SYS(socketpair), 0) != 0)
        throw std::runtime_error("cannot build the verifier's sandbox");
    const int memory = memfd_create("seccomp-bpf", MFD_CLOEXEC);
    if (memory < 0) throw std::runtime_error("cannot build the verifier's sandbox");
    std::vector<sock_filter> program;
    if (seccomp_export_bpf(filter.get(), memory) == 0) {
        const off_t size = lseek(memory, 0, SEEK_END);
        program.resize(static_cast<size_t>(size) / sizeof(sock_filter));
        if (pread(memory, program.data(), program.size() * sizeof(sock_filter), 0) !=
            static_cast<ssize_t>(program.size() * sizeof(sock_filter)))
            program.clear();
    }
    close(memory);
    if (program.empty()) throw std::runtime_error("cannot build the verifier's sandbox");
    return program;
}

// Printable ASCII only: the detail goes into the database and the operator's terminal.
std::string printable(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    for (char& c : text)
        if (c < 0x20 || c > 0x7E) c = '?';
    return text;
}

// The replay, in a file only this process can read, removed when it goes.
class ReplayFile {
public:
    explicit ReplayFile(const std::string& bytes) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "quorvane-replay-XXXXXX").string();
        const int fd = mkstemp(pattern.data());
        if (fd < 0) throw std::runtime_error("cannot write the replay to a temporary file");
        path_ = pattern;
        size_t written = 0;
        while (written < bytes.size()) {
            const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            written += static_cast<size_t>(n);
        }
        close(fd);
        if (written != bytes.size()) throw std::runtime_error("cannot write the replay to a temporary file");
    }
    ~ReplayFile() {
        if (!path_.empty()) unlink(path_.c_str());
    }
    ReplayFile(const ReplayFile&) = delete;
    ReplayFile& operator=(const ReplayFile&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

struct ChildResult {
    int status = 0;      // as waitpid gives it
    bool timed_out = false;
    bool cancelled = false;
    std::string output;
};

// A program name without a folder is looked up on the PATH here, so the child can exec a path.
std::string resolved(const std::string& program) {
    const char* path = std::getenv("PATH");
    if (program.find('/') != std::string::npos || !path) return program;
    std::string folders = path;
    for (size_t begin = 0; begin <= folders.size();) {
        const size_t end = std::min(folders.find(':', begin), folders.size());
        const auto candidate = std::filesystem::path(folders.substr(begin, end - begin)) / program;
        if (end > begin && access(candidate.c_str(), X_OK) == 0) return candidate.string();
        begin = end + 1;
    }
    return program;
}

}  // namespace

ReplayVerifier::ReplayVerifier(std::string program, VerifierLimits limits)
    : program_(resolved(program)), limits_(limits), no_sockets_(socket_filter()) {}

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
    const ReplayFile file(job.bytes);
    // Everything the child needs is made before fork: between fork and exec it may only make
    // system calls (another thread may hold the allocator's lock).
    const std::string frames = std::to_string(limits_.max_frames);
    const char* const argv[] = {program_.c_str(), "--max-frames", frames.c_str(),
                                file.path().c_str(), nullptr};
    const sock_fprog filter{static_cast<unsigned short>(no_sockets_.size()),
                            const_cast<sock_filter*>(no_sockets_.data())};
    const rlimit cpu{static_cast<rlim_t>(limits_.cpu_seconds),
                     static_cast<rlim_t>(limits_.cpu_seconds) + 1};
    const rlimit memory{static_cast<rlim_t>(limits_.memory_mib) << 20,
                        static_cast<rlim_t>(limits_.memory_mib) << 20};
    const rlimit nothing{0, 0};
    const rlimit few_files{16, 16};

    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return {ReplayState::failed, "cannot start the verifier"};
    const pid_t child = fork();
    if (child < 0) {
        close(out[0]);
        close(out[1]);
        return {ReplayState::failed, "cannot start the verifier"};
    }
    if (child == 0) {
        const int null = open("/dev/null", O_RDWR);
        if (null < 0 || dup2(null, 0) < 0 || dup2(out[1], 1) < 0 || dup2(null, 2) < 0)
            _exit(sandbox_failed);
        // Nothing of the server's may reach the verifier, should a descriptor lack close-on-exec.
        close_range(3, ~0U, 0);
        // SIGXCPU at the soft limit, SIGKILL one second later.
        if (setrlimit(RLIMIT_CPU, &cpu) != 0 || setrlimit(RLIMIT_CORE, &nothing) != 0 ||
            setrlimit(RLIMIT_FSIZE, &nothing) != 0 || setrlimit(RLIMIT_NOFILE, &few_files) != 0 ||
            (limits_.memory_mib > 0 && setrlimit(RLIMIT_AS, &memory) != 0))
            _exit(sandbox_failed);
        if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
            prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) != 0)
            _exit(sandbox_failed);
        execv(argv[0], const_cast<char* const*>(argv));
        _exit(cannot_run);
    }
    close(out[1]);

    // The wall-clock allowance leaves room for a busy machine; CPU time is what is bounded.
    ChildResult result;
    const auto deadline = Clock::now() + std::chrono::seconds(4 * limits_.cpu_seconds + 30);
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0 || cancel) {
            result.timed_out = left.count() <= 0;
            result.cancelled = !result.timed_out;
            kill(child, SIGKILL);
            break;
        }
        // Short waits, so that stopping the server does not wait for a long verification.
        pollfd ready{out[0], POLLIN, 0};
        const int n = poll(&ready, 1, static_cast<int>(std::min<int64_t>(left.count(), 200)));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) continue;
        char chunk[256];
        const ssize_t got = read(out[0], chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        if (result.output.size() < max_output)
            result.output.append(chunk, std::min(static_cast<size_t>(got), max_output - result.output.size()));
    }
    close(out[0]);
    while (waitpid(child, &result.status, 0) < 0 && errno == EINTR) {
    }

    const std::string line = printable(result.output);
    if (result.cancelled) return {ReplayState::failed, "stopped"};
    if (result.timed_out) return {ReplayState::rejected, "over the verifier's time limit"};
    if (WIFSIGNALED(result.status)) {
        const int signal = WTERMSIG(result.status);
        if (signal == SIGXCPU || signal == SIGKILL)
            return {ReplayState::rejected, "over the verifier's CPU time limit"};
        return {ReplayState::failed, "the verifier ended on signal " + std::to_string(signal)};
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
