// quorvane-scored: parses the command line, then serves or runs an operator command.
#include <csignal>
#include <iostream>
#include <thread>

#include "operator_commands.h"
#include "request_log.h"
#include "score_server.h"
#include "server_config.h"

namespace {

int serve(const scored::ServerConfig& config) {
    // SIGTERM and SIGINT are taken by a waiting thread rather than a handler, so stopping the
    // server runs as ordinary code. Blocked before any other thread starts, so all inherit it.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGTERM);
    sigaddset(&stop_signals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

    {
        scored::ScoreServer server(config);
        const int port = server.bind();
        if (port < 0) {
            scored::log_message("cannot listen on " + config.listen_address + " port " +
                                std::to_string(config.port));
            return 1;
        }
        scored::log_message("listening on " + config.listen_address + ":" + std::to_string(port) +
                            " database " + scored::without_password(config.database));

        std::thread stopper([&] {
            int signal = 0;
            sigwait(&stop_signals, &signal);
            server.stop();
        });
        server.run();
        // If the server ended on its own, wake the stopper so it can be joined.
        pthread_kill(stopper.native_handle(), SIGTERM);
        stopper.join();
    }  // the server's destructor commits pending writes and writes out the request log
    scored::log_message("stopped");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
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
            case scored::Command::serve:
                return serve(config);
        }
    } catch (const std::exception& error) {
        std::cerr << "quorvane-scored: " << error.what() << '\n';
    }
    return 1;
}
