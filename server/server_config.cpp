/*
 * Turns the program's arguments into a ServerConfig and the command to run, and holds the usage
 * text. A table maps each option to a setter that writes straight into the config being built,
 * while the remaining words are collected. Once the whole line is read, the checks that need final
 * values run, the password file is read, and the words are matched to a command and its operand
 * count. Bad input is reported in CommandLine::error rather than thrown, so a caller must look
 * there first: by then the config may be half filled. Overwriting passwords in argv is a separate
 * step that has to come after parsing.
 */
#include "server_config.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <thread>

#include "client_address.h"

namespace scored {
namespace {

// The whole text must be the number: from_chars skips no leading space and takes no '+', and the
// check on `end` refuses anything left over, so "30s" fails after reading 30. Empty text and
// values too large for int64_t come back as an error code. `out` is written only on success, so a
// refused value leaves the field as it was.
bool parse_int(const std::string& text, int64_t low, int64_t high, int64_t& out) {
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < low || value > high)
        return false;
    out = value;
    return true;
}

// `operands` is the exact number of words that must follow the command, not a minimum.
struct CommandSpec {
    Command command;
    size_t operands;
};

// The operand counts leave out the command word itself: "ban LIST name NAME" counts as 3. `help`
// has no entry because it is reached only through --help or -h. The usage text and the "unknown
// command" message list the commands by hand, so a new entry here has to be added in both.
const std::map<std::string, CommandSpec, std::less<>> commands = {
    {"serve", {Command::serve, 0}},
    {"list", {Command::list_records, 1}},
    {"remove", {Command::remove_record, 2}},
    {"ban", {Command::ban, 3}},
    {"unban", {Command::unban, 3}},
    {"replays", {Command::list_replays, 1}},
    {"reverify", {Command::reverify, 2}},
};

// A word is repeated in an error only when it cannot be a URL, a setting or a password: a
// misspelt option or command. Anything after '=' is never repeated.
std::string shown_word(const std::string& word, const std::string& prefix) {
    // Without a '=', find gives npos and substr keeps the whole word; "--prot=80" is cut to
    // "--prot".
    const std::string before_value = word.substr(0, word.find('='));
    // The min keeps the start position within the string: substr throws when asked to start past
    // the end, which a word shorter than the prefix would otherwise cause.
    const std::string name = before_value.substr(std::min(prefix.size(), before_value.size()));
    const bool plain = word.starts_with(prefix) && !name.empty() && name.size() <= 24 &&
                       std::all_of(name.begin(), name.end(), [](char c) {
                           // The ranges are written out rather than left to islower, whose answer
                           // depends on the locale and which must not be given a negative char.
                           return (c >= 'a' && c <= 'z') || c == '-';
                       });
    if (!plain) return "(not shown)";
    // The dots show that a value was there without repeating it: "--prot=80" is shown as
    // "--prot=..." and "--prot" as itself.
    return before_value + (before_value.size() < word.size() ? "=..." : "");
}

// The first line of the file, without its line end.
bool read_password_file(const std::string& path, std::string& password) {
    // An empty file counts as a failure, since getline then extracts nothing. A file whose first
    // line is blank succeeds and gives an empty password.
    std::ifstream file(path);
    if (!file || !std::getline(file, password)) return false;
    // getline removes only the '\n', so a file with CR LF line ends would leave a '\r' as part of
    // the password. Other trailing characters, spaces included, are kept.
    if (password.ends_with('\r')) password.pop_back();
    return true;
}

}  // namespace

// hardware_concurrency may answer 0 when the count is unknown, which the lower bound turns into 1;
// a machine with 16 hardware threads gets 8. The bounds are unsigned because clamp needs all its
// arguments to be of one type.
int ServerConfig::default_threads() {
    return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
}

// The text is a raw string, printed with its line breaks and spacing exactly as they stand; a
// closing parenthesis directly followed by a double quote would end it early. The defaults quoted
// in it are typed by hand, with nothing tying them to the initial values in ServerConfig, so a
// default has to be changed in both places.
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
  ban LIST address ADDR refuse every later write to LIST from the client address ADDR (an
                        IPv6 address bans its whole /64)
  unban LIST name NAME, unban LIST address ADDR
                        lift that ban
  replays LIST          print the records of LIST that were sent with a replay, with where
                        its verification stands (pending, verifying, verified, rejected,
                        unverifiable, failed) and why a rejected or failed one was
  reverify LIST ID      verify the replay of record ID of LIST again
