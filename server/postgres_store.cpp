#include "postgres_store.h"

#include <endian.h>
#include <libpq-fe.h>
#include <poll.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <initializer_list>
#include <utility>
#include <vector>

#include "client_address.h"
#include "replay_upload.h"

namespace scored {
namespace {

// Serialises schema creation between servers starting at the same moment.
constexpr const char* schema_lock = "SELECT pg_advisory_xact_lock(7043127)";

constexpr const char* schema_sql =
    "SET LOCAL client_min_messages = warning;"  // no notice for every table already there
    "CREATE TABLE IF NOT EXISTS records("
    "  id BIGSERIAL PRIMARY KEY,"
    "  list TEXT NOT NULL,"
    "  name BYTEA NOT NULL,"
    "  score BIGINT NOT NULL,"
    "  level BIGINT NOT NULL,"
    "  submitted_at BIGINT NOT NULL,"
    "  address TEXT NOT NULL DEFAULT '',"
    "  UNIQUE(list, name, score, level));"
    "CREATE INDEX IF NOT EXISTS records_by_rank ON records(list, score DESC, id);"
    "CREATE TABLE IF NOT EXISTS counters(name TEXT PRIMARY KEY, total BIGINT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS bans("
    "  list TEXT NOT NULL, kind TEXT NOT NULL, value BYTEA NOT NULL,"
    "  PRIMARY KEY(list, kind, value));"
    // One row whose version every change of a list raises: the servers' reply caches watch it.
    "CREATE TABLE IF NOT EXISTS list_changes(id INT PRIMARY KEY, version BIGINT NOT NULL);"
    "INSERT INTO list_changes VALUES(1, 0) ON CONFLICT DO NOTHING;"
    // A record's replay and its verification. claim names the worker holding it.
    "CREATE TABLE IF NOT EXISTS replays("
    "  record_id BIGINT PRIMARY KEY REFERENCES records(id) ON DELETE CASCADE,"
    "  bytes BYTEA NOT NULL,"
    "  platform TEXT NOT NULL,"
    "  gameplay_version BIGINT NOT NULL,"
    "  state TEXT NOT NULL,"
    "  detail TEXT NOT NULL DEFAULT '',"
    "  uploaded_at BIGINT NOT NULL,"
    "  claim TEXT NOT NULL DEFAULT '',"
    "  claimed_at BIGINT NOT NULL DEFAULT 0);"
    "CREATE INDEX IF NOT EXISTS replays_by_state ON replays(state, uploaded_at);"
    // Added since: the list, the game's identity, the sender's client network, the verdict's
    // time. Replays stored before games were told apart have no identity. Done once: altering
    // the table locks it whole, which must not meet the queries of running servers every start.
    "DO $$ BEGIN"
    " IF NOT EXISTS (SELECT 1 FROM information_schema.columns WHERE table_schema ="
    "   current_schema() AND table_name = 'replays' AND column_name = 'game') THEN"
    "  ALTER TABLE replays ADD COLUMN list TEXT NOT NULL DEFAULT '',"
    "   ADD COLUMN game BYTEA NOT NULL DEFAULT '', ADD COLUMN network TEXT NOT NULL DEFAULT '',"
    "   ADD COLUMN judged_at BIGINT NOT NULL DEFAULT 0;"
    "  UPDATE replays p SET list = r.list FROM records r WHERE r.id = p.record_id;"
    // One game per list: held by the record that sent it first, unless that one's replay was
    // rejected.
    "  CREATE UNIQUE INDEX replays_one_game ON replays(list, game)"
    "   WHERE game <> '' AND state <> 'rejected';"
    "  CREATE INDEX replays_by_network ON replays(state, network);"
    " END IF;"
    "END $$;"
    // The queue's turns: when each client network's replay was last taken for verification.
    "CREATE SEQUENCE IF NOT EXISTS verification_turn;"
    "CREATE TABLE IF NOT EXISTS verification_turns(network TEXT PRIMARY KEY, turn BIGINT NOT NULL);";

// Checks the bans (an address ban names the client's network, or, made before bans went by
// network, its exact address), then stores the record unless it is there; answers (banned,
// stored) counts.
constexpr const char* insert_record_sql =
    "WITH banned AS (SELECT 1 FROM bans WHERE list = $1::text AND"
    "   ((kind = 'name' AND value = $2::bytea) OR"
    "    (kind = 'address' AND value IN ($7::bytea, $8::bytea)))),"
    " stored AS (INSERT INTO records(list, name, score, level, submitted_at, address)"
    "   SELECT $1::text, $2::bytea, $3::bigint, $4::bigint, $5::bigint, $6::text"
    "   WHERE NOT EXISTS (SELECT 1 FROM banned) ON CONFLICT DO NOTHING RETURNING 1)"
    " SELECT (SELECT count(*) FROM banned), (SELECT count(*) FROM stored)";

// An upload, decided and stored in one statement; answers (outcome, replays stored). The record
// is stored as insert_record_sql stores it unless the upload is refused: banned; already
// stored (the record's replay is verified or is these bytes); held (it waits, sent from another
// network); over the network's or the queue's quota. The replay then waits for verification,
// or, when another record's replay holds its game, is kept as a rejected copy without its
// bytes. Parameters $1 to $8 as there, then the replay's bytes, platform, gameplay version,
// game, network, and the quota per network and in total.
constexpr const char* insert_replay_sql =
    "WITH banned AS (SELECT 1 FROM bans WHERE list = $1::text AND"
    "   ((kind = 'name' AND value = $2::bytea) OR"
    "    (kind = 'address' AND value IN ($7::bytea, $8::bytea)))),"
    " known AS (SELECT id FROM records WHERE list = $1::text AND name = $2::bytea"
    "   AND score = $3::bigint AND level = $4::bigint),"
    " standing AS (SELECT p.state, p.bytes = $9::bytea AS same, p.network FROM replays p"
    "   JOIN known k ON k.id = p.record_id),"
    " holder AS (SELECT record_id FROM replays WHERE list = $1::text AND game = $12::bytea"
    "   AND state <> 'rejected' AND record_id NOT IN (SELECT id FROM known) LIMIT 1),"
    " waiting AS (SELECT count(*) FILTER (WHERE network = $13::text) AS mine, count(*) AS total"
    "   FROM replays WHERE state IN ('pending', 'verifying')"
    "   AND record_id NOT IN (SELECT id FROM known)),"
    " outcome AS (SELECT CASE"
    "   WHEN EXISTS (SELECT 1 FROM banned) THEN 'banned'"
    "   WHEN EXISTS (SELECT 1 FROM standing WHERE state = 'verified' OR same) THEN 'already'"
    "   WHEN EXISTS (SELECT 1 FROM standing WHERE state IN ('pending', 'verifying')"
    "     AND network <> $13::text) THEN 'held'"
    "   WHEN EXISTS (SELECT 1 FROM holder) THEN 'copy'"
    "   WHEN (SELECT mine FROM waiting) >= $14::bigint THEN 'network_full'"
    "   WHEN (SELECT total FROM waiting) >= $15::bigint THEN 'full'"
    "   ELSE 'queued' END AS what),"
    " stored AS (INSERT INTO records(list, name, score, level, submitted_at, address)"
    "   SELECT $1::text, $2::bytea, $3::bigint, $4::bigint, $5::bigint, $6::text"
    "   WHERE (SELECT what FROM outcome) IN ('queued', 'copy')"
    "   ON CONFLICT DO NOTHING RETURNING id),"
    " record AS (SELECT id FROM stored UNION ALL SELECT id FROM known),"
    " queued AS (INSERT INTO replays(record_id, list, game, network, bytes, platform,"
    "   gameplay_version, state, detail, uploaded_at, judged_at)"
    "   SELECT r.id, $1::text, $12::bytea, $13::text,"
    "     CASE WHEN o.what = 'copy' THEN ''::bytea ELSE $9::bytea END, $10::text, $11::bigint,"
    "     CASE WHEN o.what = 'copy' THEN 'rejected' ELSE 'pending' END,"
    "     CASE WHEN o.what = 'copy' THEN 'a copy of the game of record '"
    "       || (SELECT record_id FROM holder) ELSE '' END,"
    "     $5::bigint, CASE WHEN o.what = 'copy' THEN $5::bigint ELSE 0 END"
    "   FROM record r, outcome o WHERE o.what IN ('queued', 'copy') LIMIT 1"
    "   ON CONFLICT (record_id) DO UPDATE SET list = EXCLUDED.list, game = EXCLUDED.game,"
    "   network = EXCLUDED.network, bytes = EXCLUDED.bytes, platform = EXCLUDED.platform,"
    "   gameplay_version = EXCLUDED.gameplay_version, state = EXCLUDED.state,"
    "   detail = EXCLUDED.detail, uploaded_at = EXCLUDED.uploaded_at, claim = '',"
    "   claimed_at = 0, judged_at = EXCLUDED.judged_at RETURNING 1)"
    " SELECT (SELECT what FROM outcome), (SELECT count(*) FROM queued)";

// The oldest waiting replay (or one held by a claim gone stale) of the network whose turn came
// longest ago, claimed in one statement, and that network's turn moved to the back; a replay
// another server is claiming at the same moment is skipped, never taken twice.
constexpr const char* claim_replay_sql =
    "WITH next AS (SELECT p.record_id, p.network FROM replays p"
    "   LEFT JOIN verification_turns t ON t.network = p.network"
    "   WHERE p.state = 'pending' OR (p.state = 'verifying' AND p.claimed_at < $2::bigint)"
    "   ORDER BY coalesce(t.turn, 0), p.uploaded_at, p.record_id LIMIT 1"
    "   FOR UPDATE OF p SKIP LOCKED),"
    " claimed AS (UPDATE replays p SET state = 'verifying', claim = $1::text,"
    "   claimed_at = $3::bigint FROM next WHERE p.record_id = next.record_id"
    "   RETURNING p.record_id, p.platform, p.gameplay_version, p.bytes),"
    " turn AS (INSERT INTO verification_turns(network, turn)"
    "   SELECT network, nextval('verification_turn') FROM next"
    "   ON CONFLICT (network) DO UPDATE SET turn = EXCLUDED.turn)"
    " SELECT c.record_id, r.score, r.level, c.platform, c.gameplay_version, c.bytes"
    " FROM claimed c JOIN records r ON r.id = c.record_id";

constexpr const char* bump_counter_sql =
    "INSERT INTO counters(name, total) VALUES($1, 1) ON CONFLICT(name)"
    " DO UPDATE SET total = counters.total + 1 RETURNING total";

constexpr const char* raise_version_sql =
    "UPDATE list_changes SET version = version + 1 WHERE id = 1";

// A query parameter: text, or raw bytes (names are Latin-1, not valid in a UTF-8 database).
struct Param {
    std::string value;
    bool bytes = false;
};

Param bytes(std::string value) {
    return {std::move(value), true};
}

class Result {
public:
    explicit Result(PGresult* result) : result_(result) {}
    ~Result() { PQclear(result_); }
    Result(Result&& other) noexcept : result_(std::exchange(other.result_, nullptr)) {}
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;

