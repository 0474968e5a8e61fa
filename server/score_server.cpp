/*
 * Turns HTTP requests into score reads and writes. `route` picks an answer method by path; that
 * method answers at once where it can, else it queues a job and returns, and the job answers later
 * from another thread through a shared slot. Writes and counter hits go through `committer_`,
 * reads through `readers_`; lists and sizes try the reply cache first, other reads do not.
 * Database calls that fail meet in `note_database_error`, and ones that succeed set
 * `database_reachable_` again. Stopping goes in order: the front first, then the verification
 * workers, then the committer.
 */
#include "score_server.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <variant>

#include "client_address.h"
#include "replay_upload.h"
#include "replay_downloads.h"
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
// Uploaded replays waiting in the committer's queue, in bytes; past it an upload gets 503.
constexpr int64_t max_replay_bytes_waiting = 64 << 20;
constexpr std::string_view replay_path = "/net_replay.php";

// Bytes of an upload, counted as waiting while any copy of the write's callbacks lives.
class HeldBytes {
public:
    // The count is tied to the object's life, so it falls on every way out, a refused or dropped
    // write included. Copies are forbidden because each would subtract the bytes again; a
    // `shared_ptr` shares the one instance.
    HeldBytes(std::atomic<int64_t>& total, int64_t bytes) : total_(total), bytes_(bytes) {
        total_ += bytes_;
    }
    ~HeldBytes() { total_ -= bytes_; }
    HeldBytes(const HeldBytes&) = delete;
    HeldBytes& operator=(const HeldBytes&) = delete;

private:
    std::atomic<int64_t>& total_;
    int64_t bytes_;
};

HttpReply line(int status, const std::string& text) {
    return {status, text + line_end};
}

HttpReply storage_unavailable() {
    return line(503, "storage unavailable");
}

// Callbacks are copyable functions; the slot they answer through is not.
std::shared_ptr<ReplySlot> share(ReplySlot& slot) {
    // Leaves `slot` moved from: afterwards only the shared one may answer, so a fallback has to be
    // set before this call.
    return std::make_shared<ReplySlot>(std::move(slot));
}

const std::string* find(const QueryString& query, std::string_view key) {
    const auto it = query.values.find(key);
    // Points into `query` and lives no longer than it. Null means the key is missing, which
    // callers tell apart from an empty value.
    return it == query.values.end() ? nullptr : &it->second;
}

std::unique_ptr<ScoreStore> open_database(const ServerConfig& config, StoreRole role) {
    return open_store(config.database, role, role == StoreRole::writer ? config.sync : Sync::full,
                      config.database_password,
                      std::chrono::seconds(config.database_timeout_seconds));
}

// No workers when the server verifies nothing, or cannot: then the replays wait in the queue.
std::unique_ptr<VerificationWorkers> verification_workers(
    const ServerConfig& config, VerificationWorkers::Report report,
    const std::function<void(const std::string&)>& log, VerificationWorkers::Keeping keeping) {
    if (config.verify_workers == 0) return nullptr;
    const std::string program = config.verifier_program.empty()
                                    ? ReplayVerifier::default_program()
                                    : config.verifier_program;
    // Widened to 64 bits before multiplying, so a large setting cannot overflow an `int`: 10
    // minutes give 10 * 60 * 75 = 45000.
    auto verifier = std::make_unique<ReplayVerifier>(
        program, VerifierLimits{config.verify_cpu_seconds, config.verify_memory_mib,
                                int64_t{config.verify_max_minutes} * 60 * 75});
    if (!verifier->runnable()) {
        log("replays are not verified: cannot run the verifier " + program);
        return nullptr;
    }
    // The opener keeps a reference to `config`, so that object has to outlive the workers; the
    // constructor passes its own member.
    return std::make_unique<VerificationWorkers>(
        config.verify_workers, [&config] { return open_database(config, StoreRole::verifier); },
        std::move(verifier), std::move(report), log, std::move(keeping));
}

