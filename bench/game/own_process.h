// Runs a measurement in a child process, so it starts from a fresh address space and its memory
// shows in no other measurement's figures.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace quorvane::bench {

inline void in_own_process(const std::function<void()>& run) {
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        run();
        std::fflush(stdout);
        std::_Exit(0);
    }
    int status = 0;
    if (child > 0) waitpid(child, &status, 0);
}

}  // namespace quorvane::bench
