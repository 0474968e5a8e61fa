#pragma once
// What the server counts for its operators, rendered as a metrics page in the Prometheus text
// format: requests by route and status, their latency, connections, queues, the reply cache,
// database errors, and requests refused by the rate limits or the bans.
#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace scored {

struct FrontStats;

enum class Route { size, write, counter, list, replay, health, metrics, other };

// Why an uploaded replay was not queued: not a whole replay file, the record's replay waits
// from another network, its game is another record's, or a quota of waiting replays was full.
enum class ReplayRefusal { malformed, held, copy, network_quota, quota };

class ServerMetrics {
public:
    static Route route_of(std::string_view path, bool admin);
    void record_request(Route route, int status, double seconds);
    // A replay's verdict, counted by the platform that recorded it and its gameplay version.
    // Only known platform names become labels, so clients cannot make series without end.
    void record_verdict(std::string_view platform, int64_t gameplay_version,
                        std::string_view verdict);

    std::atomic<int64_t> database_errors = 0;
    std::atomic<int64_t> rate_limited = 0;
    std::atomic<int64_t> banned = 0;
    std::atomic<int64_t> write_queue_full = 0;
    std::atomic<int64_t> read_queue_full = 0;
    std::atomic<int64_t> stale_replies = 0;  // cached replies served while the database could not be asked
    std::atomic<int64_t> replays_queued = 0;
    std::atomic<int64_t> rejected_replays_dropped = 0;  // their bytes, after their keeping time
    void refuse_replay(ReplayRefusal why) { replay_refusals_[static_cast<size_t>(why)]++; }

    struct Gauges {
        int64_t write_queue_depth = 0;
        int64_t read_queue_depth = 0;
        int64_t cache_hits = 0;
        int64_t cache_misses = 0;
        int64_t connection_limit = 0;
        bool database_reachable = true;
    };
    std::string render(const FrontStats& front, const Gauges& gauges) const;

private:
    static constexpr std::array<int, 12> statuses = {200, 304, 400, 403, 404, 405,
                                                     409, 413, 429, 500, 503, 0};
    static constexpr size_t route_count = 8;
    // Upper bounds in seconds of the latency histogram's buckets; the last bucket is +Inf.
    static constexpr std::array<double, 13> bounds = {0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025,
                                                      0.05, 0.1, 0.25, 0.5, 1, 2.5, 5};
    std::array<std::array<std::atomic<int64_t>, statuses.size()>, route_count> requests_{};
    std::array<std::atomic<int64_t>, bounds.size() + 1> latency_buckets_{};
    std::atomic<int64_t> latency_count_ = 0;
    std::atomic<int64_t> latency_micros_ = 0;
    std::array<std::atomic<int64_t>, 5> replay_refusals_{};
    mutable std::mutex verdicts_mutex_;
    std::map<std::string, int64_t> verdicts_;  // by their label text
};

}  // namespace scored
