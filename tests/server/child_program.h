#pragma once
// quorvane-scored run once as a child process in a folder of its own, its stdout and stderr
// together in a file there; killed if the test ends before it does.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace scored::testing {

class ChildProgram {
public:
    ChildProgram(const std::string& folder, std::vector<std::string> args)
        : output_path_(folder + "/output") {
        args.insert(args.begin(), QUORVANE_SCORED_PATH);
        std::vector<char*> argv;
        for (auto& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output_path_.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~ChildProgram() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    ChildProgram(const ChildProgram&) = delete;
    ChildProgram& operator=(const ChildProgram&) = delete;

    pid_t pid() const { return pid_; }

    // The exit status (as exit() got it), or -1 when it did not end within a generous time.
    int wait_for_exit() {
        using namespace std::chrono_literals;
        for (auto deadline = std::chrono::steady_clock::now() + 60s;
             pid_ > 0 && std::chrono::steady_clock::now() < deadline;
             std::this_thread::sleep_for(10ms)) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
        }
        return -1;
    }

    std::string output() const {
        std::ifstream in(output_path_);
        return {std::istreambuf_iterator<char>(in), {}};
    }

private:
    std::string output_path_;
    pid_t pid_ = -1;
};

}  // namespace scored::testing