    PGresult* raw() const { return result_; }
    int rows() const { return PQntuples(result_); }
    // Results come in binary: BIGINT as 8 bytes big-endian, BYTEA and TEXT as their bytes.
    int64_t integer(int row, int column) const {
        if (row >= rows() || column >= PQnfields(result_) ||
            PQgetlength(result_, row, column) != sizeof(uint64_t))
            throw std::runtime_error("unexpected reply from the database");
        uint64_t big_endian = 0;
        std::memcpy(&big_endian, PQgetvalue(result_, row, column), sizeof big_endian);
        return static_cast<int64_t>(be64toh(big_endian));
    }
    std::string text(int row, int column) const {
        return {PQgetvalue(result_, row, column),
                static_cast<size_t>(PQgetlength(result_, row, column))};
    }
    // Rows changed by an INSERT, UPDATE or DELETE.
    bool changed_a_row() const { return std::strcmp(PQcmdTuples(result_), "0") != 0; }

private:
    PGresult* result_;
};

// One connection to PostgreSQL whose every wait is bounded: a database host that stops
// answering makes a call fail after the timeout instead of holding its thread for ever. The
// connection is then dropped and opened afresh, with its session settings, on the next call.
class Connection {
public:
    using Clock = std::chrono::steady_clock;

    Connection(std::string url, std::string password, std::chrono::milliseconds timeout,
               std::vector<std::string> session_settings)
        : url_(std::move(url)),
          password_(std::move(password)),
          timeout_(timeout),
          session_settings_(std::move(session_settings)) {
        connect();
    }
    ~Connection() { drop(); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Runs one statement with its parameters bound; throws with the server's message.
    Result run(const char* sql, std::initializer_list<Param> params = {}) {
        reconnect_if_lost();
        const auto deadline = Clock::now() + timeout_;
        const Bound bound(params);
        if (!PQsendQueryParams(conn_, sql, bound.count, nullptr, bound.values.data(),
                               bound.lengths.data(), bound.formats.data(), binary_results))
            abandon("cannot send a statement");
        send_all(deadline);
        Result result(next_result(deadline));
        while (PGresult* extra = next_result(deadline)) PQclear(extra);
        check(result, sql);
        return result;
    }

    // Statements sent one after another without waiting, then read back together: a whole
    // transaction costs one round trip. The statements run in one transaction of their own.
    std::vector<Result> run_pipelined(const std::vector<std::pair<const char*, std::vector<Param>>>&
                                          statements) {
        reconnect_if_lost();
        const auto deadline = Clock::now() + timeout_;
        if (!PQenterPipelineMode(conn_)) abandon("cannot start a pipeline");
        for (const auto& [sql, params] : statements) {
            const Bound bound(params);
            if (!PQsendQueryParams(conn_, sql, bound.count, nullptr, bound.values.data(),
                                   bound.lengths.data(), bound.formats.data(), binary_results))
                abandon("cannot send a statement");
        }
        if (!PQpipelineSync(conn_)) abandon("cannot send a statement");
        send_all(deadline);
        std::vector<Result> results;
        // Each statement's result is followed by a null; the sync's result ends the pipeline.
        for (size_t i = 0; i < statements.size(); ++i) {
            PGresult* result = next_result(deadline);
            if (!result) abandon("database connection lost");
            results.emplace_back(result);
            while (PGresult* extra = next_result(deadline)) PQclear(extra);
        }
        PQclear(next_result(deadline));
        PQexitPipelineMode(conn_);
        for (size_t i = 0; i < results.size(); ++i) {
            if (PQresultStatus(results[i].raw()) == PGRES_PIPELINE_ABORTED) continue;
            try {
                check(results[i], statements[i].first);
            } catch (...) {
                // The transaction stays open and failed until rolled back.
                run("ROLLBACK");
                throw;
            }
        }
        return results;
    }

    // Runs several statements without parameters (the schema).
    void run_script(const char* sql) {
        reconnect_if_lost();
        const auto deadline = Clock::now() + timeout_;
        if (!PQsendQuery(conn_, sql)) abandon("cannot create the schema");
        send_all(deadline);
        bool ok = true;
        while (PGresult* result = next_result(deadline)) {
            ok = ok && (PQresultStatus(result) == PGRES_COMMAND_OK ||
                        PQresultStatus(result) == PGRES_TUPLES_OK);
            PQclear(result);
        }
        if (!ok) fail("cannot create the schema");
    }

private:
    static constexpr int binary_results = 1;

    // Parameters in the form libpq takes them.
    struct Bound {
        template <typename Params>
        explicit Bound(const Params& params) {
            for (const Param& param : params) {
                values[count] = param.value.data();
                lengths[count] = static_cast<int>(param.value.size());
                formats[count] = param.bytes ? 1 : 0;
                ++count;
            }
        }
        std::array<const char*, 16> values{};
        std::array<int, 16> lengths{}, formats{};
        int count = 0;
    };

    // Waits until the socket is ready for `events` or the deadline passes (then gives up).
    void wait_for(short events, Clock::time_point deadline) {
        for (;;) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0) abandon("the database did not answer in time");
            pollfd ready{PQsocket(conn_), events, 0};
            const int n = poll(&ready, 1, static_cast<int>(left.count()));
            if (n > 0) return;
            if (n < 0 && errno != EINTR) abandon("cannot wait for the database");
        }
    }

