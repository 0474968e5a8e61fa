// quorvane-scored: parses the command line, then serves or runs an operator command.
#include <sys/prctl.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <thread>

#include "operator_commands.h"
#include "request_log.h"
#include "score_server.h"
#include "server_config.h"

namespace {

int serve(const scored::ServerConfig& config) {
    // A client that resets its connection must never end the process through a write.
    std::signal(SIGPIPE, SIG_IGN);
    // SIGTERM, SIGINT and SIGHUP are taken by a waiting thread rather than a handler, so they
    // run as ordinary code. Blocked before any other thread starts, so all inherit it.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    scored::ScoreServer server(config);
    const int port = server.bind();
    if (port < 0) {
        scored::log_message("cannot listen on " + config.listen_address + " port " +
                            std::to_string(config.port));
        return 1;
    }
    server.log().message("listening on " + config.listen_address + ":" + std::to_string(port) +
                         " database " + scored::without_password(config.database));
    if (server.admin_port() >= 0)
        server.log().message("health and metrics on " + config.admin_address + ":" +
                             std::to_string(server.admin_port()));

    std::atomic<bool> finished = false;
    std::thread signal_waiter([&] {
        bool stopping = false;
        for (;;) {
            int signal = 0;
            sigwait(&signals, &signal);
            if (finished) return;
            if (signal == SIGHUP) {
                server.log().reopen();
            } else if (!stopping) {
                // Requests in progress are finished, each within its deadline.
                stopping = true;
                server.log().message("stopping");
                server.stop();
            } else {
                scored::log_message("stopping at once");
                std::_Exit(1);
            }
        }
    });
    const bool clean = server.run();
    finished = true;
    pthread_kill(signal_waiter.native_handle(), SIGTERM);
    signal_waiter.join();
    if (!clean) {
        // The database hangs: the writer cannot be stopped; every answered write is committed.
        server.log().message("stopped without waiting for the database");
        server.log().close();
        std::_Exit(1);
    }
    server.log().message("stopped");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // No other process of this user may read or write this one's memory, environment or
    // descriptors (ptrace, process_vm_readv, /proc/<pid>/environ): a verifier taken over by a
    // replay runs as the same user. It also means no core dumps, which could hold a password.
    prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
    const scored::CommandLine command_line =
        scored::parse_command_line(std::vector<std::string>(argv + 1, argv + argc));
    scored::hide_password_in_arguments(argc, argv);  // now copied: out of sight of ps
    if (!command_line.error.empty()) {
        std::cerr << "quorvane-scored: " << command_line.error << "\n\n" << scored::usage_text();
        return 2;
    }
    const auto& config = command_line.config;
    const auto& operands = command_line.arguments;
    try {
        switch (command_line.command) {
            case scored::Command::help:
                std::cout << scored::usage_text();
                return 0;
            case scored::Command::list_records:
                return scored::list_records_command(config.database, operands[0], std::cout,
                                                    config.database_password);
            case scored::Command::remove_record:
                return scored::remove_record_command(config.database, operands[0], operands[1],
                                                     std::cout, config.database_password);
            case scored::Command::ban:
            case scored::Command::unban:
                return scored::ban_command(config.database, operands[0], operands[1], operands[2],
                                           command_line.command == scored::Command::unban,
                                           std::cout, config.database_password);
            case scored::Command::list_replays:
                return scored::list_replays_command(config.database, operands[0], std::cout,
                                                    config.database_password);
            case scored::Command::reverify:
                return scored::reverify_command(config.database, operands[0], operands[1],
                                                std::cout, config.database_password);
            case scored::Command::serve:
                return serve(config);
        }
    } catch (const std::exception& error) {
        std::cerr << "quorvane-scored: " << error.what() << '\n';
    }
    return 1;
}
