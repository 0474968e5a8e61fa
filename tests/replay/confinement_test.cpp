// The verifier's own allow-list: once narrowed, a process still reads its replay, writes its line,
// takes memory and reads the clock; any other system call ends it with SIGSYS. Each case runs in a
// child process of its own.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <linux/io_uring.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/ptrace.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "replay/confinement.h"

namespace {

// The child's end: how it ended, as waitpid tells.
int confined(const std::function<void(int replay)>& then) {
    int replay[2];
    if (pipe(replay) != 0) return -1;
    if (write(replay[1], "QRPL", 4) != 4) return -1;
    const pid_t child = fork();
    if (child == 0) {
        if (!quorvane::confine_to_verification(replay[0])) _exit(100);
        then(replay[0]);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    close(replay[0]);
    close(replay[1]);
    return status;
}

// Under an address sanitizer the allow-list lets any descriptor be read and written: its runtime
// probes memory through a pipe of its own.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool any_descriptor = true;
#elif defined(__has_feature)
constexpr bool any_descriptor = __has_feature(address_sanitizer);
#else
constexpr bool any_descriptor = false;
#endif

bool ended_by_sigsys(int status) { return WIFSIGNALED(status) && WTERMSIG(status) == SIGSYS; }

TEST(VerifierConfinement, WhatPlayingNeedsStillWorks) {
    const int status = confined([](int replay) {
        char head[4];
        if (read(replay, head, sizeof head) != 4 || std::memcmp(head, "QRPL", 4) != 0) _exit(1);
        std::vector<char> memory(64 << 20, 1);  // large enough to be mapped on its own
        std::vector<char>().swap(memory);
        const auto now = std::chrono::steady_clock::now();
        if (now.time_since_epoch().count() == 0 || write(STDERR_FILENO, "", 0) != 0) _exit(2);
    });
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST(VerifierConfinement, AnythingElseEndsTheProcess) {
    const int other_file = open("/dev/null", O_RDWR | O_CLOEXEC);
    ASSERT_GE(other_file, 0);
    struct Case {
        const char* what;
        std::function<void(int)> call;
        bool descriptor = false;  // another descriptor than the replay's and the output's
    };
    const Case cases[] = {
        {"opening a file", [](int) { open("/etc/hostname", O_RDONLY); }},
        {"reading another descriptor", [&](int) { char c; (void)!read(other_file, &c, 1); }, true},
        {"writing another descriptor", [&](int) { (void)!write(other_file, "x", 1); }, true},
        {"a socket", [](int) { socket(AF_INET, SOCK_STREAM, 0); }},
        {"a signal to another process", [](int) { kill(getppid(), 0); }},
        {"a new process", [](int) { syscall(SYS_fork); }},
        {"running a program", [](int) { execl("/bin/true", "true", nullptr); }},
        {"ptrace", [](int) { ptrace(PTRACE_TRACEME, 0, nullptr, nullptr); }},
        {"io_uring", [](int) {
             io_uring_params params{};
             syscall(SYS_io_uring_setup, 1, &params);
         }},
        {"executable memory", [](int) {
             mmap(nullptr, 4096, PROT_READ | PROT_EXEC, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
         }},
        {"unlinking", [](int) { unlink("/nonexistent-file"); }},
    };
    for (const Case& c : cases) {
        if (c.descriptor && any_descriptor) continue;
        EXPECT_TRUE(ended_by_sigsys(confined(c.call))) << c.what;
    }
    close(other_file);
}

}  // namespace
