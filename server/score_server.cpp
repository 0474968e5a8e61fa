#include "score_server.h"

#include "validation.h"

namespace scored {
namespace {

constexpr const char* line_end = "\r\n";

HttpReply line(int status, const std::string& text) {
    return {status, text + line_end};
}

HttpReply storage_unavailable() {
    return line(503, "storage unavailable");
}

// Write callbacks are copyable functions; the slot they answer through is not.
std::shared_ptr<ReplySlot> share(ReplySlot& slot) {
    return std::make_shared<ReplySlot>(std::move(slot));
}

const std::string* find(const QueryString& query, std::string_view key) {
    const auto it = query.values.find(key);
    return it == query.values.end() ? nullptr : &it->second;
}

}  // namespace

ScoreServer::ScoreServer(ServerConfig config)
    : config_(std::move(config)),
      committer_(config_.database, config_.sync,
                 [this](const std::string& failure) { log_.message(failure); }),
      replies_(config_.database),
      write_limiter_(config_.writes_per_minute),
      counter_limiter_(config_.counter_hits_per_minute),
      http_({config_.listen_address, config_.port, config_.threads, config_.timeout_seconds},
            [this](const HttpRequest& request, ReplySlot slot) { route(request, std::move(slot)); },
            [this](const HttpRequest& request, const HttpReply& reply) {
                log_.request(request.client_address, request.method, request.target,
                             reply.status, reply.body.size());
            }) {}

int ScoreServer::bind() {
    return http_.bind();
}

void ScoreServer::run() {
    http_.run();
    // Writes still in flight are committed and answered before the server lets go.
    committer_.finish();
    http_.deliver_late_replies();
}

void ScoreServer::stop() {
    http_.stop();
}

void ScoreServer::route(const HttpRequest& request, ReplySlot slot) {
    try {
        // Only GET, exact paths, byte-exact queries.
        if (request.method != "GET") return slot.send(line(405, "only GET is served"));
        const std::string_view target = request.target;
        const size_t question = target.find('?');
        const std::string_view path = target.substr(0, question);
        const QueryString query = parse_query_string(
            question == std::string_view::npos ? std::string_view() : target.substr(question + 1));
        if (path == "/net_getsize.php") return slot.send(answer_size(query));
        if (path == "/net_write.php") return answer_write(query, request.client_address, slot);
        if (path == "/net_counter.php") return answer_counter(query, request.client_address, slot);
        // Any other path is a list: "/" followed by one list name, nothing more.
        if (path.size() > 1 && path[0] == '/' && is_identifier(path.substr(1)))
            return slot.send(answer_list(std::string(path.substr(1))));
        slot.send(line(404, "not found"));
    } catch (const std::exception& error) {
        log_.message(std::string("storage failure: ") + error.what());
        slot.send(storage_unavailable());
    }
}

HttpReply ScoreServer::answer_size(const QueryString& query) {
    if (!query.error.empty()) return line(400, query.error);
    const std::string* list = find(query, "s");
    if (!list) return line(400, "missing parameter s (list name)");
    // The game asks for the size of an empty list name at every start: no list, no records.
    if (list->empty()) return line(200, "0");
    if (!is_identifier(*list)) return line(400, "bad list name");
    return {200, replies_.get("#" + *list, [&](ScoreStore& store) {
                return std::to_string(store.record_count(*list)) + line_end;
            })};
}

void ScoreServer::answer_write(const QueryString& query, const std::string& address,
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
    if (!write_limiter_.allow(address))
        return slot.send(line(429, "too many scores from this address"));
    committer_.submit(RecordWrite{list, name, *score, *level, address},
                      [slot = share(slot)](std::optional<WriteOutcome> outcome) {
                          if (!outcome) return slot->send(storage_unavailable());
                          switch (std::get<WriteResult>(*outcome)) {
                              case WriteResult::stored: return slot->send(line(200, "stored"));
                              case WriteResult::already_stored:
                                  return slot->send(line(200, "already stored"));
                              case WriteResult::banned:
                                  return slot->send(line(403, "banned from this list"));
                          }
                      });
}

void ScoreServer::answer_counter(const QueryString& query, const std::string& address,
                                 ReplySlot& slot) {
    if (!query.error.empty()) return slot.send(line(400, query.error));
    const std::string* counter = find(query, "f");
    if (!counter) return slot.send(line(400, "missing parameter f (counter name)"));
    if (!is_identifier(*counter)) return slot.send(line(400, "bad counter name"));
    // Over the limit the hit is not counted, but the game still gets the total: players behind
    // one address (a school, a LAN party, a carrier's NAT) then see the right figure.
    if (!counter_limiter_.allow(address))
        return slot.send({200, replies_.fresh([&](ScoreStore& store) {
                              return std::to_string(store.counter_total(*counter)) + line_end;
                          })});
    committer_.submit(CounterHit{*counter},
                      [slot = share(slot)](std::optional<WriteOutcome> outcome) {
                          if (!outcome) return slot->send(storage_unavailable());
                          slot->send(line(200, std::to_string(std::get<int64_t>(*outcome))));
                      });
}

HttpReply ScoreServer::answer_list(const std::string& list) {
    return {200, replies_.get("/" + list, [&](ScoreStore& store) {
                std::string lines;
                for (const ScoreRecord& record : store.best_records(list, config_.top_count))
                    lines += std::to_string(record.score) + line_end + record.name + line_end +
                             std::to_string(record.level) + line_end;
                return lines;
            })};
}

}  // namespace scored
