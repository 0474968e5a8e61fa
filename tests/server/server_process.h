#pragma once
// The real quorvane-scored program as a child process on a free loopback port, with its log in
// the test's folder; killed if the test ends early.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "server_test_support.h"

extern char** environ;

namespace scored::testing {

class ServerProcess {
public:
    // `database` is what --db takes; rate limits are off and every record is listed, unless
    // `options` say otherwise.
    // A `descriptor_limit` runs it under `ulimit -n` of that many.
    ServerProcess(const TempDir& dir, const std::string& log_name, const std::string& database,
                  const std::vector<std::string>& options = {}, int descriptor_limit = 0)
        : log_path_(dir.file(log_name)), output_path_(log_path_) {
        // With --log-file the log, and the line naming the port, go to that file.
        const auto log_file = std::find(options.begin(), options.end(), "--log-file");
        if (log_file != options.end() && log_file + 1 != options.end()) log_path_ = log_file[1];
        std::vector<std::string> args = {QUORVANE_SCORED_PATH, "--port", "0", "--db", database,
                                         "--top", "10000", "--writes-per-minute", "0",
                                         "--counter-per-minute", "0"};
        args.insert(args.end(), options.begin(), options.end());
        std::vector<std::string> environment;
        for (char** variable = environ; *variable; ++variable) environment.emplace_back(*variable);
        if (descriptor_limit > 0) {
            args.insert(args.begin(), {"/bin/sh", "-c",
                                       "ulimit -n " + std::to_string(descriptor_limit) +
                                           " && exec \"$0\" \"$@\""});
            // UndefinedBehaviorSanitizer checks a virtual call by reading the object through a
            // pipe; with no descriptor left it reports every such call, so a sanitized server
            // run out of descriptors on purpose goes without that one check.
            const std::string suppressions = dir.file("no-vptr-check.supp");
            std::ofstream(suppressions) << "vptr:*\n";
            add_sanitizer_option(environment, "UBSAN_OPTIONS", "suppressions=" + suppressions);
        }
        std::vector<char*> argv;
        for (auto& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (auto& variable : environment) envp.push_back(variable.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, output_path_.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        port_ = wait_for_port();
    }
    ~ServerProcess() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    int port() const { return port_; }
    pid_t pid() const { return pid_; }
    HttpReply get(const std::string& target) const { return http_get(port_, target); }

    // Sends the signal and answers the exit status (-1 if it did not end within `patience`).
    int signal_and_wait(int signal, std::chrono::seconds patience = std::chrono::seconds(5)) {
        using namespace std::chrono_literals;
        kill(pid_, signal);
        for (auto deadline = std::chrono::steady_clock::now() + patience;
             std::chrono::steady_clock::now() < deadline;) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return status;
            }
            std::this_thread::sleep_for(10ms);
        }
        return -1;
    }

    std::string log() const {
        std::ifstream in(log_path_);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    // The port of --admin-port, -1 without one.
    int admin_port() const { return logged_port("health and metrics on 127.0.0.1:"); }

private:
    // Adds `option` to the sanitizer options that the variable `name` of `environment` holds.
    static void add_sanitizer_option(std::vector<std::string>& environment, const std::string& name,
                           const std::string& option) {
        const std::string prefix = name + "=";
        for (std::string& variable : environment)
            if (variable.starts_with(prefix)) {
                variable += ":" + option;
                return;
            }
        environment.push_back(prefix + option);
    }

    // The program logs "listening on 127.0.0.1:PORT" once it accepts connections.
    int wait_for_port() const { return logged_port("listening on 127.0.0.1:"); }

    // The port in the log line that starts with `announcement`, waiting for it a while.
    int logged_port(const std::string& announcement) const {
        using namespace std::chrono_literals;
        for (auto deadline = std::chrono::steady_clock::now() + 10s;
             pid_ > 0 && std::chrono::steady_clock::now() < deadline;) {
            const std::string text = log();
            if (const size_t at = text.find(announcement); at != std::string::npos)
                return std::atoi(text.c_str() + at + announcement.size());
            std::this_thread::sleep_for(10ms);
        }
        return -1;
    }

    std::string log_path_;
    std::string output_path_;  // its standard error
    pid_t pid_ = -1;
    int port_ = -1;
};

}  // namespace scored::testing
