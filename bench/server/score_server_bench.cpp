// Load benchmark of the score server on loopback, against real quorvane-scored processes:
// - list reads of a 100-record list measured with wrk (one client thread, 8 connections), with
//   keep-alive and with a new connection per request as the game's HTTP/1.0 client makes, side
//   by side with nginx serving the same reply body as a static file: the ceiling. wrk and the
//   server share the machine's cores, and with a new connection per request wrk runs out of CPU
//   before either server does, so both serve about the same rate. The servers are therefore
//   also compared by the CPU time each spends per request, which is what bounds the rate once
//   the clients are many: the goal is a rate per CPU second at or above nginx's;
// - durable score writes (--sync full) from 8 keep-alive clients (wrk running a script);
// - the latency of a normal client (a write, a list read and a size read per round, each on a
//   new connection) alone and while every attack of tests/server/hostile_clients.h runs;
// each on SQLite and, when run inside tests/server/postgres_cluster.sh, on PostgreSQL with one
// and with two server processes sharing the database. Servers and nginx log every request to a
// file. Load generator and servers share the machine's cores, and other work on the machine
// shows in the figures: the load average is printed with them.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "hostile_clients.h"
#include "score_store.h"
#include "server_process.h"
#include "test_database.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using scored::testing::ServerProcess;
using scored::testing::TempDir;
using scored::testing::TestDatabase;

constexpr double goal_capacity_ratio = 1.0;
constexpr double goal_p99_ms = 5.0;
constexpr double goal_writes_per_second = 10'000;
constexpr int wrk_connections = 8;
constexpr int write_clients = 8;
constexpr auto wrk_seconds = 3;
// Runs of nginx and of the servers alternate, and the median of each counts: other work on the
// machine then weighs on both sides alike.
constexpr int read_rounds = 5;

std::string load_average() {
    std::ifstream in("/proc/loadavg");
    std::string one, five;
    in >> one >> five;
    return one + " (1 min) " + five + " (5 min)";
}

// What wrk reports for one run, and the CPU time the server spent meanwhile.
struct WrkResult {
    double per_second = 0;
    double p99_ms = 0;
    long errors = 0;  // socket errors and non-2xx replies
    long requests = 0;
    double cpu_us_per_request = 0;
};

// CPU time (user and system) a process and its children (nginx's workers) have used, in seconds.
double cpu_seconds(pid_t pid) {
    const std::string folder = "/proc/" + std::to_string(pid);
    std::ifstream stat(folder + "/stat");
    const std::string line((std::istreambuf_iterator<char>(stat)), {});
    const size_t name_end = line.rfind(')');
    if (name_end == std::string::npos) return 0;
    // After the name: the state is field 3, user time field 14 and system time field 15.
    std::istringstream fields(line.substr(name_end + 2));
    std::string field;
    long ticks = 0;
    for (int number = 3; number <= 15 && fields >> field; ++number)
        if (number >= 14) ticks += std::atol(field.c_str());
    double seconds = static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator(folder + "/task", error)) {
        std::ifstream children(task.path() / "children");
        for (pid_t child = 0; children >> child;) seconds += cpu_seconds(child);
    }
    return seconds;
}

double to_ms(double value, const std::string& unit) {
    if (unit == "us") return value / 1000;
    if (unit == "s") return value * 1000;
    return value;
}

// What wrk sends: one path again and again, or the requests a Lua script makes (its argument
// tells each wrk where to start counting, so two never send the same request).
struct WrkLoad {
    std::string path = "/bench";
    bool keep_alive = true;
    std::string script;  // "" for none
    int connections = wrk_connections;
    int seconds = wrk_seconds;
};