The operator commands work while servers run; the servers see the change at once.

Options:
  --listen ADDR         address to listen on (default 127.0.0.1: this machine only;
                        0.0.0.0 serves every interface)
  --port N              TCP port (default 8470; 0 picks a free one, shown in the log)
  --db PATH|URL         SQLite database file, created if missing (default quorvane-scores.db;
                        one server per file: a second one is refused), or a PostgreSQL URL:
                        postgresql://[user@][host][:port]/dbname[?param=value...] (the database
                        must exist; the tables are made on first start; any number of servers
                        may share it). A file name that looks like a URL or holds "=" is
                        given as ./NAME
  --db-password-file FILE
                        the PostgreSQL password: the first line of FILE. Without it, the
                        service's systemd credential db-password when there is one (in
                        $CREDENTIALS_DIRECTORY), else libpq's password file (~/.pgpass, or the
                        file PGPASSFILE names) is used. A
                        password written into the URL works too, but other users of the
                        machine may see it before the server hides it from ps
  --sync full|normal    full (default): every commit is synced to disk before the write is
                        answered, so no answered write is lost even in a power cut.
                        normal: synced at checkpoints only; an answered write survives the
                        server being killed, but a power cut may lose the last seconds
  --top N               records returned by a list request, best first (default 100)
  --threads N           event loops serving connections (default: one per core, up to 8);
                        a slow or idle client costs a socket, never a thread
  --writes-per-minute N score submissions allowed per client address (an IPv6 client counted
                        by its /64) and minute, as a burst that refills steadily (default 30;
                        0 = unlimited)
  --counter-per-minute N
                        counter hits counted per client address and minute (default 30;
                        0 = unlimited); past it a hit is answered the total without adding one
  --replay-downloads-per-minute N
                        verified replays fetched per client address and minute (default 60;
                        0 = unlimited); past it a download gets 429
  --head-timeout S      seconds a request's head (request line and headers) may take to
                        arrive in all, however it trickles in (default 10)
  --timeout S           seconds a kept-alive connection may stay idle between requests before
                        it is closed; also the window of --min-rate (default 5)
  --max-connections N   open connections in all, one count across the --threads loops
                        (default 10000; lowered to fit the process's descriptor limit)
  --max-connections-per-address N
                        open connections per client address, an IPv6 client counted by its /64
                        (default 64)
  --ipv4-network N, --ipv6-network N, --ipv6-site N
                        the wider networks a client is also counted in, by prefix length: its
                        IPv4 /N (default 24), its IPv6 /N (default 56) and its IPv6 site
                        (default 48); 32 for IPv4 and 64 for IPv6 count none
  --network-allowance N a network may hold N times the connections, and send N times the
                        writes and counter hits, of one address; a site N times those of a
                        network (default 4)
  --min-rate B          bytes per second a request body must arrive at, and a reply be read
                        at, measured over each --timeout seconds (default 1024; 0: any progress)
  --body-memory MIB     request bodies being received at once, in all; past it a request with a
                        body is answered 503 (default 64)
  --max-requests-per-connection N
                        requests served on one kept-alive connection before it is closed
                        (default 1000)
  --db-timeout S        seconds a request waits for the database before it is answered 503:
                        PostgreSQL's statement timeout, SQLite's wait for a lock (default 5)
  --write-queue N       writes waiting for the database; past it a write is answered 503
                        (default 10000)
  --trusted-proxy ADDR  a reverse proxy in front of the server, as an address or a CIDR block
                        (10.0.0.0/8, fd00::/8); repeatable. Only for connections from these is
                        the client taken from X-Forwarded-For: its last address that is not a
                        trusted proxy. Limits, caps and bans then apply to that client
  --admin-port N        also serve /health (process up, database reachable) and /metrics
                        (Prometheus text format) on this port (default: none; 0 picks a free
                        one, shown in the log)
  --admin-listen ADDR   address of the admin port (default 127.0.0.1: this machine only)
  --log-file PATH       log to PATH instead of stderr; SIGHUP reopens it (for log rotation)
  --max-replay-kib N    largest replay accepted, in KiB (default 2048: four hours of play)
  --verify-workers N    replays verified at once by this server (default 1); 0 leaves the
                        queue to other servers sharing the PostgreSQL database
  --verifier PATH       the replay verifier (default: quorvane-verify beside this program,
                        else on the PATH)
  --verify-cpu S        CPU seconds one verification may take (default 60)
  --verify-memory MIB   memory one verification may take (default 512; 0 = unlimited)
  --verify-max-minutes M
                        longest game verified, in minutes of play (default 240)
  --pending-replays-per-network N
                        replays waiting for verification from one client network (an IPv6
                        client counted by its /64); past it an upload gets 429 (default 20)
  --pending-replays N   replays waiting for verification in all; past it an upload gets 503
                        (default 2000)
  --rejected-replay-days D
                        days a rejected replay's bytes are kept for the operator; its verdict
                        stays (default 30; 0: dropped at once)
  --listed all|verified all (default): lists show every record; verified: only records
                        whose replay was verified, and a size counts only those
  --help                show this text

Requests (replies are text/plain, ISO-8859-1, every line ending in CR LF):
  GET /net_getsize.php?s=LIST                  number of records of LIST (0 for an empty LIST)
  GET /net_write.php?f=LIST&s=SCORE&n=NAME&l=LEVEL
                                               store a record (sent again: stored once)
  GET /net_counter.php?f=COUNTER               add one to COUNTER, answer the new total
  GET /LIST                                    best records of LIST, three lines each:
                                               score, name, level
  GET /LIST?marks=1                            the line "marks", then four lines a record:
                                               score, name, level, 1 if verified else 0
  POST /net_replay.php?f=LIST&s=SCORE&n=NAME&l=LEVEL&p=PLATFORM
                                               store the record as a write does and queue the
                                               game's replay (the body) for verification;
                                               a write under the same rate limit. A record's
                                               waiting or verified replay holds, and a game
                                               counts for one record of a list (409 else)
LIST and COUNTER: 1-32 of A-Z a-z 0-9 _ - . (no ".."). SCORE: 0-999999999. LEVEL: 0-9999.
NAME: percent-encoded bytes, up to 32 printable Latin-1 characters.
A bad request gets 400 and a one-line reason, an unknown path 404, a banned write 403, a
replay over --max-replay-kib 413, a write over its limit 429, a storage failure 503. Rate limits are kept by each server process.
Each request is logged on stderr (or the --log-file), and each refusal of the HTTP front with
its reason (a flood of one cause from one client as one line per ten seconds, with a count). SIGTERM or SIGINT stops the server
cleanly; a second one stops it at once. SIGHUP reopens the log file.
)";
}