    // Sends what libpq holds back (the connection is non-blocking).
    void send_all(Clock::time_point deadline) {
        for (;;) {
            const int pending = PQflush(conn_);
            if (pending == 0) return;
            if (pending < 0) abandon("database connection lost");
            wait_for(POLLIN | POLLOUT, deadline);
            if (!PQconsumeInput(conn_)) abandon("database connection lost");
        }
    }

    PGresult* next_result(Clock::time_point deadline) {
        while (PQisBusy(conn_)) {
            wait_for(POLLIN, deadline);
            if (!PQconsumeInput(conn_)) abandon("database connection lost");
        }
        return PQgetResult(conn_);
    }

    // A connection lost with the server (a restart, a network cut, a timeout) is opened again.
    void reconnect_if_lost() {
        if (conn_ && PQstatus(conn_) == CONNECTION_OK) return;
        drop();
        connect();
    }

    void check(const Result& result, const char* sql) {
        const ExecStatusType status = PQresultStatus(result.raw());
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return;
        const char* state = PQresultErrorField(result.raw(), PG_DIAG_SQLSTATE);
        const char* error = PQresultErrorMessage(result.raw());
        const std::string message = std::string(sql) + ": " + (*error ? error : PQerrorMessage(conn_));
        // 40P01: deadlock between servers; 40001: serialization failure; 23505: a unique row
        // another server stored meanwhile (one game's copies sent to two servers at once),
        // which the statement sees when run again.
        if (state && (std::strcmp(state, "40P01") == 0 || std::strcmp(state, "40001") == 0 ||
                      std::strcmp(state, "23505") == 0))
            throw RetryableStoreError(message);
        throw std::runtime_error(message);
    }