// Starts wrk; read() waits for it and parses its report.
class WrkRun {
public:
    WrkRun(int port, const WrkLoad& load, long script_argument) {
        std::string command = "wrk -t1 -c" + std::to_string(load.connections) + " -d" +
                              std::to_string(load.seconds) + "s --latency" +
                              (load.keep_alive ? "" : " -H 'Connection: close'");
        if (!load.script.empty()) command += " -s '" + load.script + "'";
        command += " http://127.0.0.1:" + std::to_string(port) + load.path;
        if (!load.script.empty()) command += " " + std::to_string(script_argument);
        pipe_ = popen(command.c_str(), "r");
    }
    WrkResult read() {
        WrkResult result;
        if (!pipe_) return {0, 0, 1};
        char line[512];
        while (std::fgets(line, sizeof line, pipe_)) {
            double value = 0;
            char unit[8] = {};
            long count = 0;
            if (std::sscanf(line, " %ld requests in", &count) == 1) result.requests = count;
            if (std::sscanf(line, " Requests/sec: %lf", &value) == 1) result.per_second = value;
            if (std::sscanf(line, " 99%% %lf%7s", &value, unit) == 2)
                result.p99_ms = to_ms(value, unit);
            if (std::sscanf(line, " Non-2xx or 3xx responses: %ld", &count) == 1)
                result.errors += count;
            if (std::strstr(line, "Socket errors")) result.errors += 1;
        }
        if (pclose(pipe_) != 0) result.errors += 1;
        pipe_ = nullptr;
        return result;
    }
    ~WrkRun() {
        if (pipe_) pclose(pipe_);
    }

private:
    FILE* pipe_ = nullptr;
};

// wrk on every port at once; rates add up, the worst p99 counts, and the CPU time is that of
// the serving processes.
WrkResult wrk_all(const std::vector<int>& ports, const std::vector<pid_t>& servers,
                  const WrkLoad& load) {
    const auto server_cpu = [&servers] {
        double seconds = 0;
        for (const pid_t pid : servers) seconds += cpu_seconds(pid);
        return seconds;
    };
    const double cpu_before = server_cpu();
    std::vector<std::unique_ptr<WrkRun>> runs;
    for (size_t i = 0; i < ports.size(); ++i) {
        const long first_request = static_cast<long>(i) * 100'000'000;
        runs.push_back(std::make_unique<WrkRun>(ports[i], load, first_request));
    }
    WrkResult total;
    for (auto& run : runs) {
        const WrkResult one = run->read();
        total.per_second += one.per_second;
        total.p99_ms = std::max(total.p99_ms, one.p99_ms);
        total.errors += one.errors;
        total.requests += one.requests;
    }
    if (total.requests > 0)
        total.cpu_us_per_request =
            (server_cpu() - cpu_before) * 1e6 / static_cast<double>(total.requests);
    return total;
}

// The run with the median rate, with the median of the runs' CPU time per request.
WrkResult typical(std::vector<WrkResult> runs) {
    const auto median_by = [&runs](double WrkResult::*figure) {
        std::sort(runs.begin(), runs.end(),
                  [figure](const WrkResult& a, const WrkResult& b) { return a.*figure < b.*figure; });
        return runs[runs.size() / 2];
    };
    const double cpu_us_per_request = median_by(&WrkResult::cpu_us_per_request).cpu_us_per_request;
    WrkResult result = median_by(&WrkResult::per_second);
    result.cpu_us_per_request = cpu_us_per_request;
    return result;
}

// A free loopback port for nginx.
int free_port() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

