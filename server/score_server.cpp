#include "score_server.h"

#include "client_address.h"
#include "validation.h"

namespace scored {
namespace {

using namespace std::chrono_literals;

constexpr const char* line_end = "\r\n";
// Reads waiting for a database connection; past it a read gets its fallback at once.
constexpr size_t max_queued_reads = 1024;
constexpr int reading_threads = 4;
// A cached reply waits this long for the database to confirm it, then is served as it is.
constexpr auto stale_patience = 500ms;
// How long stopping waits for the writer once the loops are done.
constexpr auto writer_patience = 1s;

HttpReply line(int status, const std::string& text) {
    return {status, text + line_end};
}

HttpReply storage_unavailable() {
    return line(503, "storage unavailable");
}

// Callbacks are copyable functions; the slot they answer through is not.
std::shared_ptr<ReplySlot> share(ReplySlot& slot) {
    return std::make_shared<ReplySlot>(std::move(slot));
}

const std::string* find(const QueryString& query, std::string_view key) {
    const auto it = query.values.find(key);
    return it == query.values.end() ? nullptr : &it->second;
}

std::unique_ptr<ScoreStore> open_database(const ServerConfig& config, StoreRole role) {
    return open_store(config.database, role, role == StoreRole::writer ? config.sync : Sync::full,
                      config.database_password,
                      std::chrono::seconds(config.database_timeout_seconds));
}

std::vector<HttpFront::Endpoint> endpoints_of(const ServerConfig& config) {
    std::vector<HttpFront::Endpoint> endpoints = {{config.listen_address, config.port, false}};
    if (config.admin_port >= 0)
        endpoints.push_back({config.admin_address, config.admin_port, true});
    return endpoints;
}

}  // namespace

ScoreServer::ScoreServer(ServerConfig config)
    : config_(std::move(config)),
      log_(config_.log_file),
      proxies_(config_.trusted_proxies),
      write_limiter_(config_.writes_per_minute),
      counter_limiter_(config_.counter_hits_per_minute),
      http_(
          {endpoints_of(config_), config_.threads, config_.head_timeout_seconds,
           config_.timeout_seconds, config_.database_timeout_seconds, config_.max_connections,
           config_.max_connections_per_address, config_.max_requests_per_connection,
           /*max_body_bytes*/ 0,
           // Connections count against the client's network; a trusted proxy carries many
           // clients and is not capped.
           [this](const std::string& peer) {
               return proxies_.contains(peer) ? std::string() : client_network(peer);
           },
           [this](const std::string& text) { log_.message(text); }},
          [this](const HttpRequest& request, ReplySlot slot) { route(request, std::move(slot)); },
          [this](const HttpRequest& request, const HttpReply& reply, double seconds) {
              log_.request(client_of(request), request.method, request.target, reply.status,
                           reply.body.size());
              metrics_.record_request(ServerMetrics::route_of(request.target, request.admin),
                                      reply.status, seconds);
          }),
      committer_(open_database(config_, StoreRole::writer),
                 static_cast<size_t>(config_.write_queue_limit),
                 [this](const std::string& failure) { note_database_error(failure); }),
      version_watcher_(is_postgres_location(config_.database)
                           ? nullptr
                           : open_database(config_, StoreRole::reader)),
      readers_([this] { return open_database(config_, StoreRole::reader); }, reading_threads,
               max_queued_reads) {}

ScoreServer::~ScoreServer() = default;

int ScoreServer::bind() {
    return http_.bind() ? http_.port(0) : -1;
}

int ScoreServer::admin_port() const {
    return config_.admin_port >= 0 ? http_.port(1) : -1;
}

bool ScoreServer::run() {
    http_.run();
    return committer_.finish(writer_patience);
}

void ScoreServer::stop() {
    http_.stop();
}

void ScoreServer::note_database_error(const std::string& what) {
    metrics_.database_errors++;
    database_reachable_ = false;
    log_.message(what.starts_with("storage failure") ? what : "storage failure: " + what);
}

// The address the request is accounted to: its TCP peer, or the client a trusted proxy names.
std::string ScoreServer::client_of(const HttpRequest& request) const {
    return proxies_.client_address(request.peer_address, request.forwarded_for);
}

void ScoreServer::route(const HttpRequest& request, ReplySlot slot) {
    if (request.admin) return route_admin(request, slot);
    // Only GET, exact paths, byte-exact queries.
    if (request.method != "GET") return slot.send(line(405, "only GET is served"));
    const std::string_view target = request.target;
    const size_t question = target.find('?');
    const std::string_view path = target.substr(0, question);
    const QueryString query = parse_query_string(
        question == std::string_view::npos ? std::string_view() : target.substr(question + 1));
    if (path == "/net_getsize.php") return answer_size(query, slot);
    if (path == "/net_write.php") return answer_write(query, client_of(request), slot);
    if (path == "/net_counter.php") return answer_counter(query, client_of(request), slot);
    // Any other path is a list: "/" followed by one list name, nothing more.
    if (path.size() > 1 && path[0] == '/' && is_identifier(path.substr(1)))
        return answer_list(std::string(path.substr(1)), slot);
    slot.send(line(404, "not found"));
}

void ScoreServer::route_admin(const HttpRequest& request, ReplySlot& slot) {
    if (request.method != "GET") return slot.send(line(405, "only GET is served"));
    if (request.target == "/health") return answer_health(slot);
    if (request.target == "/metrics") {
        ServerMetrics::Gauges gauges;
        gauges.write_queue_depth = static_cast<int64_t>(committer_.queued());
        gauges.read_queue_depth = static_cast<int64_t>(readers_.queued());
        gauges.cache_hits = replies_.hits();
        gauges.cache_misses = replies_.misses();
        gauges.connection_limit = http_.connection_limit();
        gauges.database_reachable = database_reachable_;
        return slot.send({200, metrics_.render(http_.stats(), gauges)});
    }
    slot.send(line(404, "not found"));
}

void ScoreServer::answer_health(ReplySlot& slot) {
    slot.set_fallback(line(503, "database not answering"));
    auto shared = share(slot);
    const bool queued = readers_.submit([this, shared](ScoreStore* store) {
        try {
            if (!store) throw std::runtime_error("cannot open the database");
            store->data_version();
            database_reachable_ = true;
            shared->send(line(200, "ok"));
        } catch (const std::exception& error) {
            note_database_error(error.what());
            shared->send(line(503, "database unreachable"));
        }
    });
    if (!queued) shared->send(line(503, "database not answering"));
}

void ScoreServer::answer_size(const QueryString& query, ReplySlot& slot) {
    if (!query.error.empty()) return slot.send(line(400, query.error));
    const std::string* list = find(query, "s");
    if (!list) return slot.send(line(400, "missing parameter s (list name)"));
    // The game asks for the size of an empty list name at every start: no list, no records.
    if (list->empty()) return slot.send(line(200, "0"));
    if (!is_identifier(*list)) return slot.send(line(400, "bad list name"));
    answer_from_cache(slot, "#" + *list, [list = *list](ScoreStore& store) {
        return std::to_string(store.record_count(list)) + line_end;
    });
}

void ScoreServer::answer_write(const QueryString& query, const std::string& client,
                               ReplySlot& slot) {
    if (!query.error.empty()) return slot.send(line(400, query.error));
    for (const char* key : {"f", "s", "n", "l"})
        if (!find(query, key)) return slot.send(line(400, std::string("missing parameter ") + key));
    const std::string& list = *find(query, "f");
    const std::string& name = *find(query, "n");
    const auto score = parse_whole_number(*find(query, "s"), max_score);
    const auto level = parse_whole_number(*find(query, "l"), max_level);
    if (!is_identifier(list)) return slot.send(line(400, "bad list name"));
    if (!score)
        return slot.send(
            line(400, "bad score: a whole number from 0 to " + std::to_string(max_score)));
    if (!level)
        return slot.send(
            line(400, "bad level: a whole number from 0 to " + std::to_string(max_level)));
    if (!is_player_name(name))
        return slot.send(line(400, "bad name: up to " + std::to_string(max_player_name_length) +
                                       " printable characters"));
    if (!write_limiter_.allow(client_network(client))) {
        metrics_.rate_limited++;
        return slot.send(line(429, "too many scores from this address"));
    }
    auto shared = share(slot);
    const bool queued = committer_.submit(
        RecordWrite{list, name, *score, *level, client},
        [this, shared](std::optional<WriteOutcome> outcome) {
            if (!outcome) return shared->send(storage_unavailable());
            database_reachable_ = true;
            switch (std::get<WriteResult>(*outcome)) {
                case WriteResult::stored: return shared->send(line(200, "stored"));
                case WriteResult::already_stored:
                    return shared->send(line(200, "already stored"));
                case WriteResult::banned:
                    metrics_.banned++;
                    return shared->send(line(403, "banned from this list"));
            }
        },
        [shared] { return !shared->answered(); });
    if (!queued) {
        metrics_.write_queue_full++;
        shared->send(line(503, "too many writes waiting"));
    }
}

void ScoreServer::answer_counter(const QueryString& query, const std::string& client,
                                 ReplySlot& slot) {
    if (!query.error.empty()) return slot.send(line(400, query.error));
    const std::string* counter = find(query, "f");
    if (!counter) return slot.send(line(400, "missing parameter f (counter name)"));
    if (!is_identifier(*counter)) return slot.send(line(400, "bad counter name"));
    // Over the limit the hit is not counted, but the game still gets the total: players behind
    // one address (a school, a LAN party, a carrier's NAT) then see the right figure.
    if (!counter_limiter_.allow(client_network(client))) {
        metrics_.rate_limited++;
        return answer_fresh(slot, [counter = *counter](ScoreStore& store) {
            return std::to_string(store.counter_total(counter)) + line_end;
        });
    }
    auto shared = share(slot);
    const bool queued = committer_.submit(
        CounterHit{*counter},
        [this, shared](std::optional<WriteOutcome> outcome) {
            if (!outcome) return shared->send(storage_unavailable());
            database_reachable_ = true;
            shared->send(line(200, std::to_string(std::get<int64_t>(*outcome))));
        },
        [shared] { return !shared->answered(); });
    if (!queued) {
        metrics_.write_queue_full++;
        shared->send(line(503, "too many writes waiting"));
    }
}

void ScoreServer::answer_list(const std::string& list, ReplySlot& slot) {
    answer_from_cache(slot, "/" + list, [this, list](ScoreStore& store) {
        std::string lines;
        for (const ScoreRecord& record : store.best_records(list, config_.top_count))
            lines += std::to_string(record.score) + line_end + record.name + line_end +
                     std::to_string(record.level) + line_end;
        return lines;
    });
}

std::optional<int64_t> ScoreServer::local_data_version() {
    if (!version_watcher_) return std::nullopt;
    try {
        std::lock_guard lock(version_mutex_);
        return version_watcher_->data_version();
    } catch (const std::exception& error) {
        note_database_error(error.what());
        return std::nullopt;
    }
}

void ScoreServer::answer_from_cache(ReplySlot& slot, const std::string& key, Compute compute) {
    const std::optional<int64_t> version = local_data_version();
    if (version)
        if (auto hit = replies_.find(key, *version)) return slot.send({200, std::move(*hit)});
    // A PostgreSQL version is read by the worker; an SQLite one only by the watcher, whose
    // figures are its own.
    const bool can_cache = version || !version_watcher_;
    const std::optional<std::string> stale = replies_.find_any(key);
    if (stale) slot.set_fallback({200, *stale}, stale_patience);
    auto shared = share(slot);
    const bool queued = readers_.submit([=, this](ScoreStore* store) {
        if (shared->answered()) return;  // its deadline passed while it waited
        try {
            if (!store) throw std::runtime_error("cannot open the database");
            const int64_t at = version ? *version : store->data_version();
            if (can_cache)
                if (auto hit = replies_.find(key, at)) return shared->send({200, std::move(*hit)});
            std::string reply = compute(*store);
            if (can_cache) replies_.store(key, at, reply);
            database_reachable_ = true;
            shared->send({200, std::move(reply)});
        } catch (const std::exception& error) {
            note_database_error(error.what());
            if (stale) metrics_.stale_replies++;
            shared->send(stale ? HttpReply{200, *stale} : storage_unavailable());
        }
    });
    if (!queued) {
        metrics_.read_queue_full++;
        if (stale) metrics_.stale_replies++;
        shared->send(stale ? HttpReply{200, *stale} : line(503, "server busy"));
    }
}

void ScoreServer::answer_fresh(ReplySlot& slot, Compute compute) {
    auto shared = share(slot);
    const bool queued = readers_.submit([this, shared, compute](ScoreStore* store) {
        if (shared->answered()) return;
        try {
            if (!store) throw std::runtime_error("cannot open the database");
            shared->send({200, compute(*store)});
        } catch (const std::exception& error) {
            note_database_error(error.what());
            shared->send(storage_unavailable());
        }
    });
    if (!queued) {
        metrics_.read_queue_full++;
        shared->send(line(503, "server busy"));
    }
}

}  // namespace scored