std::vector<HttpFront::Endpoint> endpoints_of(const ServerConfig& config) {
    // The order matters: `bind` and `admin_port` look the ports up by place, 0 for the public
    // endpoint and 1 for the admin one.
    std::vector<HttpFront::Endpoint> endpoints = {{config.listen_address, config.port, false}};
    if (config.admin_port >= 0)
        endpoints.push_back({config.admin_address, config.admin_port, true});
    return endpoints;
}

// What a tier of client groups may hold: `allowance` times the tier below it.
int tier_share(int per_address, int allowance, int tier) {
    // Counted in 64 bits and capped at each step, so neither the product nor the cast can
    // overflow. With 20 per address and an allowance of 4, tiers 0, 1 and 2 get 20, 80 and 320.
    int64_t share = per_address;
    for (int i = 0; i < tier; ++i)
        share = std::min<int64_t>(share * allowance, std::numeric_limits<int>::max());
    return static_cast<int>(share);
}

// Connections count against the client's address and wider networks; a trusted proxy carries
// many clients and is not capped. Refusals are logged for the client a trusted proxy names.
HttpFront::Settings front_settings(const ServerConfig& config, const TrustedProxies& proxies,
                                   RequestLog& log) {
    HttpFront::Settings settings;
    settings.endpoints = endpoints_of(config);
    settings.loops = config.threads;
    settings.head_timeout_seconds = config.head_timeout_seconds;
    settings.idle_timeout_seconds = config.timeout_seconds;
    settings.reply_timeout_seconds = config.database_timeout_seconds;
    settings.min_transfer_rate = config.min_transfer_rate;
    settings.max_connections = config.max_connections;
    for (int tier = 0; tier < static_cast<int>(settings.max_connections_per_group.size()); ++tier)
        settings.max_connections_per_group[static_cast<size_t>(tier)] =
            tier_share(config.max_connections_per_address, config.network_allowance, tier);
    settings.max_requests_per_connection = config.max_requests_per_connection;
    settings.max_body_bytes = static_cast<size_t>(config.max_replay_kib) * 1024;
    settings.max_body_bytes_in_flight = static_cast<size_t>(config.body_memory_mib) << 20;
    // `proxies` and `log` are captured by reference and must outlive the front; the prefixes are
    // copied. A proxy gets no groups at all, so there is nothing its connections could count
    // against.
    settings.connection_groups = [&proxies, prefixes = config.network_prefixes](
                                     const std::string& peer) {
        return proxies.contains(peer) ? ClientGroups{} : client_groups(peer, prefixes);
    };
    settings.client_address = [&proxies](const std::string& peer, const std::string& forwarded) {
        return proxies.client_address(peer, forwarded);
    };
    settings.log_message = [&log](const std::string& text) { log.message(text); };
    return settings;
}

}  // namespace