    void connect() {
        // The URL may carry every setting; these bound how long a dead or silent host can hold
        // the connection: connecting, and (over TCP) unanswered keep-alives and sends.
        const auto seconds = std::to_string(std::max<int64_t>(
            2, std::chrono::ceil<std::chrono::seconds>(timeout_).count()));
        const auto millis = std::to_string(timeout_.count());
        std::vector<const char*> keys = {"dbname", "connect_timeout", "keepalives",
                                         "keepalives_idle", "keepalives_interval",
                                         "keepalives_count", "tcp_user_timeout"};
        std::vector<const char*> values = {url_.c_str(), seconds.c_str(), "1", seconds.c_str(),
                                           "1", "3", millis.c_str()};
        // A password given apart from the URL comes last, so it wins over one in the URL.
        if (!password_.empty()) {
            keys.push_back("password");
            values.push_back(password_.c_str());
        }
        keys.push_back(nullptr);
        values.push_back(nullptr);
        conn_ = PQconnectdbParams(keys.data(), values.data(), /*expand_dbname*/ 1);
        if (PQstatus(conn_) != CONNECTION_OK) fail("cannot connect to the database");
        PQsetnonblocking(conn_, 1);
        // Session settings are lost with the connection: set them on every new one.
        for (const std::string& setting : session_settings_) run(setting.c_str());
    }

