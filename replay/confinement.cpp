#include "replay/confinement.h"

#if defined(__linux__)
#include <seccomp.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <memory>
#endif

namespace quorvane {

#if defined(__linux__)

// An address sanitizer's runtime (the tests' instrumented build) probes memory by writing it
// into a pipe of its own and puts its signal stack away at _exit.
#if defined(__SANITIZE_ADDRESS__)
#define QUORVANE_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUORVANE_SANITIZED 1
#endif
#endif
template <typename Allow>
bool allow_sanitizer_runtime([[maybe_unused]] Allow& allow) {
#if defined(QUORVANE_SANITIZED)
    return allow(SCMP_SYS(pipe2)) && allow(SCMP_SYS(write)) && allow(SCMP_SYS(read)) && allow(SCMP_SYS(close)) &&
           allow(SCMP_SYS(sigaltstack));
#else
    return true;
#endif
}

bool confine_to_verification(int replay_fd) {
    const std::unique_ptr<void, void (*)(scmp_filter_ctx)> filter(seccomp_init(SCMP_ACT_KILL_PROCESS),
                                                                 seccomp_release);
    if (!filter) return false;
    auto allow = [&](int call, auto... conditions) {
        return seccomp_rule_add(filter.get(), SCMP_ACT_ALLOW, call, sizeof...(conditions), conditions...) == 0;
    };
    const auto unsigned_arg = [](int fd) { return static_cast<scmp_datum_t>(fd); };
    // What libseccomp's SCMP_An macros make, without their C99 compound literals.
    const auto arg = [](unsigned index, scmp_compare op, scmp_datum_t a, scmp_datum_t b = 0) {
        return scmp_arg_cmp{index, op, a, b};
    };
    const scmp_datum_t executable = PROT_EXEC;
    const bool built =
        // Its descriptors: the replay in, the line (and a sanitizer's report) out.
        allow(SCMP_SYS(read), arg(0, SCMP_CMP_EQ, unsigned_arg(replay_fd))) &&
        allow(SCMP_SYS(write), arg(0, SCMP_CMP_EQ, unsigned_arg(STDOUT_FILENO))) &&
        allow(SCMP_SYS(write), arg(0, SCMP_CMP_EQ, unsigned_arg(STDERR_FILENO))) &&
        // Memory, never executable: no code arrives after start-up.
        allow(SCMP_SYS(brk)) && allow(SCMP_SYS(munmap)) && allow(SCMP_SYS(mremap)) &&
        allow(SCMP_SYS(madvise)) &&
        allow(SCMP_SYS(mmap), arg(2, SCMP_CMP_MASKED_EQ, executable, 0)) &&
        allow(SCMP_SYS(mprotect), arg(2, SCMP_CMP_MASKED_EQ, executable, 0)) &&
        // Time.
        allow(SCMP_SYS(clock_gettime)) && allow(SCMP_SYS(clock_nanosleep)) && allow(SCMP_SYS(nanosleep)) &&
        allow(SCMP_SYS(gettimeofday)) &&
        // Leaving, also through abort(), which raises SIGABRT at this process only.
        allow(SCMP_SYS(exit)) && allow(SCMP_SYS(exit_group)) && allow(SCMP_SYS(rt_sigreturn)) &&
        allow(SCMP_SYS(rt_sigprocmask)) && allow(SCMP_SYS(getpid)) && allow(SCMP_SYS(gettid)) &&
        allow(SCMP_SYS(tgkill), arg(0, SCMP_CMP_EQ, static_cast<scmp_datum_t>(getpid())),
              arg(2, SCMP_CMP_EQ, static_cast<scmp_datum_t>(SIGABRT)));
    return built && allow_sanitizer_runtime(allow) && seccomp_load(filter.get()) == 0;
}

#else

bool confine_to_verification(int) { return true; }

#endif

}  // namespace quorvane