// nginx serving `body` as the file /bench from a temporary configuration; stopped at the end.
class StaticFileServer {
public:
    StaticFileServer(const std::filesystem::path& dir, const std::string& body) : port_(free_port()) {
        std::filesystem::create_directories(dir / "www");
        std::ofstream(dir / "www" / "bench", std::ios::binary) << body;
        const std::string prefix = dir.string();
        std::ofstream(dir / "nginx.conf")
            << "daemon off;\nworker_processes auto;\npid " << prefix << "/nginx.pid;\n"
            << "error_log " << prefix << "/nginx-error.log;\nevents { worker_connections 1024; }\n"
            << "http {\n  access_log " << prefix << "/nginx-access.log combined buffer=64k;\n"
            << "  client_body_temp_path " << prefix << "/body;\n  proxy_temp_path " << prefix
            << "/proxy;\n  fastcgi_temp_path " << prefix << "/fastcgi;\n  uwsgi_temp_path "
            << prefix << "/uwsgi;\n  scgi_temp_path " << prefix << "/scgi;\n"
            << "  default_type text/plain;\n  server {\n    listen 127.0.0.1:" << port_ << ";\n"
            << "    root " << prefix << "/www;\n  }\n}\n";
        std::vector<std::string> args = {"nginx", "-p", prefix, "-c", prefix + "/nginx.conf"};
        std::vector<char*> argv;
        for (auto& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        if (posix_spawnp(&pid_, "nginx", nullptr, nullptr, argv.data(), environ) != 0) pid_ = -1;
        for (auto deadline = Clock::now() + 5s; pid_ > 0 && Clock::now() < deadline;
             std::this_thread::sleep_for(20ms))
            if (scored::testing::http_get(port_, "/bench", 1).status == 200) return;
        std::printf("nginx did not start: see %s/nginx-error.log\n", prefix.c_str());
        port_ = -1;
    }
    ~StaticFileServer() {
        if (pid_ > 0) {
            kill(pid_, SIGQUIT);
            waitpid(pid_, nullptr, 0);
        }
    }
    int port() const { return port_; }
    pid_t pid() const { return pid_; }

private:
    int port_;
    pid_t pid_ = -1;
};

double percentile(std::vector<double> values, double fraction) {
    if (values.empty()) return 0;
    const auto at = values.begin() + static_cast<std::ptrdiff_t>(fraction * (values.size() - 1));
    std::nth_element(values.begin(), at, values.end());
    return *at;
}

// Distinct score writes: each wrk counts its requests from its argument on, its connections
// take turns with eight names and a hundred levels.
constexpr const char* write_script = R"(local sent = 0
init = function(args) sent = tonumber(args[1]) end
request = function()
  sent = sent + 1
  return wrk.format("GET", "/net_write.php?f=bench&s=" .. sent .. "&n=PLAYER" .. sent % 8 ..
                    "&l=" .. sent % 100)
end
)";

// A list of 1,000 records, so that a list read returns a full top 100.
void fill_list(const std::string& database) {
    const auto store = scored::open_store(database, scored::StoreRole::writer, scored::Sync::full);
    for (int chunk = 0; chunk < 10; ++chunk) {
        std::vector<scored::Write> writes;
        for (int i = chunk * 100; i < (chunk + 1) * 100; ++i)
            writes.push_back(scored::RecordWrite{"bench", "FILLER" + std::to_string(i),
                                                 i * 37 % 5000, i % 50, ""});
        std::vector<const scored::Write*> batch;
        for (const auto& write : writes) batch.push_back(&write);
        store->apply(batch);
    }
}

const char* verdict(bool met) {
    return met ? "met" : "MISSED";
}

void print_reads(const char* what, const WrkResult& r, const WrkResult* ceiling) {
    std::printf("  %-34s %8.0f req/s  p99 %6.2f ms (goal < %.0f: %s)  errors %ld  CPU %5.1f us/req",
                what, r.per_second, r.p99_ms, goal_p99_ms, verdict(r.p99_ms < goal_p99_ms),
                r.errors, r.cpu_us_per_request);
    if (ceiling && ceiling->per_second > 0 && r.cpu_us_per_request > 0) {
        const double capacity = ceiling->cpu_us_per_request / r.cpu_us_per_request;
        std::printf("\n    %.2f of nginx's rate; %.2f of its rate per CPU second (goal %.1f: %s)",
                    r.per_second / ceiling->per_second, capacity, goal_capacity_ratio,
                    verdict(capacity >= goal_capacity_ratio));
    }
    std::printf("\n");
    std::fflush(stdout);
}