    void drop() {
        if (conn_) PQfinish(conn_);
        conn_ = nullptr;
    }

    [[noreturn]] void abandon(const std::string& what) {
        drop();
        throw std::runtime_error(what);
    }

    [[noreturn]] void fail(const std::string& what) {
        const std::string detail = conn_ ? PQerrorMessage(conn_) : "out of memory";
        drop();
        throw std::runtime_error(what + ": " + detail);
    }

    std::string url_;
    std::string password_;
    std::chrono::milliseconds timeout_;
    std::vector<std::string> session_settings_;
    PGconn* conn_ = nullptr;
};

// The server ends a statement that runs past the timeout; normal sync lets a commit return
// before its log record reaches the disk.
std::vector<std::string> session_settings(StoreRole role, Sync sync,
                                          std::chrono::milliseconds timeout) {
    std::vector<std::string> settings = {"SET statement_timeout = " +
                                         std::to_string(timeout.count())};
    if (role == StoreRole::writer && sync == Sync::normal)
        settings.push_back("SET synchronous_commit = off");
    return settings;
}

const char* kind_text(BanKind kind) {
    return kind == BanKind::name ? "name" : "address";
}

WriteResult upload_outcome(const std::string& what, int64_t stored) {
    if (what == "banned") return WriteResult::banned;
    if (what == "held") return WriteResult::replay_held;
    if (what == "copy") return WriteResult::copied_game;
    if (what == "network_full") return WriteResult::network_queue_full;
    if (what == "full") return WriteResult::queue_full;
    // Queued, unless another server stored the record a moment before (it then has its replay).
    return what == "queued" && stored > 0 ? WriteResult::stored : WriteResult::already_stored;
}

// $1 to $8 of insert_record_sql and insert_replay_sql.
std::vector<Param> record_params(const RecordWrite& w, const std::string& now) {
    return {{w.list}, bytes(w.name), {std::to_string(w.score)}, {std::to_string(w.level)}, {now},
            {w.address}, bytes(w.address), bytes(client_network(w.address))};
}

class PostgresStore final : public ScoreStore {
public:
    PostgresStore(const std::string& url, StoreRole role, Sync sync, const std::string& password,
                  std::chrono::milliseconds timeout)
        : db_(url, password, timeout, session_settings(role, sync, timeout)) {
        if (role != StoreRole::reader)
            db_.run_script((std::string("BEGIN;") + schema_lock + ";" + schema_sql + "COMMIT;")
                               .c_str());
        if (role == StoreRole::writer) identify_old_games();
    }

