#pragma once
// Command-line settings of quorvane-scored and the command it was asked to run.
#include <cstdint>
#include <string>
#include <vector>

#include "client_address.h"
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
    int replay_downloads_per_minute = 60;  // per client address; 0 = unlimited
    int timeout_seconds = 5;  // idle time allowed between requests, and for a stalled reply
    int head_timeout_seconds = 10;          // total time a request head may take to arrive
    int max_connections = 10000;            // open connections in total
    int max_connections_per_address = 64;   // per client network (see client_network)
    // A client's wider networks (see client_groups), each of which may hold and send
    // network_allowance times what the tier below it may.
    NetworkPrefixes network_prefixes;
    int network_allowance = 4;
    int min_transfer_rate = 1024;  // bytes per second of a body or a reply, over timeout_seconds
    int body_memory_mib = 64;      // request bodies being received, in all
    int max_requests_per_connection = 1000;
    int database_timeout_seconds = 5;  // a request's wait for the database before it gets 503
    int write_queue_limit = 10000;     // pending writes; past it a write gets 503
    // Peers whose X-Forwarded-For names the client: addresses or CIDR blocks, all valid.
    std::vector<std::string> trusted_proxies;
    int admin_port = -1;  // health and metrics; -1 = none, 0 = a free port
    std::string admin_address = "127.0.0.1";
    std::string log_file;  // empty = stderr
    // For PostgreSQL, when not in the URL (read from --db-password-file). Never log it.
    std::string database_password;
    // Replays sent with scores: the largest accepted, and how they are verified.
    int max_replay_kib = 2048;  // four hours of play, the longest game verified
    int verify_workers = 1;  // threads of this server verifying; 0 = leave it to other servers
    std::string verifier_program;  // empty: quorvane-verify beside the server, or on the PATH
    int verify_cpu_seconds = 60;
    int verify_memory_mib = 512;  // 0 = unlimited
    int verify_max_minutes = 240;
    bool list_verified_only = false;  // lists show only records whose replay was verified
    // Replays waiting for verification, per client network and in all; past them an upload
    // gets 429 and 503.
    int64_t pending_replays_per_network = 20;
    int64_t pending_replays = 2000;
    int rejected_replay_days = 30;  // a rejected replay's bytes are dropped after this long

    static int default_threads();
};

enum class Command { serve, list_records, remove_record, ban, unban, list_replays, reverify, help };

struct CommandLine {
    ServerConfig config;
    Command command = Command::serve;
    std::vector<std::string> arguments;  // operands of the command
    std::string error;                   // empty when the command line was understood
};

// Refuses (with a message that never repeats a value that may hold a password) unknown options,
// bad values and a --db that is neither an SQLite file path nor a PostgreSQL URL; reads the
// password file.
CommandLine parse_command_line(const std::vector<std::string>& args);
std::string usage_text();

// Overwrites in place every password in the program's arguments (with '*'), so that ps and
// /proc do not show it. Call after parse_command_line has copied them.
void hide_password_in_arguments(int argc, char** argv);

}  // namespace scored