// `processes` servers on one database, their logs named after `role`.
struct ServerGroup {
    ServerGroup(const TempDir& dir, const std::string& role, const std::string& database,
                int processes, const std::vector<std::string>& options) {
        for (int p = 0; p < processes; ++p) {
            servers.push_back(std::make_unique<ServerProcess>(
                dir, role + std::to_string(p) + ".log", database, options));
            ports.push_back(servers.back()->port());
            pids.push_back(servers.back()->pid());
        }
    }
    std::vector<std::unique_ptr<ServerProcess>> servers;
    std::vector<int> ports;
    std::vector<pid_t> pids;
};

// Runs servers on the databases; answers false when a request failed.
bool measure(const char* label, const TempDir& dir, const std::string& reads_database,
             const std::string& writes_database, int processes, bool with_ceiling) {
    std::printf("%s, %d server process(es):\n", label, processes);
    fill_list(reads_database);
    bool ok = true;
    {
        const ServerGroup readers(dir, "reads", reads_database, processes, {"--top", "100"});
        const std::string body = readers.servers.front()->get("/bench").body;
        std::unique_ptr<StaticFileServer> nginx;
        if (with_ceiling)
            nginx = std::make_unique<StaticFileServer>(
                std::filesystem::path(dir.file("nginx")), body);
        std::printf("  list reply: %zu bytes; load average %s\n", body.size(),
                    load_average().c_str());
        for (const bool keep_alive : {true, false}) {
            std::vector<WrkResult> ceiling, reads;
            const WrkLoad load{.keep_alive = keep_alive};
            for (int round = 0; round < read_rounds; ++round) {
                if (nginx && nginx->port() > 0)
                    ceiling.push_back(wrk_all({nginx->port()}, {nginx->pid()}, load));
                reads.push_back(wrk_all(readers.ports, readers.pids, load));
            }
            const WrkResult nginx_typical = ceiling.empty() ? WrkResult{} : typical(ceiling);
            if (!ceiling.empty())
                print_reads(keep_alive ? "nginx, keep-alive" : "nginx, new connection each",
                            nginx_typical, nullptr);
            print_reads(keep_alive ? "list reads, keep-alive" : "list reads, new connection each",
                        typical(reads), ceiling.empty() ? nullptr : &nginx_typical);
            for (const WrkResult& r : reads) ok = ok && r.errors == 0;
        }
    }
    const ServerGroup writers(dir, "writes", writes_database, processes, {"--sync", "full"});
    const std::string script = dir.file("writes.lua");
    std::ofstream(script) << write_script;
    const int per_server = std::max(1, write_clients / static_cast<int>(writers.ports.size()));
    const WrkResult writes = wrk_all(writers.ports, writers.pids,
                                     {.script = script, .connections = per_server, .seconds = 4});
    std::printf("  %-34s %8.0f req/s (goal %.0f: %s)  p99 %6.2f ms  failed %ld  "
                "CPU %5.1f us/req\n",
                "durable writes, --sync full", writes.per_second, goal_writes_per_second,
                verdict(writes.per_second >= goal_writes_per_second), writes.p99_ms,
                writes.errors, writes.cpu_us_per_request);
    std::fflush(stdout);
    return ok && writes.errors == 0;
}