    std::vector<WriteOutcome> apply(const std::vector<const Write*>& writes) override {
        std::vector<std::pair<const char*, std::vector<Param>>> statements = {{"BEGIN", {}}};
        const auto now = std::to_string(std::time(nullptr));
        bool any_record = false;
        for (const Write* write : writes) {
            if (const auto* w = std::get_if<RecordWrite>(write)) {
                statements.push_back({insert_record_sql, record_params(*w, now)});
                any_record = true;
            } else if (const auto* upload = std::get_if<ReplayUpload>(write)) {
                std::vector<Param> params = record_params(upload->record, now);
                params.push_back(bytes(upload->bytes));
                params.push_back({upload->platform});
                params.push_back({std::to_string(upload->gameplay_version)});
                params.push_back(bytes(upload->game));
                params.push_back({upload->network});
                params.push_back({std::to_string(upload->quota.per_network)});
                params.push_back({std::to_string(upload->quota.total)});
                statements.push_back({insert_replay_sql, std::move(params)});
                any_record = true;
            } else {
                statements.push_back({bump_counter_sql, {{std::get<CounterHit>(*write).counter}}});
            }
        }
        // Raised last, so servers sharing the database queue on this row only for the commit.
        if (any_record) statements.push_back({raise_version_sql, {}});
        statements.push_back({"COMMIT", {}});
        const std::vector<Result> results = db_.run_pipelined(statements);

        std::vector<WriteOutcome> outcomes;
        for (size_t i = 0; i < writes.size(); ++i) {
            const Result& result = results[i + 1];
            if (std::holds_alternative<CounterHit>(*writes[i]))
                outcomes.emplace_back(result.integer(0, 0));
            else if (std::holds_alternative<ReplayUpload>(*writes[i]))
                outcomes.emplace_back(upload_outcome(result.text(0, 0), result.integer(0, 1)));
            else if (result.integer(0, 0) > 0)
                outcomes.emplace_back(WriteResult::banned);
            else
                outcomes.emplace_back(result.integer(0, 1) > 0 ? WriteResult::stored
                                                               : WriteResult::already_stored);
        }
        return outcomes;
    }

    int64_t counter_total(const std::string& counter) override {
        const Result total = db_.run("SELECT total FROM counters WHERE name = $1", {{counter}});
        return total.rows() > 0 ? total.integer(0, 0) : 0;
    }
    int64_t record_count(const std::string& list, bool verified_only) override {
        return db_
            .run("SELECT count(*) FROM records r WHERE r.list = $1 AND ($2::int = 0 OR EXISTS"
                 " (SELECT 1 FROM replays p WHERE p.record_id = r.id AND p.state = 'verified'))",
                 {{list}, {verified_only ? "1" : "0"}})
            .integer(0, 0);
    }