CommandLine parse_command_line(const std::vector<std::string>& args) {
    CommandLine result;
    // The setters below keep references into this config, so `result` must stay where it is until
    // the options have been read. A repeated option overwrites its earlier value, except
    // --trusted-proxy, which adds to a list.
    ServerConfig& c = result.config;
    // Builds a setter for an int field. The limits are captured by value because the setter
    // outlives this call, while the field is captured by reference so that the config itself is
    // written. Every upper limit passed here must fit an int, or the cast below would change the
    // value; the largest now is 1'000'000'000. The int64_t fields call parse_int directly, as they
    // cannot bind to an int&.
    auto int_option = [](int& field, int64_t low, int64_t high) {
        return [&field, low, high](const std::string& text) {
            int64_t value = 0;
            if (!parse_int(text, low, high, value)) return false;
            field = static_cast<int>(value);
            return true;
        };
    };
    // An empty value is refused, so an option such as --log-file cannot be used to ask for its
    // empty default; leaving the option out does that.
    auto text_option = [](std::string& field) {
        return [&field](const std::string& text) {
            field = text;
            return !text.empty();
        };
    };
    // Kept out of the config on purpose of scope: only the password read from this file is passed
    // on, not the path.
    std::string password_file;
    // Each entry takes exactly one value and answers whether it was acceptable. Options without a
    // value, such as --help, do not fit this shape and are handled in the loop.
    const std::map<std::string, std::function<bool(const std::string&)>, std::less<>> options = {
        {"--listen", text_option(c.listen_address)},
        {"--port", int_option(c.port, 0, 65535)},
        {"--db", text_option(c.database)},
        {"--db-password-file", text_option(password_file)},
        {"--sync",
         [&](const std::string& v) {
             // Anything other than "normal" stores full, and the return value then decides whether
             // the word was valid: "fast" sets full but answers false, which ends the parse with
             // an error.
             c.sync = v == "normal" ? Sync::normal : Sync::full;
             return v == "normal" || v == "full";
         }},
        {"--top", [&](const std::string& v) { return parse_int(v, 1, 10'000, c.top_count); }},
        {"--threads", int_option(c.threads, 1, 64)},
        {"--writes-per-minute", int_option(c.writes_per_minute, 0, 1'000'000'000)},
        {"--counter-per-minute", int_option(c.counter_hits_per_minute, 0, 1'000'000'000)},
        {"--replay-downloads-per-minute",
         int_option(c.replay_downloads_per_minute, 0, 1'000'000'000)},
        {"--timeout", int_option(c.timeout_seconds, 1, 3600)},
        {"--head-timeout", int_option(c.head_timeout_seconds, 1, 3600)},
        {"--max-connections", int_option(c.max_connections, 1, 10'000'000)},
        {"--max-connections-per-address",
         int_option(c.max_connections_per_address, 1, 10'000'000)},
        {"--ipv4-network", int_option(c.network_prefixes.ipv4_network, 8, 32)},
        {"--ipv6-network", int_option(c.network_prefixes.ipv6_network, 16, 64)},
        {"--ipv6-site", int_option(c.network_prefixes.ipv6_site, 16, 64)},
        {"--network-allowance", int_option(c.network_allowance, 1, 1'000'000)},
        {"--min-rate", int_option(c.min_transfer_rate, 0, 1'000'000'000)},
        {"--body-memory", int_option(c.body_memory_mib, 1, 1'048'576)},
        {"--max-requests-per-connection",
         int_option(c.max_requests_per_connection, 1, 1'000'000'000)},
        {"--db-timeout", int_option(c.database_timeout_seconds, 1, 3600)},
        {"--write-queue", int_option(c.write_queue_limit, 1, 100'000'000)},
        {"--trusted-proxy",
         [&](const std::string& v) {
             // Appended before it is checked, so after a refusal the list holds the bad block; the
             // false answer ends the parse with an error, and the config is not meant to be used
             // then.
             c.trusted_proxies.push_back(v);
             return TrustedProxies::is_valid_block(v);
         }},
        {"--admin-port", int_option(c.admin_port, 0, 65535)},
        {"--admin-listen", text_option(c.admin_address)},
        {"--log-file", text_option(c.log_file)},
        {"--max-replay-kib", int_option(c.max_replay_kib, 1, 4096)},
        {"--verify-workers", int_option(c.verify_workers, 0, 64)},
        {"--verifier", text_option(c.verifier_program)},
        {"--verify-cpu", int_option(c.verify_cpu_seconds, 1, 3600)},
        {"--verify-memory", int_option(c.verify_memory_mib, 0, 1'048'576)},
        {"--verify-max-minutes", int_option(c.verify_max_minutes, 1, 240)},
        {"--pending-replays-per-network",
         [&](const std::string& v) { return parse_int(v, 1, 1'000'000, c.pending_replays_per_network); }},
        {"--pending-replays",
         [&](const std::string& v) { return parse_int(v, 1, 100'000'000, c.pending_replays); }},
        {"--rejected-replay-days", int_option(c.rejected_replay_days, 0, 100'000)},
        {"--listed",
         [&](const std::string& v) {
             c.list_verified_only = v == "verified";
             return v == "verified" || v == "all";
         }},
    };

    // Options may stand before, between or after these words, so "list LIST --top 5" and "--top 5
    // list LIST" give the same result.
    std::vector<std::string> words;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Help ends the parse at once, so later arguments and the checks after the loop cannot
        // turn it into an error; a bad option before it is still reported first. Where an option
        // expects its value, the word is taken as that value instead.
        if (arg == "--help" || arg == "-h") {
            result.command = Command::help;
            return result;
        }
        // Only two hyphens mark an option. A word such as "-x" joins the other words and, if it
        // comes first, is reported as an unknown command.
        if (arg.starts_with("--")) {
            // The whole argument is looked up, so "--port=80" is not found even though "--port"
            // exists; the message below then adds the hint about using a space.
            const auto option = options.find(arg);
            if (option == options.end()) {
                result.error = "unknown option " + shown_word(arg, "--") +
                               (arg.find('=') != std::string::npos
                                    ? " (give an option's value after a space)"
                                    : "");
                return result;
            }
            // The bounds test must come first, as it keeps args[i + 1] from being read when the
            // option is the last word. The setter runs as part of the condition, so the config is
            // already changed once this line has passed.
            if (i + 1 >= args.size() || !option->second(args[i + 1])) {
                // The option name matched the table and can be repeated, but the value is left out
                // because it may hold a password.
                result.error = "option " + arg + " needs a valid value";
                return result;
            }
            // Steps over the value, so that one beginning with "--" is not read as another option.
            ++i;
            continue;
        }
        words.push_back(arg);
    }
    // Checked after the loop so that it sees the final value, whether that is the default or the
    // last of several --db options. It applies to the operator commands as well as to serve.
    if (!is_valid_location(c.database)) {
        result.error =
            "--db takes an SQLite file path or a postgresql:// URL that libpq can read; the value "
            "given is neither (not shown here, as it may hold a password). A file whose name "
            "looks like a URL or holds \"=\" can be given as ./NAME";
        return result;
    }
    // Compared in KiB: --body-memory 1 gives 1024, less than the default replay size of 2048, and
    // is refused, while 2 gives exactly 2048 and passes.
    if (int64_t{c.body_memory_mib} * 1024 < c.max_replay_kib) {
        result.error = "--body-memory must hold at least one upload of --max-replay-kib";
        return result;
    }
    // A systemd service gets it as its credential db-password (LoadCredential=).
    if (const char* credentials = std::getenv("CREDENTIALS_DIRECTORY");
        password_file.empty() && credentials && access((std::string(credentials) + "/db-password").c_str(), F_OK) == 0)
        password_file = std::string(credentials) + "/db-password";
    // A file named on the command line wins over the systemd credential. A credential that does
    // not exist is passed over silently, but a chosen file that cannot be read is an error. With
    // neither, database_password stays empty. This comes before the command is looked up, so every
    // command gets the password.
    if (!password_file.empty() && !read_password_file(password_file, c.database_password)) {
        result.error = "cannot read the password file " + password_file;
        return result;
    }

    // No words means the default command, serve, already set in CommandLine.
    if (words.empty()) return result;
    const auto command = commands.find(words.front());
    if (command == commands.end()) {
        // The word goes through shown_word because a misplaced database URL can end up where the
        // command belongs.
        result.error = "unknown command " + shown_word(words.front(), "") +
                       " (the commands are serve, list, remove, ban, unban, replays and reverify)";
        return result;
    }
    // The subtraction cannot wrap, as `words` is not empty here. "remove LIST" has one operand
    // where two are needed and is refused. What the operands mean is not checked: an ID, for
    // example, stays text.
    if (words.size() - 1 != command->second.operands) {
        result.error = "command " + words.front() + " takes " +
                       std::to_string(command->second.operands) + " operand(s)";
        return result;
    }
    result.command = command->second.command;
    // Drops the command word, so arguments[0] is the first operand.
    result.arguments.assign(words.begin() + 1, words.end());
    return result;
}

// Must be given the process's own argv, since that memory is what ps reads; masking a copy would
// change nothing there. Each range is a half-open pair of byte offsets, and the bytes are replaced
// one for one, so the length and the terminating zero stay as they were.
void hide_password_in_arguments(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        for (const auto& [begin, end] : password_ranges(argv[i]))
            std::memset(argv[i] + begin, '*', end - begin);
}

}  // namespace scored