// Members are built in the order the class declares them, not in the order written here, and the
// initialisers read `config_` because `config` has been moved from. The callbacks use `log_`,
// `metrics_` and other members from the threads of the parts they are given to, so those members
// must be there before such a part can call back and for as long as it can. `route` reaches
// members listed after `http_`, so no request may be served before construction is done.
ScoreServer::ScoreServer(ServerConfig config)
    : config_(std::move(config)),
      log_(config_.log_file),
      proxies_(config_.trusted_proxies),
      write_limiter_(config_.writes_per_minute, RateLimiter::default_max_clients,
                     config_.network_allowance),
      counter_limiter_(config_.counter_hits_per_minute, RateLimiter::default_max_clients,
                       config_.network_allowance),
      download_limiter_(config_.replay_downloads_per_minute, RateLimiter::default_max_clients,
                        config_.network_allowance),
      http_(front_settings(config_, proxies_, log_),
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
      version_watch_(is_postgres_location(config_.database)
                         ? nullptr
                         : std::make_unique<SqliteVersionWatch>(
                               config_.database,
                               std::chrono::seconds(config_.database_timeout_seconds))),
      readers_([this] { return open_database(config_, StoreRole::reader); }, reading_threads,
               max_queued_reads),
      verifiers_(verification_workers(
          config_,
          [this](const ReplayJob& job, const VerifierOutcome& outcome) {
              metrics_.record_verdict(job.platform, job.gameplay_version, state_text(outcome.state));
              log_.message("replay of record " + std::to_string(job.record_id) + ": " +
                           std::string(state_text(outcome.state)) + " (" + outcome.detail + ")");
          },
          [this](const std::string& text) { log_.message(text); },
          {config_.rejected_replay_days, [this](int64_t dropped) {
               metrics_.rejected_replays_dropped += dropped;
               log_.message("dropped the bytes of " + std::to_string(dropped) +
                            " rejected replay(s)");
           }})) {}

ScoreServer::~ScoreServer() = default;

int ScoreServer::bind() {
    return http_.bind() ? http_.port(0) : -1;
}

int ScoreServer::admin_port() const {
    return config_.admin_port >= 0 ? http_.port(1) : -1;
}

bool ScoreServer::run() {
    // Blocks until the front's loops are done, so no request can queue another write while the
    // committer finishes. The workers are stopped but not destroyed: writes that finish in the
    // last step may still call `verifiers_->wake()`.
    http_.run();
    if (verifiers_) verifiers_->stop();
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

// Owns the slot for the length of the call. An answer method gets it by reference and either sends
// on it or moves it into a shared slot; `client_of` is asked only where a limit or a record needs
// the client.
void ScoreServer::route(const HttpRequest& request, ReplySlot slot) {
    if (request.admin) return route_admin(request, slot);
    // Exact paths, byte-exact queries; GET only, but for the replays that come with a body.
    const std::string_view target = request.target;
    const size_t question = target.find('?');
    const std::string_view path = target.substr(0, question);
    const QueryString query = parse_query_string(
        question == std::string_view::npos ? std::string_view() : target.substr(question + 1));
    // Settled before the general refusal of other methods, since this is the one path that takes a
    // POST. The fixed paths are compared before the list names, so none of them can be read as a
    // list.
    if (path == replay_path && request.method == "POST")
        return answer_upload(query, client_of(request), request.body, slot);
    if (request.method != "GET") return slot.send(line(405, "only GET is served"));
    if (path == "/net_getsize.php") return answer_size(query, slot);
    if (path == "/net_write.php") return answer_write(query, client_of(request), slot);
    if (path == "/net_counter.php") return answer_counter(query, client_of(request), slot);
    if (path == replay_path)
        return answer_replay_download(query, client_of(request), request.if_none_match, slot);
    // Any other path is a list: "/" followed by one list name, nothing more.
    if (path.size() > 1 && path[0] == '/' && is_identifier(path.substr(1))) {
        // Only the exact value "1" switches these on. Ids are written behind the marks, so `ids=1`
        // without `marks=1` gives the plain list.
        const std::string* marks = find(query, "marks");
        const std::string* ids = find(query, "ids");
        const bool marked = marks && *marks == "1";
        return answer_list(std::string(path.substr(1)), marked, marked && ids && *ids == "1",
                           request.if_none_match, slot);
    }
    slot.send(line(404, "not found"));
}

void ScoreServer::route_admin(const HttpRequest& request, ReplySlot& slot) {
    if (request.method != "GET") return slot.send(line(405, "only GET is served"));
    // Whole targets are compared here: with a query behind it, "/health?x" is not found.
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
    // Set while the slot is still here, before `share` moves it; it answers when no reader gets to
    // the job in time.
    slot.set_fallback(line(503, "database not answering"));
    auto shared = share(slot);
    const bool queued = readers_.submit([this, shared](ScoreStore* store) {
        try {
            // Thrown so that a store that could not be opened takes the same way out as a failing
            // query.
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
    // The records the list reply holds: with --listed verified, the verified ones.
    answer_from_cache(slot, "#" + *list, [this, list = *list](ScoreStore& store) {
        // Cached under "#" and the name, which no list reply can share, as those keys begin with
        // "/". The line end belongs to the cached text because the default shape sends the body
        // unchanged.
        return std::to_string(store.record_count(list, config_.list_verified_only)) + line_end;
    });
}

namespace {

// The record a write or an upload names, or the 400 that refuses it.
std::variant<RecordWrite, HttpReply> record_of(const QueryString& query,
                                               const std::string& client) {
    if (!query.error.empty()) return line(400, query.error);
    // All four are known to be present after this loop, so the dereferences below cannot meet a
    // null pointer.
    for (const char* key : {"f", "s", "n", "l"})
        if (!find(query, key)) return line(400, std::string("missing parameter ") + key);
    const std::string& list = *find(query, "f");
    const std::string& name = *find(query, "n");
    const auto score = parse_whole_number(*find(query, "s"), max_score);
    const auto level = parse_whole_number(*find(query, "l"), max_level);
    if (!is_identifier(list)) return line(400, "bad list name");
    if (!score) return line(400, "bad score: a whole number from 0 to " + std::to_string(max_score));
    if (!level) return line(400, "bad level: a whole number from 0 to " + std::to_string(max_level));
    if (!is_player_name(name))
        return line(400, "bad name: up to " + std::to_string(max_player_name_length) +
                             " printable characters");
    return RecordWrite{list, name, *score, *level, client};
}

}  // namespace

void ScoreServer::answer_write(const QueryString& query, const std::string& client,
                               ReplySlot& slot) {
    auto record = record_of(query, client);
    if (auto* refusal = std::get_if<HttpReply>(&record)) return slot.send(std::move(*refusal));
    commit_record(std::move(std::get<RecordWrite>(record)), client, "stored", slot);
}

void ScoreServer::answer_upload(const QueryString& query, const std::string& client,
                                std::string body, ReplySlot& slot) {
    auto record = record_of(query, client);
    if (auto* refusal = std::get_if<HttpReply>(&record)) return slot.send(std::move(*refusal));
    const std::string* platform = find(query, "p");
    if (platform && !is_identifier(*platform)) return slot.send(line(400, "bad platform"));
    // Read whole before anything is stored: a damaged or forged file never reaches the queue.
    auto game = read_uploaded_replay(body);
    if (const auto* why = std::get_if<std::string>(&game)) {
        metrics_.refuse_replay(ReplayRefusal::malformed);
        return slot.send(line(400, "bad replay: " + *why));
    }
    // This body is not in the total yet (`commit_record` adds it), so its size is added here. The
    // bound is 67108864 bytes: with 60 MiB waiting, 4 MiB more still fit and 5 MiB do not.
    if (replay_bytes_waiting_ + static_cast<int64_t>(body.size()) > max_replay_bytes_waiting) {
        metrics_.write_queue_full++;
        return slot.send(line(503, "too many replays waiting"));
    }
    UploadedGame& uploaded = std::get<UploadedGame>(game);
    commit_record(ReplayUpload{std::move(std::get<RecordWrite>(record)), std::move(body),
                               platform ? *platform : "unknown", uploaded.gameplay_version,
                               std::move(uploaded.identity), client_network(client),
                               ReplayQuota{config_.pending_replays_per_network,
                                           config_.pending_replays}},
                  client, "queued", slot);
}

void ScoreServer::commit_record(Write write, const std::string& client,
                                const std::string& stored, ReplySlot& slot) {
    // Both kinds of write come through this one limit, after their parameters and replay were
    // checked, so a malformed request does not use up the client's allowance.
    if (!write_limiter_.allow(client_groups(client, config_.network_prefixes))) {
        metrics_.rate_limited++;
        return slot.send(line(429, "too many scores from this address"));
    }
    // An upload's bytes count as waiting for as long as the committer holds its callbacks.
    const auto* upload = std::get_if<ReplayUpload>(&write);
    // The outcome callback captures `held` without using it: taking it out of the capture list
    // would end the count when this method returns, with the bytes still in the queue. A plain
    // write has nothing to count and gets null.
    const auto held = upload ? std::make_shared<HeldBytes>(
                                   replay_bytes_waiting_, static_cast<int64_t>(upload->bytes.size()))
                             : nullptr;
    // Noted now because `upload` points into `write`, which is moved into the committer below.
    const bool is_upload = upload != nullptr;
    auto shared = share(slot);
    // Both callbacks may run after this method has returned, so they hold copies and the shared
    // slot, not references to its locals. An empty outcome is answered as unavailable storage; the
    // second callback tells whether the request is still unanswered.
    const bool queued = committer_.submit(
        std::move(write),
        [this, shared, held, stored, is_upload](std::optional<WriteOutcome> outcome) {
            if (!outcome) return shared->send(storage_unavailable());
            // Any outcome, a refusal included, shows that the database did its work.
            database_reachable_ = true;
            // Records and uploads end in a `WriteResult`, counter hits in an `int64_t`; asking for
            // the wrong one would throw.
            switch (std::get<WriteResult>(*outcome)) {
                case WriteResult::stored:
                    // Only a newly stored upload is work for the verifiers. Without workers it is
                    // still counted and waits in the queue.
                    if (is_upload) {
                        metrics_.replays_queued++;
                        if (verifiers_) verifiers_->wake();
                    }
                    return shared->send(line(200, stored));
                case WriteResult::already_stored:
                    return shared->send(line(200, "already stored"));
                case WriteResult::banned:
                    metrics_.banned++;
                    return shared->send(line(403, "banned from this list"));
                case WriteResult::replay_held:
                    metrics_.refuse_replay(ReplayRefusal::held);
                    return shared->send(
                        line(409, "another replay of this record waits for verification"));
                case WriteResult::copied_game:
                    metrics_.refuse_replay(ReplayRefusal::copy);
                    return shared->send(line(409, "this game was sent for another record"));
                // This quota is that of the sender's own network, hence 429; the one in the next
                // case is shared by all networks, hence 503.
                case WriteResult::network_queue_full:
                    metrics_.refuse_replay(ReplayRefusal::network_quota);
                    return shared->send(line(429, "too many replays waiting from this network"));
                case WriteResult::queue_full:
                    metrics_.refuse_replay(ReplayRefusal::quota);
                    return shared->send(line(503, "too many replays waiting"));
            }
        },
        [shared] { return !shared->answered(); });
    // `slot` was moved away by `share`, so the refusal has to go through `shared` too.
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
    if (!counter_limiter_.allow(client_groups(client, config_.network_prefixes))) {
        metrics_.rate_limited++;
        // The name is copied because `counter` points into `query`, which may be gone by the time
        // a reader runs this. The total is read from the database and does not include hits still
        // in the committer's queue.
        return answer_fresh(slot, [counter = *counter](ScoreStore& store) {
            return line(200, std::to_string(store.counter_total(counter)));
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

// Three lines a record, as every client reads them; with marks, a first line "marks" tells a
// client that a fourth line follows each record: 1 when its replay was verified, else 0; with ids
// too, a verified mark goes on with a blank and the record's id, which fetches the replay ("1 17").
// Replies carry an entity tag and a short lifetime, for caches in front.
void ScoreServer::answer_list(const std::string& list, bool marked, bool with_ids,
                              const std::string& if_none_match, ReplySlot& slot) {
    const std::string key = (with_ids ? "/?i" : marked ? "/?" : "/") + list;
    answer_from_cache(
        slot, key,
        [this, list, marked, with_ids](ScoreStore& store) {
            std::string lines = marked ? std::string("marks") + line_end : "";
            for (const ScoreRecord& record :
                 store.best_records(list, config_.top_count, config_.list_verified_only)) {
                // With both options a verified record 17 with score 1200, name "AAA" and level 7
                // gives the lines "1200", "AAA", "7" and "1 17"; an unverified one ends in "0" and
                // shows no id.
                lines += std::to_string(record.score) + line_end + record.name + line_end +
                         std::to_string(record.level) + line_end;
                if (marked) lines += record.verified ? "1" : "0";
                if (marked && record.verified && with_ids) lines += " " + std::to_string(record.id);
                if (marked) lines += line_end;
            }
            return lines;
        },
        [if_none_match](const CachedReply& reply) {
            // The client's tag comes in only when the reply is shaped, not when it is computed, so
            // clients holding different tags share one cached reply.
            return cacheable_reply(reply.body, reply.tag, if_none_match, list_lifetime);
        });
}

// Only a verified record's replay is served: what it shows is what the server played again.
void ScoreServer::answer_replay_download(const QueryString& query, const std::string& client,
                                         const std::string& if_none_match, ReplySlot& slot) {
    auto download = replay_download_of(query);
    if (auto* refusal = std::get_if<HttpReply>(&download)) return slot.send(std::move(*refusal));
    if (!download_limiter_.allow(client_network(client))) {
        metrics_.rate_limited++;
        return slot.send(line(429, "too many replays fetched from this address"));
    }
    answer_fresh(slot, [if_none_match, wanted = std::get<ReplayDownload>(std::move(download))](
                           ScoreStore& store) {
        auto bytes = store.verified_replay(wanted.list, wanted.record_id);
        return bytes ? replay_reply(std::move(*bytes), if_none_match)
                     : line(404, "no verified replay");
    });
}

std::optional<int64_t> ScoreServer::local_data_version() {
    // Empty has two meanings: no watcher, as with PostgreSQL, or a watcher that failed.
    // `answer_from_cache` tells them apart by looking at `version_watch_`.
    if (!version_watch_) return std::nullopt;
    try {
        return version_watch_->data_version();
    } catch (const std::exception& error) {
        note_database_error(error.what());
        return std::nullopt;
    }
}

void ScoreServer::answer_from_cache(ReplySlot& slot, const std::string& key, Compute compute,
                                    Shape shape) {
    if (!shape) shape = [](const CachedReply& reply) { return HttpReply{200, reply.body}; };
    const std::optional<int64_t> version = local_data_version();
    // With a version at hand a current reply goes out right here, without waiting for a reader.
    if (version)
        if (const auto hit = replies_.find(key, *version)) return slot.send(shape(*hit));
    // A PostgreSQL version is read by the worker; an SQLite one only by the watcher, whose
    // figures are its own.
    const bool can_cache = version || !version_watch_;
    const ReplyCache::Reply stale = replies_.find_any(key);
    // Set before `share` takes the slot. The reply is called stale but may well be current: with
    // PostgreSQL no version has been asked for yet.
    if (stale) slot.set_fallback(shape(*stale), stale_patience);
    auto shared = share(slot);
    // Whichever answers, this job or the front with the fallback, a stale reply is counted once.
    const auto answer = [this, shared, stale](HttpReply reply) {
        if (!shared->answer(std::move(reply)) && stale) metrics_.stale_replies++;
    };
    const bool queued = readers_.submit([=, this](ScoreStore* store) {
        if (shared->answered()) {  // its deadline passed while it waited
            if (stale) metrics_.stale_replies++;
            return;
        }
        try {
            if (!store) throw std::runtime_error("cannot open the database");
            // The version is settled before the reply is computed. If a commit moves it from 7 to
            // 8 in between, the newer reply is stored under 7, the next lookup at 8 misses, and
            // the reply is merely computed again. Asked afterwards, the version could be 8 for a
            // reply computed from the data of 7, and old data would be served as current until the
            // next change.
            const int64_t at = version ? *version : store->data_version();
            // Looked up again: another job may have stored this reply while this one waited, and
            // with PostgreSQL this is the first lookup with a known version.
            if (can_cache)
                if (const auto hit = replies_.find(key, at)) return answer(shape(*hit));
            const auto reply = std::make_shared<const CachedReply>(compute(*store));
            if (can_cache) replies_.store(key, at, reply);
            database_reachable_ = true;
            answer(shape(*reply));
        } catch (const std::exception& error) {
            note_database_error(error.what());
            if (stale) metrics_.stale_replies++;
            shared->send(stale ? shape(*stale) : storage_unavailable());
        }
    });
    // No job will come to confirm the stale reply, so it is sent at once instead of after
    // `stale_patience`.
    if (!queued) {
        metrics_.read_queue_full++;
        if (stale) metrics_.stale_replies++;
        shared->send(stale ? shape(*stale) : line(503, "server busy"));
    }
}

// The way for replies that are not cached; it has no older reply to fall back on, so a database
// failure is answered with 503.
void ScoreServer::answer_fresh(ReplySlot& slot, Answer answer) {
    auto shared = share(slot);
    const bool queued = readers_.submit([this, shared, answer](ScoreStore* store) {
        // The request was answered while the job waited, so the database is spared a query nobody
        // reads.
        if (shared->answered()) return;
        try {
            if (!store) throw std::runtime_error("cannot open the database");
            HttpReply reply = answer(*store);
            database_reachable_ = true;
            shared->send(std::move(reply));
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