    std::vector<ScoreRecord> best_records(const std::string& list, int64_t limit,
                                          bool verified_only) override {
        const Result rows = db_.run(
            "SELECT r.id, r.score, r.name, r.level, r.submitted_at, r.address,"
            " (CASE WHEN p.state = 'verified' THEN 1 ELSE 0 END)::bigint FROM records r"
            " LEFT JOIN replays p ON p.record_id = r.id"
            " WHERE r.list = $1 AND ($3::int = 0 OR p.state = 'verified')"
            " ORDER BY r.score DESC, r.id LIMIT $2",
            {{list}, {std::to_string(limit)}, {verified_only ? "1" : "0"}});
        std::vector<ScoreRecord> records;
        for (int row = 0; row < rows.rows(); ++row)
            records.push_back({rows.integer(row, 0), rows.integer(row, 1), rows.text(row, 2),
                               rows.integer(row, 3), rows.integer(row, 4), rows.text(row, 5),
                               rows.integer(row, 6) != 0});
        return records;
    }

    std::optional<ReplayJob> claim_replay(const std::string& claim,
                                          int64_t stale_claims_before) override {
        const Result rows =
            db_.run(claim_replay_sql, {{claim}, {std::to_string(stale_claims_before)},
                                       {std::to_string(std::time(nullptr))}});
        if (rows.rows() == 0) return std::nullopt;
        return ReplayJob{rows.integer(0, 0), rows.integer(0, 1), rows.integer(0, 2),
                         rows.text(0, 3),    rows.integer(0, 4), rows.text(0, 5)};
    }

    bool finish_replay(int64_t record_id, const std::string& claim, ReplayState state,
                       const std::string& detail) override {
        const std::vector<Result> results = db_.run_pipelined(
            {{"BEGIN", {}},
             {"UPDATE replays SET state = $3, detail = $4, claim = '', judged_at = $5"
              " WHERE record_id = $1 AND claim = $2 AND state = 'verifying'",
              {{std::to_string(record_id)}, {claim}, {std::string(state_text(state))}, {detail},
               {std::to_string(std::time(nullptr))}}},
             {raise_version_sql, {}},
             {"COMMIT", {}}});
        return results[1].changed_a_row();
    }

    int64_t drop_rejected_replays(int64_t judged_before) override {
        const std::vector<Result> results = db_.run_pipelined(
            {{"BEGIN", {}},
             {"UPDATE replays SET bytes = '' WHERE state = 'rejected' AND length(bytes) > 0"
              " AND greatest(judged_at, uploaded_at) <= $1",
              {{std::to_string(judged_before)}}},
             // A network with nothing waiting needs no turn: without one it comes first, as it
             // would with the oldest.
             {"DELETE FROM verification_turns t WHERE NOT EXISTS (SELECT 1 FROM replays p"
              " WHERE p.network = t.network AND p.state IN ('pending', 'verifying'))",
              {}},
             {"COMMIT", {}}});
        return std::stoll(PQcmdTuples(results[1].raw()));
    }

    std::vector<ReplayInfo> replays(const std::string& list) override {
        const Result rows = db_.run(
            "SELECT r.id, r.score, r.name, r.level, r.submitted_at, r.address, p.platform,"
            " p.gameplay_version, p.state, p.detail, p.uploaded_at, length(p.bytes)::bigint"
            " FROM replays p JOIN records r ON r.id = p.record_id WHERE r.list = $1"
            " ORDER BY r.score DESC, r.id",
            {{list}});
        std::vector<ReplayInfo> result;
        for (int row = 0; row < rows.rows(); ++row) {
            const auto state = state_from_text(rows.text(row, 8));
            result.push_back({{rows.integer(row, 0), rows.integer(row, 1), rows.text(row, 2),
                               rows.integer(row, 3), rows.integer(row, 4), rows.text(row, 5),
                               state == ReplayState::verified},
                              rows.text(row, 6),
                              rows.integer(row, 7),
                              state.value_or(ReplayState::failed),
                              rows.text(row, 9),
                              rows.integer(row, 10),
                              rows.integer(row, 11)});
        }
        return result;
    }