// A normal client's latency with and without the hostile clients, on SQLite, under a low
// descriptor limit; answers false when a normal request went wrong.
bool measure_under_attack(const TempDir& dir) {
    using scored::testing::HostileClients;
    std::printf("Normal client under attack (SQLite, ulimit -n 200, head and idle timeouts 2 s):\n");
    const std::vector<std::string> options = {"--head-timeout", "2", "--timeout", "2",
                                              "--max-connections-per-address", "40",
                                              "--ipv4-network", "32"};
    bool ok = true;
    for (const bool attacked : {false, true}) {
        const ServerProcess server(dir, attacked ? "attacked.log" : "calm.log",
                                   dir.file(attacked ? "attacked.db" : "calm.db"), options, 200);
        HostileClients attack({.port = server.port()});
        if (attacked) attack.start();
        const auto normal = HostileClients::normal_client(server.port(), "hostile", 8s);
        attack.stop();
        std::printf("  %-34s %6d requests  p50 %6.2f ms  p99 %6.2f ms  failed %zu\n",
                    attacked ? "during the attacks" : "alone", normal.requests,
                    percentile(normal.latencies_ms, 0.5), percentile(normal.latencies_ms, 0.99),
                    normal.failures.size());
        ok = ok && normal.failures.empty();
    }
    std::fflush(stdout);
    return ok;
}

// The server's resident memory now and at its peak, in MB, from /proc.
struct Resident {
    double now_mb = 0;
    double peak_mb = 0;
};
Resident resident_memory(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    Resident resident;
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmRSS:")) resident.now_mb = std::atof(line.c_str() + 6) / 1024;
        if (line.starts_with("VmHWM:")) resident.peak_mb = std::atof(line.c_str() + 6) / 1024;
    }
    return resident;
}

// A figure of the server's metrics page, -1 when it is not there.
long metric(const std::string& page, const std::string& name) {
    const size_t at = page.find("\n" + name + " ");
    return at == std::string::npos ? -1 : std::atol(page.c_str() + at + name.size() + 2);
}

