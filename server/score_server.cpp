#include "score_server.hpp"

#include "bounded_thread_pool.hpp"
#include "validation.hpp"

namespace scored {
namespace {

// The game reads replies one byte per character and splits lines at LF, dropping a CR.
constexpr const char* content_type = "text/plain; charset=ISO-8859-1";
constexpr const char* line_end = "\r\n";

const std::string* find(const QueryString& query, std::string_view key) {
    const auto it = query.values.find(key);
    return it == query.values.end() ? nullptr : &it->second;
}

}  // namespace

struct ScoreServer::Reply {
    int status;
    std::string body;  // complete lines

    static Reply line(int status, const std::string& text) { return {status, text + line_end}; }
};

ScoreServer::ScoreServer(ServerConfig config)
    : config_(std::move(config)),
      committer_(config_.database_path, config_.sync),
      replies_(config_.database_path),
      write_limiter_(config_.writes_per_minute),
      counter_limiter_(config_.counter_hits_per_minute) {
    const auto threads = static_cast<size_t>(config_.threads);
    const auto max_queued = static_cast<size_t>(config_.max_queued_connections);
    http_.new_task_queue = [threads, max_queued] {
        return new BoundedThreadPool(threads, max_queued);
    };
    http_.set_read_timeout(config_.timeout_seconds);
    http_.set_write_timeout(config_.timeout_seconds);
    http_.set_keep_alive_timeout(config_.timeout_seconds);
    http_.set_keep_alive_max_count(100);
    http_.set_payload_max_length(1024);  // requests are GETs: no body worth reading
    http_.set_tcp_nodelay(true);
    http_.set_logger([this](const httplib::Request& request, const httplib::Response& response) {
        log_.request(request, response);
    });
    // Every request goes through our own router: only GET, exact paths, byte-exact queries.
    http_.set_pre_routing_handler(
        [this](const httplib::Request& request, httplib::Response& response) {
            Reply reply;
            try {
                reply = route(request);
            } catch (const std::exception& error) {
                log_.message(std::string("storage failure: ") + error.what());
                reply = Reply::line(503, "storage unavailable");
            }
            response.status = reply.status;
            response.set_content(std::move(reply.body), content_type);
            if (reply.status == 405) response.set_header("Allow", "GET");
            return httplib::Server::HandlerResponse::Handled;
        });
}

int ScoreServer::bind() {
    if (config_.port == 0) return http_.bind_to_any_port(config_.listen_address);
    return http_.bind_to_port(config_.listen_address, config_.port) ? config_.port : -1;
}

void ScoreServer::run() {
    http_.listen_after_bind();
}

void ScoreServer::stop() {
    http_.stop();
}

ScoreServer::Reply ScoreServer::route(const httplib::Request& request) {
    if (request.method != "GET") return Reply::line(405, "only GET is served");
    const size_t question = request.target.find('?');
    const QueryString query = parse_query_string(
        question == std::string::npos ? std::string_view()
                                      : std::string_view(request.target).substr(question + 1));
    const std::string& path = request.path;
    if (path == "/net_getsize.php") return answer_size(query);
    if (path == "/net_write.php") return answer_write(query, request.remote_addr);
    if (path == "/net_counter.php") return answer_counter(query, request.remote_addr);
    // Any other path is a list: "/" followed by one list name, nothing more.
    if (path.size() > 1 && is_identifier(std::string_view(path).substr(1)))
        return answer_list(path.substr(1));
    return Reply::line(404, "not found");
}

ScoreServer::Reply ScoreServer::answer_size(const QueryString& query) {
    if (!query.error.empty()) return Reply::line(400, query.error);
    const std::string* list = find(query, "s");
    if (!list) return Reply::line(400, "missing parameter s (list name)");
    if (!is_identifier(*list)) return Reply::line(400, "bad list name");
    const std::string body = replies_.get("#" + *list, [&](ScoreReader& reader) {
        return std::to_string(reader.record_count(*list)) + line_end;
    });
    return {200, body};
}

ScoreServer::Reply ScoreServer::answer_write(const QueryString& query, const std::string& address) {
    if (!query.error.empty()) return Reply::line(400, query.error);
    for (const char* key : {"f", "s", "n", "l"})
        if (!find(query, key)) return Reply::line(400, std::string("missing parameter ") + key);
    const std::string& list = *find(query, "f");
    const std::string& name = *find(query, "n");
    const auto score = parse_whole_number(*find(query, "s"), max_score);
    const auto level = parse_whole_number(*find(query, "l"), max_level);
    if (!is_identifier(list)) return Reply::line(400, "bad list name");
    if (!score)
        return Reply::line(400, "bad score: a whole number from 0 to " + std::to_string(max_score));
    if (!level)
        return Reply::line(400, "bad level: a whole number from 0 to " + std::to_string(max_level));
    if (!is_player_name(name))
        return Reply::line(400, "bad name: up to " + std::to_string(max_player_name_length) +
                                    " printable characters");
    if (!write_limiter_.allow(address))
        return Reply::line(429, "too many scores from this address");
    const bool stored = committer_.submit(RecordWrite{list, name, *score, *level}) == 1;
    return Reply::line(200, stored ? "stored" : "already stored");
}

ScoreServer::Reply ScoreServer::answer_counter(const QueryString& query,
                                               const std::string& address) {
    if (!query.error.empty()) return Reply::line(400, query.error);
    const std::string* counter = find(query, "f");
    if (!counter) return Reply::line(400, "missing parameter f (counter name)");
    if (!is_identifier(*counter)) return Reply::line(400, "bad counter name");
    if (!counter_limiter_.allow(address))
        return Reply::line(429, "too many counter hits from this address");
    return Reply::line(200, std::to_string(committer_.submit(CounterHit{*counter})));
}

ScoreServer::Reply ScoreServer::answer_list(const std::string& list) {
    const std::string body = replies_.get("/" + list, [&](ScoreReader& reader) {
        std::string lines;
        for (const ScoreRecord& record : reader.best_records(list, config_.top_count))
            lines += std::to_string(record.score) + line_end + record.name + line_end +
                     std::to_string(record.level) + line_end;
        return lines;
    });
    return {200, body};
}

}  // namespace scored
