// Load benchmark of the score server on loopback: list reads and durable score writes from
// keep-alive client threads for a bounded time, printing requests per second and latency
// percentiles against the goals (20,000 list reads/s, 3,000 answered writes/s, p99 under 10 ms).
// The servers run in this process on free 127.0.0.1 ports with temporary databases, and their
// request logs go to a file there, as in a deployment that logs to disk. Client and server
// share the machine's cores, so the figures understate what the server alone can do.
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "loopback_client.hpp"
#include "score_server.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr double goal_p99_ms = 10.0;

struct LoadResult {
    size_t ok = 0;
    size_t failed = 0;
    double seconds = 0;
    std::vector<double> latencies_ms;
};

// Each client thread keeps one connection and sends target(client, i) until time is up.
LoadResult run_load(int port, int clients, std::chrono::milliseconds duration,
                    const std::function<std::string(int, int)>& target) {
    std::vector<LoadResult> per_client(static_cast<size_t>(clients));
    std::vector<std::thread> threads;
    const auto start = Clock::now();
    const auto stop = start + duration;
    for (int c = 0; c < clients; ++c)
        threads.emplace_back([&, c] {
            bench::LoopbackClient client(port);
            LoadResult& mine = per_client[static_cast<size_t>(c)];
            for (int i = 0; Clock::now() < stop; ++i) {
                const std::string request_target = target(c, i);
                const auto sent = Clock::now();
                const int status = client.get(request_target);
                const double ms =
                    std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
                if (status == 200) {
                    ++mine.ok;
                    mine.latencies_ms.push_back(ms);
                } else {
                    ++mine.failed;
                }
            }
        });
    for (auto& thread : threads) thread.join();
    LoadResult total;
    total.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    for (auto& r : per_client) {
        total.ok += r.ok;
        total.failed += r.failed;
        total.latencies_ms.insert(total.latencies_ms.end(), r.latencies_ms.begin(),
                                  r.latencies_ms.end());
    }
    return total;
}

double percentile(std::vector<double> values, double fraction) {
    if (values.empty()) return 0;
    const auto at = static_cast<size_t>(fraction * static_cast<double>(values.size() - 1));
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(at),
                     values.end());
    return values[at];
}

// Prints one line; answers false when a request failed.
bool report(const char* what, int clients, const LoadResult& r, double goal_per_second) {
    const double rate = static_cast<double>(r.ok) / r.seconds;
    const double p99 = percentile(r.latencies_ms, 0.99);
    std::printf(
        "%-28s %2d clients %7.0f req/s (goal %5.0f %-6s) p50 %5.2f ms  p99 %5.2f ms (goal < %2.0f "
        "%-6s) failed %zu\n",
        what, clients, rate, goal_per_second, rate >= goal_per_second ? "met" : "MISSED",
        percentile(r.latencies_ms, 0.50), p99, goal_p99_ms, p99 < goal_p99_ms ? "met" : "MISSED",
        r.failed);
    std::fflush(stdout);
    return r.failed == 0;
}

std::string write_target(int client, int i) {
    return "/net_write.php?f=bench&s=" + std::to_string(client * 1'000'000 + i) + "&n=PLAYER" +
           std::to_string(client) + "&l=" + std::to_string(i % 100);
}

// A list of 1,000 records, so that a list read returns a full top 100.
void fill_list(const std::string& database) {
    const auto store = scored::open_store(database, scored::StoreRole::writer, scored::Sync::full);
    store->begin();
    for (int i = 0; i < 1000; ++i)
        store->insert_record({"bench", "FILLER" + std::to_string(i), i * 37 % 5000, i % 50, ""});
    store->commit();
}

// Runs `load` against a server on a free loopback port over the database.
bool with_server(const std::string& database_path, scored::Sync sync,
                 const std::function<bool(int port)>& load) {
    scored::ServerConfig config;
    config.port = 0;
    config.database = database_path;
    config.sync = sync;
    config.writes_per_minute = 0;
    config.counter_hits_per_minute = 0;
    scored::ScoreServer server(config);
    const int port = server.bind();
    if (port <= 0) return false;
    std::thread serving([&] { server.run(); });
    const bool ok = load(port);
    server.stop();
    serving.join();
    return ok;
}

}  // namespace

int main() {
    std::string pattern = (std::filesystem::temp_directory_path() / "scored-bench-XXXXXX").string();
    const std::filesystem::path dir = mkdtemp(pattern.data());
    if (!std::freopen((dir / "requests.log").c_str(), "w", stderr)) return 1;
    std::printf(
        "score server on 127.0.0.1, %u hardware threads shared by the server and the load "
        "clients\n",
        std::thread::hardware_concurrency());

    const std::string reads_db = (dir / "reads.db").string();
    fill_list(reads_db);
    bool ok = with_server(reads_db, scored::Sync::full, [](int port) {
        const bool list =
            report("list reads (GET /LIST)", 8,
                   run_load(port, 8, 3s, [](int, int) { return std::string("/bench"); }), 20'000);
        const bool size = report(
            "size reads", 8,
            run_load(port, 8, 2s, [](int, int) { return std::string("/net_getsize.php?s=bench"); }),
            20'000);
        return list && size;
    });
    struct WriteRun {
        scored::Sync sync;
        const char* label;
        const char* database;
    };
    for (const WriteRun run :
         {WriteRun{scored::Sync::full, "writes, --sync full", "full.db"},
          WriteRun{scored::Sync::normal, "writes, --sync normal", "normal.db"}}) {
        ok = with_server((dir / run.database).string(), run.sync,
                         [label = run.label](int port) {
                             bool all = true;
                             for (int clients : {8, 32})
                                 all = report(label, clients,
                                              run_load(port, clients, 3s, write_target), 3'000) &&
                                       all;
                             return all;
                         }) &&
             ok;
    }
    std::filesystem::remove_all(dir);
    return ok ? 0 : 1;
}
