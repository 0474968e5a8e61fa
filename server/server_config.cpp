#include "server_config.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <map>
#include <thread>

namespace scored {
namespace {

bool parse_int(const std::string& text, int64_t low, int64_t high, int64_t& out) {
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < low || value > high)
        return false;
    out = value;
    return true;
}

struct CommandSpec {
    Command command;
    size_t operands;
};

const std::map<std::string, CommandSpec, std::less<>> commands = {
    {"serve", {Command::serve, 0}},
    {"list", {Command::list_records, 1}},
    {"remove", {Command::remove_record, 2}},
    {"ban", {Command::ban, 3}},
    {"unban", {Command::unban, 3}},
};

}  // namespace

int ServerConfig::default_threads() {
    return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
}

std::string usage_text() {
    return R"(Usage: quorvane-scored [options] [command]

The Quorvane score server: keeps online high-score lists and launch counters in SQLite or
PostgreSQL and serves them over HTTP.

Commands:
  serve                 run the server (the default)
  list LIST             print every record of LIST (id, score, level, submission time, client
                        address, name), then the bans of LIST
  remove LIST ID        delete the record ID of LIST
  ban LIST name NAME    refuse every later write of NAME to LIST (403)
  ban LIST address ADDR refuse every later write to LIST from the client address ADDR
  unban LIST name NAME, unban LIST address ADDR
                        lift that ban
The operator commands work while servers run; the servers see the change at once.

Options:
  --listen ADDR         address to listen on (default 127.0.0.1: this machine only;
                        0.0.0.0 serves every interface)
  --port N              TCP port (default 8470; 0 picks a free one, shown in the log)
  --db PATH|URL         SQLite database file, created if missing (default quorvane-scores.db),
                        or a PostgreSQL URL: postgresql://[user[:password]@][host][:port]/dbname
                        [?param=value...] (the database must exist; the tables are made on
                        first start; any number of servers may share it)
  --sync full|normal    full (default): every commit is synced to disk before the write is
                        answered, so no answered write is lost even in a power cut.
                        normal: synced at checkpoints only; an answered write survives the
                        server being killed, but a power cut may lose the last seconds
  --top N               records returned by a list request, best first (default 100)
  --threads N           event loops serving connections (default: one per core, up to 8);
                        a slow or idle client costs a socket, never a thread
  --writes-per-minute N score submissions allowed per client address and minute, as a burst
                        that refills steadily (default 30; 0 = unlimited)
  --counter-per-minute N
                        counter hits counted per client address and minute (default 30;
                        0 = unlimited); past it a hit is answered the total without adding one
  --timeout S           seconds a connection may stay idle or stalled before it is closed
                        (default 5)
  --help                show this text

Requests (GET only; replies are text/plain, ISO-8859-1, every line ending in CR LF):
  /net_getsize.php?s=LIST                      number of records of LIST (0 for an empty LIST)
  /net_write.php?f=LIST&s=SCORE&n=NAME&l=LEVEL store a record (sent again: stored once)
  /net_counter.php?f=COUNTER                   add one to COUNTER, answer the new total
  /LIST                                        best records of LIST, three lines each:
                                               score, name, level
LIST and COUNTER: 1-32 of A-Z a-z 0-9 _ - . (no ".."). SCORE: 0-999999999. LEVEL: 0-9999.
NAME: percent-encoded bytes, up to 32 printable Latin-1 characters.
A bad request gets 400 and a one-line reason, an unknown path 404, a banned write 403, a
write over its limit 429, a storage failure 503. Rate limits are kept by each server process.
Each request is logged on stderr. SIGTERM or SIGINT stops the server cleanly.
)";
}

CommandLine parse_command_line(const std::vector<std::string>& args) {
    CommandLine result;
    ServerConfig& c = result.config;
    auto int_option = [](int& field, int64_t low, int64_t high) {
        return [&field, low, high](const std::string& text) {
            int64_t value = 0;
            if (!parse_int(text, low, high, value)) return false;
            field = static_cast<int>(value);
            return true;
        };
    };
    const std::map<std::string, std::function<bool(const std::string&)>, std::less<>> options = {
        {"--listen",
         [&](const std::string& v) {
             c.listen_address = v;
             return !v.empty();
         }},
        {"--port", int_option(c.port, 0, 65535)},
        {"--db",
         [&](const std::string& v) {
             c.database = v;
             return !v.empty();
         }},
        {"--sync",
         [&](const std::string& v) {
             c.sync = v == "normal" ? Sync::normal : Sync::full;
             return v == "normal" || v == "full";
         }},
        {"--top", [&](const std::string& v) { return parse_int(v, 1, 10'000, c.top_count); }},
        {"--threads", int_option(c.threads, 1, 64)},
        {"--writes-per-minute", int_option(c.writes_per_minute, 0, 1'000'000'000)},
        {"--counter-per-minute", int_option(c.counter_hits_per_minute, 0, 1'000'000'000)},
        {"--timeout", int_option(c.timeout_seconds, 1, 3600)},
    };

    std::vector<std::string> words;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            result.command = Command::help;
            return result;
        }
        if (arg.starts_with("--")) {
            const auto option = options.find(arg);
            if (option == options.end()) {
                result.error = "unknown option " + arg;
                return result;
            }
            if (i + 1 >= args.size() || !option->second(args[i + 1])) {
                result.error = "option " + arg + " needs a valid value";
                return result;
            }
            ++i;
            continue;
        }
        words.push_back(arg);
    }

    if (words.empty()) return result;
    const auto command = commands.find(words.front());
    if (command == commands.end()) {
        result.error = "unknown command " + words.front();
        return result;
    }
    if (words.size() - 1 != command->second.operands) {
        result.error = "command " + words.front() + " takes " +
                       std::to_string(command->second.operands) + " operand(s)";
        return result;
    }
    result.command = command->second.command;
    result.arguments.assign(words.begin() + 1, words.end());
    return result;
}

}  // namespace scored