// The pipelined-read attack: connections that each send 999 pipelined reads of the 100-record
// list at once and then read 4 KiB of the replies every 2 s, 64 from each address: from one
// address, from four, and from two against --max-connections 100 (where the attackers fill the
// server and must make way). Beside them, once a second, a newcomer from a fresh address reads
// the list on a new connection. Reports the server's resident memory (sampled, and its peak) and
// the newcomers' answers; answers false when a newcomer went unanswered.
bool measure_pipelined_read_attack(const TempDir& dir) {
    using scored::testing::connect_from;
    constexpr auto attack_time = 14s;
    std::printf("Pipelined-read attack (SQLite, 999 list reads per connection, each then read 4 KiB "
                "every 2 s, %lld s):\n",
                static_cast<long long>(attack_time / 1s));
    std::string requests;
    for (int i = 0; i < 999; ++i) requests += "GET /bench HTTP/1.1\r\nHost: x\r\n\r\n";
    struct Phase {
        int addresses;
        int max_connections;  // 0: the default
        double goal_mb;
    };
    bool ok = true;
    for (const Phase& phase : {Phase{1, 0, 100}, Phase{4, 0, 200}, Phase{2, 100, 100}}) {
        const int addresses = phase.addresses;
        const std::string name = "pipelined" + std::to_string(addresses);
        const std::string database = dir.file(name + ".db");
        fill_list(database);
        // 127.0.0.x are all one /24: count them as the separate clients they stand for.
        std::vector<std::string> options = {"--top", "100", "--ipv4-network", "32",
                                            "--admin-port", "0"};
        if (phase.max_connections > 0) {
            options.push_back("--max-connections");
            options.push_back(std::to_string(phase.max_connections));
        }
        const ServerProcess server(dir, name + ".log", database, options);
        const Resident before = resident_memory(server.pid());
        struct Attacker {
            int fd;
            size_t sent = 0;
        };
        std::vector<Attacker> attackers;
        for (int a = 0; a < addresses; ++a)
            for (int i = 0; i < 64; ++i) {
                const int fd = connect_from("127.0.0." + std::to_string(2 + a), server.port());
                if (fd >= 0) attackers.push_back({fd});
            }
        std::atomic<bool> attacking = true;
        std::thread attack([&] {
            char buffer[4096];
            while (attacking) {
                for (Attacker& attacker : attackers) {
                    if (attacker.sent < requests.size()) {
                        const ssize_t n = send(attacker.fd, requests.data() + attacker.sent,
                                               requests.size() - attacker.sent,
                                               MSG_NOSIGNAL | MSG_DONTWAIT);
                        if (n > 0) attacker.sent += static_cast<size_t>(n);
                    }
                    recv(attacker.fd, buffer, sizeof buffer, MSG_DONTWAIT);
                }
                for (int i = 0; i < 20 && attacking; ++i) std::this_thread::sleep_for(100ms);
            }
        });
        double peak_mb = 0;
        std::vector<double> newcomer_ms;
        int unanswered = 0;
        for (const auto end = Clock::now() + attack_time; Clock::now() < end;) {
            const auto sent = Clock::now();
            const std::string reply = scored::testing::exchange(
                "127.0.0." + std::to_string(100 + newcomer_ms.size() % 100), server.port(),
                "/bench", 10s);
            newcomer_ms.push_back(
                std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
            unanswered += !reply.starts_with("HTTP/1.1 200");
            for (int i = 0; i < 4; ++i) {
                peak_mb = std::max(peak_mb, resident_memory(server.pid()).now_mb);
                std::this_thread::sleep_for(250ms);
            }
        }
        const Resident after = resident_memory(server.pid());
        const std::string metrics =
            scored::testing::http_get(server.admin_port(), "/metrics").body;
        attacking = false;
        attack.join();
        for (const Attacker& attacker : attackers) close(attacker.fd);
        const double slowest_ms = percentile(newcomer_ms, 1);
        std::printf("  %3zu connections from %d address(es), --max-connections %d: resident %5.1f "
                    "MB before, peak %5.1f MB (VmHWM %5.1f; goal < %.0f: %s)\n"
                    "      newcomers %zu, unanswered %d, median %6.1f ms, slowest %6.1f ms (goal "
                    "< 1000: %s)\n",
                    attackers.size(), addresses,
                    phase.max_connections > 0 ? phase.max_connections : 10'000, before.now_mb,
                    peak_mb, after.peak_mb, phase.goal_mb, verdict(after.peak_mb < phase.goal_mb),
                    newcomer_ms.size(), unanswered, percentile(newcomer_ms, 0.5), slowest_ms,
                    verdict(unanswered == 0 && slowest_ms < 1000));
        std::printf("      at the end: open %ld, output pauses %ld, closed as slow readers %ld, "
                    "evicted %ld, buffered %ld bytes\n",
                    metric(metrics, "scored_open_connections"),
                    metric(metrics, "scored_output_pauses_total"),
                    metric(metrics, "scored_stalled_writes_total"),
                    metric(metrics, "scored_connections_evicted_total"),
                    metric(metrics, "scored_connection_buffer_bytes"));
        std::fflush(stdout);
        ok = ok && unanswered == 0;
    }
    return ok;
}

}  // namespace

int main() {
    TempDir dir;
    chmod(dir.file("").c_str(), 0755);  // nginx's workers read the static file as another user
    std::printf("score server on 127.0.0.1, %u hardware threads shared by servers and load; "
                "wrk -t1 -c%d -d%ds, median of %d alternating runs\n",
                std::thread::hardware_concurrency(), wrk_connections, wrk_seconds, read_rounds);
    bool ok = measure("SQLite", dir, dir.file("reads.db"), dir.file("writes.db"), 1, true);
    ok = measure_under_attack(dir) && ok;
    ok = measure_pipelined_read_attack(dir) && ok;
    if (scored::testing::postgres_cluster_url()) {
        for (const int processes : {1, 2}) {
            const TestDatabase reads(dir), writes(dir);
            ok = measure("PostgreSQL", dir, reads.location(), writes.location(), processes,
                         false) &&
                 ok;
        }
    } else {
        std::printf("PostgreSQL: skipped (run inside tests/server/postgres_cluster.sh)\n");
    }
    return ok ? 0 : 1;
}
