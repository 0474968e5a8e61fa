#pragma once
// Command-line settings of quorvane-scored and the command it was asked to run.
#include <cstdint>
#include <string>
#include <vector>

#include "score_store.h"

namespace scored {

struct ServerConfig {
    std::string listen_address = "127.0.0.1";
    int port = 8470;  // 0 picks a free port, reported in the start-up log line
    // An SQLite file path, or a postgresql:// URL.
    std::string database = "quorvane-scores.db";
    Sync sync = Sync::full;
    int64_t top_count = 100;
    int threads = default_threads();  // event loops serving connections
    int writes_per_minute = 30;        // per client address; 0 = unlimited
    int counter_hits_per_minute = 30;  // per client address; 0 = unlimited
    int timeout_seconds = 5;           // a kept-alive connection idle this long is closed
    int max_connections = 10000;
    int max_connections_per_address = 64;
    int head_timeout_seconds = 10;
    int max_requests_per_connection = 1000;
    int database_timeout_seconds = 5;
    int write_queue_limit = 10000;
    std::vector<std::string> trusted_proxies;
    int admin_port = -1;
    std::string admin_address = "127.0.0.1";
    std::string log_file;
    std::string database_password;

    static int default_threads();
};

enum class Command { serve, list_records, remove_record, ban, unban, help };

struct CommandLine {
    ServerConfig config;
    Command command = Command::serve;
    std::vector<std::string> arguments;  // operands of the command
    std::string error;                   // empty when the command line was understood
};

CommandLine parse_command_line(const std::vector<std::string>& args);
std::string usage_text();

}  // namespace scored
