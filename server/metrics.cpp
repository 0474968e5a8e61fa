/*
 * Sorts request paths into routes, tallies how requests and replays fared, and turns the tallies
 * into one page of text. The Route that route_of answers is the row record_request counts in, so
 * the enum, the name table and the count array share one order. Plain counts are atomics raised
 * without a lock; verdict counts live in a map under verdicts_mutex_, because their keys appear at
 * run time. render reads both, along with the front's numbers and the gauges its caller passes in.
 * It freezes nothing while reading, so figures on one page can differ by whatever was recorded
 * meanwhile.
 */
#include "metrics.h"

#include <cstdio>

#include "http_front.h"
#include "validation.h"

namespace scored {
namespace {

// Indexed by the value of Route, so the order must follow the enum; a new route needs an entry
// here and a larger route_count.
constexpr std::array<const char*, 8> route_names = {"size",   "write",  "counter", "list",
                                                    "replay", "health", "metrics", "other"};

// The platforms the game is built for; any other name a client sends is counted as "other".
constexpr std::array<std::string_view, 2> known_platforms = {"linux", "windows"};
// Exclusive: 99 keeps its own label, 100 becomes "other". With two known platforms plus "other",
// and 99 versions plus "other", one verdict text can make at most 3 * 100 = 300 series.
constexpr int64_t max_version_label = 100;

// One metric without labels: its help, its type ("counter" or "gauge") and its value.
void metric(std::string& out, const char* type, const char* name, const char* help,
            int64_t value) {
    // The help text goes in unescaped, so it must hold no line break or backslash. Each line has
    // to end in a newline, or the next metric would run into it.
    out += std::string("# HELP ") + name + ' ' + help + "\n# TYPE " + name + ' ' + type + '\n' +
           name + ' ' + std::to_string(value) + '\n';
}

// For values that only grow while the process runs: Prometheus takes a fall in a counter for a
// restart. Anything that can go down belongs in gauge.
void counter(std::string& out, const char* name, const char* help, int64_t value) {
    metric(out, "counter", name, help, value);
}

void gauge(std::string& out, const char* name, const char* help, int64_t value) {
    metric(out, "gauge", name, help, value);
}

}  // namespace

// The admin flag picks the set of paths: "/health" is Route::health only with it set, and without
// it goes through the tests below like any other path.
Route ServerMetrics::route_of(std::string_view path, bool admin) {
    // Without a '?', find answers npos and substr keeps the whole path; "/net_write.php?a=1"
    // becomes "/net_write.php".
    path = path.substr(0, path.find('?'));
    if (admin) {
        if (path == "/health") return Route::health;
        if (path == "/metrics") return Route::metrics;
        return Route::other;
    }
    if (path == "/net_getsize.php") return Route::size;
    if (path == "/net_write.php") return Route::write;
    if (path == "/net_counter.php") return Route::counter;
    if (path == "/net_replay.php") return Route::replay;
    // The size test comes first because substr(1) throws on an empty path. The fixed script names
    // are matched earlier, so only what is left can count as a list.
    return path.size() > 1 && is_identifier(path.substr(1)) ? Route::list : Route::other;
}

void ServerMetrics::record_request(Route route, int status, double seconds) {
    // The loop stops short of the last entry, whose 0 stands for no real status. So 404 lands in
    // column 4, while an unlisted 418 stays in column 11.
    size_t column = statuses.size() - 1;  // any other status
    for (size_t i = 0; i + 1 < statuses.size(); ++i)
        if (statuses[i] == status) column = i;
    requests_[static_cast<size_t>(route)][column]++;
    // Finds the first bound not below the time, so a bound belongs to its own bucket, as the "le"
    // label promises. 0.003 s passes 0.0005, 0.001 and 0.0025 and stops at bucket 3 (0.005); 7 s
    // passes all 13 bounds and lands in the extra bucket 13.
    size_t bucket = 0;
    while (bucket < bounds.size() && seconds > bounds[bucket]) ++bucket;
    // Only this one bucket is raised; render adds the lower ones up when the page is made.
    latency_buckets_[bucket]++;
    latency_count_++;
    // Kept as whole microseconds so the sum is an integer atomic; the fraction of a microsecond is
    // cut off.
    latency_micros_ += static_cast<int64_t>(seconds * 1e6);
}

// The verdict is written into the label text as it is, so callers must pass a word without quotes,
// backslashes or line breaks.
void ServerMetrics::record_verdict(std::string_view platform, int64_t gameplay_version,
                                   std::string_view verdict) {
    bool known = false;
    for (std::string_view name : known_platforms) known = known || name == platform;
    // A replay's header may claim any version: only small ones, as real ones are, become labels.
    const std::string version = gameplay_version > 0 && gameplay_version < max_version_label
                                    ? std::to_string(gameplay_version)
                                    : "other";
    // The map key is the finished label text, which render only has to put between braces.
    // Platform "linux" with version 3 keeps both values; an unknown platform claiming version 250
    // gets "other" for both.
    const std::string labels = "platform=\"" + std::string(known ? platform : "other") +
                               "\",gameplay_version=\"" + version + "\",verdict=\"" +
                               std::string(verdict) + "\"";
    // Taken only once the text is built, so the lock covers just the map. A label seen for the
    // first time starts from 0.
    std::lock_guard lock(verdicts_mutex_);
    ++verdicts_[labels];
}

std::string ServerMetrics::render(const FrontStats& front, const Gauges& gauges) const {
    std::string out;
    out += "# HELP scored_requests_total Requests answered, by route and status.\n"
           "# TYPE scored_requests_total counter\n";
    // Pairs never counted are left out, so a series first appears with its first request. Each
    // count is read once into n, so the value tested is the value printed.
    for (size_t r = 0; r < route_count; ++r)
        for (size_t s = 0; s < statuses.size(); ++s)
            if (const int64_t n = requests_[r][s]; n > 0)
                out += std::string("scored_requests_total{route=\"") + route_names[r] +
                       "\",status=\"" + (statuses[s] ? std::to_string(statuses[s]) : "other") +
                       "\"} " + std::to_string(n) + '\n';
    out += "# HELP scored_request_duration_seconds Time from a whole request to its answer.\n"
           "# TYPE scored_request_duration_seconds histogram\n";
    // Prometheus buckets include all the faster ones, so the separate counts are summed on the
    // way: 2, 1, 0 are printed as 2, 3, 3.
    int64_t cumulative = 0;
    // Runs one step past the bounds, to the bucket that has no upper limit and is labelled +Inf.
    for (size_t b = 0; b <= bounds.size(); ++b) {
        cumulative += latency_buckets_[b];
        char le[32];
        if (b < bounds.size())
            std::snprintf(le, sizeof le, "%g", bounds[b]);
        else
            std::snprintf(le, sizeof le, "+Inf");
        out += std::string("scored_request_duration_seconds_bucket{le=\"") + le + "\"} " +
               std::to_string(cumulative) + '\n';
    }
    char sum[64];
    // Back from microseconds to seconds: 1234567 is printed as 1.234567.
    std::snprintf(sum, sizeof sum, "%.6f", static_cast<double>(latency_micros_) / 1e6);
    out += std::string("scored_request_duration_seconds_sum ") + sum + '\n' +
           "scored_request_duration_seconds_count " + std::to_string(latency_count_) + '\n';

    gauge(out, "scored_open_connections", "Connections open now.", front.open_connections);
    gauge(out, "scored_connection_limit", "Connections the server keeps open at most.",
          gauges.connection_limit);
    counter(out, "scored_connections_accepted_total", "Connections accepted.", front.accepted);
    // Both causes, a full server and a full address, are added into one series.
    counter(out, "scored_connections_refused_total",
            "Connections refused because the server or the address held too many.",
            front.refused_server_full + front.refused_address_full);
    counter(out, "scored_connections_evicted_total",
            "Idle or stuck connections closed to make room for new ones.", front.evicted);
    counter(out, "scored_head_timeouts_total", "Connections closed for a request head too slow.",
            front.head_timeouts);
    counter(out, "scored_idle_closed_total", "Kept-alive connections closed when idle.",
            front.idle_closed);
    counter(out, "scored_stalled_writes_total",
            "Connections closed because their replies were read slower than the minimum rate.",
            front.stalled_writes);
    counter(out, "scored_slow_bodies_total",
            "Connections closed because a request body arrived slower than the minimum rate.",
            front.slow_bodies);
    counter(out, "scored_output_pauses_total",
            "Times a connection's next request waited for its unsent output to drain.",
            front.output_pauses);
    counter(out, "scored_body_budget_refusals_total",
            "Requests refused with 503: the bodies in flight filled their budget.",
            front.body_budget_refusals);
    gauge(out, "scored_body_bytes_in_flight", "Bytes of request bodies being received.",
          front.body_bytes_in_flight);
    gauge(out, "scored_connection_buffer_bytes", "Bytes held by the connections' buffers.",
          front.buffered_bytes);
    counter(out, "scored_bad_requests_total", "Malformed requests refused by the HTTP front.",
            front.bad_requests);
    counter(out, "scored_reply_deadlines_total",
            "Requests answered with their fallback at the reply deadline.", front.reply_deadlines);
    counter(out, "scored_descriptor_shortages_total",
            "Times accepting paused for want of file descriptors.", front.descriptor_shortages);
    gauge(out, "scored_write_queue_depth", "Writes waiting for the database.",
          gauges.write_queue_depth);
    gauge(out, "scored_read_queue_depth", "Reads waiting for a database connection.",
          gauges.read_queue_depth);
    // This count is a member of ServerMetrics, unlike the depths above that come in through
    // gauges; passing it as int64_t reads the atomic once.
    counter(out, "scored_write_queue_full_total", "Writes refused with 503: the queue was full.",
            write_queue_full);
    counter(out, "scored_read_queue_full_total", "Reads refused: the read queue was full.",
            read_queue_full);
    counter(out, "scored_cache_hits_total", "Replies served from the reply cache.",
            gauges.cache_hits);
    counter(out, "scored_cache_misses_total", "Replies computed from the database.",
            gauges.cache_misses);
    counter(out, "scored_stale_replies_total",
            "Cached replies served while the database could not be asked.", stale_replies);
    counter(out, "scored_database_errors_total", "Database operations that failed.",
            database_errors);
    counter(out, "scored_rate_limited_total", "Requests refused or not counted by a rate limit.",
            rate_limited);
    counter(out, "scored_banned_total", "Writes refused by a ban.", banned);
    counter(out, "scored_replays_queued_total", "Uploaded replays queued for verification.",
            replays_queued);
    out += "# HELP scored_replays_refused_total Uploaded replays not queued, by reason.\n"
           "# TYPE scored_replays_refused_total counter\n";
    // Same order and number as ReplayRefusal and replay_refusals_: refuse_replay counts by the
    // enum's value, and the loop below pairs names with counts by index.
    constexpr std::array<const char*, 5> refusal_names = {"malformed", "held", "copy",
                                                          "network_quota", "quota"};
    // Reasons with a count of 0 are printed too, so the first refusal shows as a rise from 0 to 1.
    for (size_t i = 0; i < refusal_names.size(); ++i)
        out += std::string("scored_replays_refused_total{reason=\"") + refusal_names[i] + "\"} " +
               std::to_string(replay_refusals_[i]) + '\n';
    counter(out, "scored_rejected_replays_dropped_total",
            "Rejected replays whose bytes were dropped after their keeping time.",
            rejected_replays_dropped);
    out += "# HELP scored_replay_verdicts_total Replays verified, rejected or unverifiable, by"
           " platform and gameplay version.\n# TYPE scored_replay_verdicts_total counter\n";
    {
        // Held only while the map is copied out, so record_verdict waits for this loop alone. The
        // map keeps the lines sorted by label text from page to page.
        std::lock_guard lock(verdicts_mutex_);
        for (const auto& [labels, n] : verdicts_)
            out += "scored_replay_verdicts_total{" + labels + "} " + std::to_string(n) + '\n';
    }
    gauge(out, "scored_database_reachable", "1 when the last database operation succeeded.",
          gauges.database_reachable ? 1 : 0);
    return out;
}

}  // namespace scored
