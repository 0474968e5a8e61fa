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

bool confine_to_verification(int replay_fd) {
    const std::unique_ptr<void, void (*)(scmp_filter_ctx)> filter(seccomp_init(SCMP_ACT_KILL_PROCESS),
                                                                 seccomp_release);
    if (!filter) return false;
    auto allow = [&](int call, auto... conditions) {
        return seccomp_rule_add(filter.get(), SCMP_ACT_ALLOW, call, sizeof...(conditions), conditions...) == 0;
    };
    const auto unsigned_arg = [](int fd) { return static_cast<scmp_datum_t>(fd); };
    const scmp_datum_t executable = PROT_EXEC;
    const bool built =
        // Its descriptors: the replay in, the line (and a sanitizer's report) out.
        allow(SCMP_SYS(read), SCMP_A0(SCMP_CMP_EQ, unsigned_arg(replay_fd))) &&
        allow(SCMP_SYS(write), SCMP_A0(SCMP_CMP_EQ, unsigned_arg(STDOUT_FILENO))) &&
        allow(SCMP_SYS(write), SCMP_A0(SCMP_CMP_EQ, unsigned_arg(STDERR_FILENO))) &&
        // Memory, never executable: no code arrives after start-up.
        allow(SCMP_SYS(brk)) && allow(SCMP_SYS(munmap)) && allow(SCMP_SYS(mremap)) &&
        allow(SCMP_SYS(madvise)) &&
        allow(SCMP_SYS(mmap), SCMP_A2(SCMP_CMP_MASKED_EQ, executable, 0)) &&
        allow(SCMP_SYS(mprotect), SCMP_A2(SCMP_CMP_MASKED_EQ, executable, 0)) &&
        // Time.
        allow(SCMP_SYS(clock_gettime)) && allow(SCMP_SYS(clock_nanosleep)) && allow(SCMP_SYS(nanosleep)) &&
        allow(SCMP_SYS(gettimeofday)) &&
        // Leaving, also through abort(), which raises SIGABRT at this process only.
        allow(SCMP_SYS(exit)) && allow(SCMP_SYS(exit_group)) && allow(SCMP_SYS(rt_sigreturn)) &&
        allow(SCMP_SYS(rt_sigprocmask)) && allow(SCMP_SYS(getpid)) && allow(SCMP_SYS(gettid)) &&
        allow(SCMP_SYS(tgkill), SCMP_A0(SCMP_CMP_EQ, static_cast<scmp_datum_t>(getpid())),
              SCMP_A2(SCMP_CMP_EQ, static_cast<scmp_datum_t>(SIGABRT)));
    return built && seccomp_load(filter.get()) == 0;
}

#else

bool confine_to_verification(int) { return true; }

#endif

}  // namespace quorvane