    bool requeue_replay(const std::string& list, int64_t record_id) override {
        const std::vector<Result> results = db_.run_pipelined(
            {{"BEGIN", {}},
             {"UPDATE replays p SET state = 'pending', detail = '', claim = '' WHERE record_id ="
              " (SELECT id FROM records WHERE list = $1 AND id = $2) AND length(p.bytes) > 0"
              " AND NOT EXISTS (SELECT 1 FROM replays o WHERE o.list = p.list"
              " AND o.game = p.game AND o.game <> '' AND o.record_id <> p.record_id"
              " AND o.state <> 'rejected')",
              {{list}, {std::to_string(record_id)}}},
             {raise_version_sql, {}},
             {"COMMIT", {}}});
        return results[1].changed_a_row();
    }

    int64_t data_version() override {
        return db_.run("SELECT version FROM list_changes WHERE id = 1").integer(0, 0);
    }

    std::optional<std::string> verified_replay(const std::string& list,
                                               int64_t record_id) override {
        const Result rows = db_.run(
            "SELECT p.bytes FROM replays p JOIN records r ON r.id = p.record_id"
            " WHERE r.list = $1 AND r.id = $2::bigint AND p.state = 'verified'",
            {{list}, {std::to_string(record_id)}});
        if (rows.rows() == 0) return std::nullopt;
        return rows.text(0, 0);
    }

    bool remove_record(const std::string& list, int64_t id) override {
        const std::vector<Result> results = db_.run_pipelined(
            {{"BEGIN", {}},
             {"DELETE FROM records WHERE list = $1 AND id = $2", {{list}, {std::to_string(id)}}},
             {raise_version_sql, {}},
             {"COMMIT", {}}});
        return results[1].changed_a_row();
    }

    bool add_ban(const Ban& ban) override {
        return db_
            .run("INSERT INTO bans(list, kind, value) VALUES($1, $2, $3) ON CONFLICT DO NOTHING",
                 {{ban.list}, {kind_text(ban.kind)}, bytes(ban.value)})
            .changed_a_row();
    }
    bool lift_ban(const Ban& ban) override {
        return db_
            .run("DELETE FROM bans WHERE list = $1 AND kind = $2 AND value = $3",
                 {{ban.list}, {kind_text(ban.kind)}, bytes(ban.value)})
            .changed_a_row();
    }

    std::vector<Ban> bans(const std::string& list) override {
        const Result rows = db_.run(
            "SELECT kind, value FROM bans WHERE list = $1 ORDER BY kind DESC, value", {{list}});
        std::vector<Ban> result;
        for (int row = 0; row < rows.rows(); ++row)
            result.push_back({list, rows.text(row, 0) == "name" ? BanKind::name : BanKind::address,
                              rows.text(row, 1)});
        return result;
    }

private:
    // Names the games of replays stored before games were told apart, so that later copies of
    // them are known too, one server at a time. Where one game was sent for several records,
    // the first keeps it; the others stay as they were judged.
    void identify_old_games() {
        const Result unnamed = db_.run(
            "SELECT record_id FROM replays WHERE game = '' AND length(bytes) > 0"
            " AND state <> 'rejected' ORDER BY record_id");
        if (unnamed.rows() == 0) return;
        db_.run("BEGIN");
        try {
            db_.run(schema_lock);
            for (int row = 0; row < unnamed.rows(); ++row) {
                const std::string id = std::to_string(unnamed.integer(row, 0));
                const Result stored =
                    db_.run("SELECT bytes FROM replays WHERE record_id = $1 AND game = ''", {{id}});
                if (stored.rows() == 0) continue;
                const auto game = read_uploaded_replay(stored.text(0, 0));
                if (const auto* known = std::get_if<UploadedGame>(&game))
                    db_.run("UPDATE replays p SET game = $2 WHERE record_id = $1 AND NOT EXISTS"
                            " (SELECT 1 FROM replays o WHERE o.list = p.list AND o.game = $2"
                            " AND o.state <> 'rejected')",
                            {{id}, bytes(known->identity)});
            }
            db_.run("COMMIT");
        } catch (...) {
            try {
                db_.run("ROLLBACK");
            } catch (...) {
                // The connection is gone, and the transaction with it.
            }
            throw;
        }
    }

    Connection db_;
};

}  // namespace

std::unique_ptr<ScoreStore> open_postgres_store(const std::string& url, StoreRole role, Sync sync,
                                                const std::string& password,
                                                std::chrono::milliseconds timeout) {
    return std::make_unique<PostgresStore>(url, role, sync, password, timeout);
}

}  // namespace scored
