/*
 * Keeps scores, counters, bans and uploaded replays in one SQLite database, and runs the queue in
 * which replays wait to be verified. Opening goes by role: the writer takes a lock, sets up the
 * WAL and the schema, identifies old replays and starts the checkpointer, while a reader gets a
 * read-only connection. Writes arrive in batches that share one transaction, and an upload may
 * leave a pending replay row. A verifier claims such a row and settles it under the same claim,
 * after which its state decides what the verified-only queries return. The prepared statements are
 * shared members, so the methods reset them before use.
 */
#include "sqlite_store.h"

#include <ctime>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <vector>

#include "client_address.h"
#include "replay_upload.h"
#include "sqlite_handle.h"
#include "wal_checkpointer.h"

namespace scored {
namespace {

// Adds the column only when the table lacks it, so it can run at every open. Identifiers cannot be
// bound as parameters in ALTER TABLE, so the names are pasted into the SQL and must be constants
// from this code. SQLite accepts a new NOT NULL column only with a non-null default, so a
// definition needs one.
void add_missing_column(Database& db, const char* table, const char* column,
                        const std::string& definition) {
    Statement has(db, "SELECT 1 FROM pragma_table_info(?1) WHERE name = ?2");
    has.bind_text(1, table).bind_text(2, column);
    if (!has.step())
        db.execute(("ALTER TABLE " + std::string(table) + " ADD COLUMN " + column + ' ' + definition)
                       .c_str());
}

// Creates the schema if needed; an older file gains the columns added since, its records and
// replays kept.
void prepare_schema(Database& db) {
    // IF NOT EXISTS leaves an existing table exactly as it is, so a column added to this text
    // alone would not reach older files. Such a column also needs an add_missing_column call
    // below.
    db.execute(
        "CREATE TABLE IF NOT EXISTS records("
        "  id INTEGER PRIMARY KEY,"
        "  list TEXT NOT NULL,"
        "  name BLOB NOT NULL,"
        "  score INTEGER NOT NULL,"
        "  level INTEGER NOT NULL,"
        "  submitted_at INTEGER NOT NULL,"
        "  address TEXT NOT NULL DEFAULT '',"
        "  UNIQUE(list, name, score, level));"
        "CREATE INDEX IF NOT EXISTS records_by_rank ON records(list, score DESC, id);"
        "CREATE TABLE IF NOT EXISTS counters("
        "  name TEXT PRIMARY KEY,"
        "  total INTEGER NOT NULL) WITHOUT ROWID;"
        "CREATE TABLE IF NOT EXISTS bans("
        "  list TEXT NOT NULL,"
        "  kind TEXT NOT NULL,"
        "  value BLOB NOT NULL,"
        "  PRIMARY KEY(list, kind, value)) WITHOUT ROWID;"
        // A record's replay and its verification. claim names the worker holding it; game is
        // the game's identity, network the sender's client network.
        "CREATE TABLE IF NOT EXISTS replays("
        "  record_id INTEGER PRIMARY KEY,"
        "  bytes BLOB NOT NULL,"
        "  platform TEXT NOT NULL,"
        "  gameplay_version INTEGER NOT NULL,"
        "  state TEXT NOT NULL,"
        "  detail TEXT NOT NULL DEFAULT '',"
        "  uploaded_at INTEGER NOT NULL,"
        "  claim TEXT NOT NULL DEFAULT '',"
        "  claimed_at INTEGER NOT NULL DEFAULT 0);"
        "CREATE INDEX IF NOT EXISTS replays_by_state ON replays(state, uploaded_at);"
        // When each client network's replay was last taken for verification: the queue's turns.
        "CREATE TABLE IF NOT EXISTS verification_turns("
        "  network TEXT PRIMARY KEY,"
        "  turn INTEGER NOT NULL) WITHOUT ROWID;");
    add_missing_column(db, "records", "address", "TEXT NOT NULL DEFAULT ''");
    add_missing_column(db, "replays", "list", "TEXT NOT NULL DEFAULT ''");
    add_missing_column(db, "replays", "game", "BLOB NOT NULL DEFAULT x''");
    add_missing_column(db, "replays", "network", "TEXT NOT NULL DEFAULT ''");
    add_missing_column(db, "replays", "judged_at", "INTEGER NOT NULL DEFAULT 0");
    // This has to follow the added columns, since the unique index is built on list and game. The
    // lists are filled in first because the index tells games apart per list. A replay whose
    // record is gone keeps its empty list.
    db.execute(
        "UPDATE replays SET list = (SELECT list FROM records WHERE id = record_id)"
        "  WHERE list = '' AND record_id IN (SELECT id FROM records);"
        // One game per list: held by the record that sent it first, unless that one's replay
        // was rejected. Replays stored before games were told apart have no identity.
        "CREATE UNIQUE INDEX IF NOT EXISTS replays_one_game ON replays(list, game)"
        "  WHERE game <> x'' AND state <> 'rejected';"
        "CREATE INDEX IF NOT EXISTS replays_by_network ON replays(state, network);");
}

// For holder 7 the text is "a copy of the game of record 7". It is stored as the detail of the
// rejected copy and comes back through replays().
std::string copy_detail(int64_t holder) {
    return "a copy of the game of record " + std::to_string(holder);
}

// These words are stored in the bans table and also spelled out in the ban query and in bans().
// Changing one here alone would leave existing bans unmatched.
const char* kind_text(BanKind kind) {
    return kind == BanKind::name ? "name" : "address";
}

// Only a writer may create the file.
Database::Mode mode_of(StoreRole role) {
    switch (role) {
        case StoreRole::writer: return Database::Mode::create;
        case StoreRole::operator_tool:
        case StoreRole::verifier: return Database::Mode::read_write;
        case StoreRole::reader: break;
    }
    // A reader ends up here, and so would a role without a case of its own: the mode with the
    // fewest rights is the fallback.
    return Database::Mode::read_only;
}

Database& prepared(Database& db, StoreRole role, Sync sync) {
    if (role == StoreRole::writer) {
        // WAL lets readers run beside the writer, and group commit keeps the number of syncs
        // low even with a sync at every commit. Checkpoints are the WalCheckpointer's.
        db.execute(sync == Sync::full ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL");
        // WAL mode is stored in the database file, but the autocheckpoint setting belongs to this
        // connection alone. With it at 0, commits here do not trigger checkpoints, so the log
        // keeps growing unless the checkpointer runs.
        db.execute("PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0");
    }
    // A reader cannot create or alter tables, so it relies on a schema that another role has
    // already prepared.
    if (role != StoreRole::reader) prepare_schema(db);
    return db;
}

class SqliteStore final : public ScoreStore {
public:
    // Members are built in the order of their declaration, not of this list. The lock comes before
    // the connection, and prepared() runs inside the initializer of begin_, the first statement,
    // so the schema exists before the statements that name its tables are built.
    SqliteStore(const std::string& path, StoreRole role, Sync sync,
                std::chrono::milliseconds timeout)
        : writer_lock_(role == StoreRole::writer ? std::make_unique<WriterLock>(path) : nullptr),
          db_(path, mode_of(role), timeout),
          begin_(prepared(db_, role, sync), "BEGIN IMMEDIATE"),
          commit_(db_, "COMMIT"),
          rollback_(db_, "ROLLBACK"),
          // An address ban names the client's network, or, made before bans went by network,
          // its exact address.
          banned_(db_,
                  "SELECT 1 FROM bans WHERE list = ?1 AND ((kind = 'name' AND value = ?2) OR"
                  " (kind = 'address' AND value IN (?3, ?4)))"),
          insert_(db_,
                  "INSERT OR IGNORE INTO records(list, name, score, level, submitted_at, address)"
                  " VALUES(?1, ?2, ?3, ?4, ?5, ?6)"),
          bump_(db_,
                "INSERT INTO counters(name, total) VALUES(?1, 1)"
                " ON CONFLICT(name) DO UPDATE SET total = total + 1 RETURNING total"),
          total_(db_, "SELECT total FROM counters WHERE name = ?1"),
          count_(db_,
                 "SELECT count(*) FROM records r WHERE r.list = ?1 AND (?2 = 0 OR EXISTS"
                 " (SELECT 1 FROM replays p WHERE p.record_id = r.id AND p.state = 'verified'))"),
          best_(db_,
                "SELECT r.id, r.score, r.name, r.level, r.submitted_at, r.address,"
                " coalesce(p.state = 'verified', 0) FROM records r"
                " LEFT JOIN replays p ON p.record_id = r.id"
                " WHERE r.list = ?1 AND (?3 = 0 OR p.state = 'verified')"
                " ORDER BY r.score DESC, r.id LIMIT ?2"),
          record_id_(db_,
                     "SELECT id FROM records WHERE list = ?1 AND name = ?2 AND score = ?3"
                     " AND level = ?4"),
          replay_of_(db_,
                     "SELECT state, bytes = ?2, network FROM replays WHERE record_id = ?1"),
          game_holder_(db_,
                       "SELECT record_id FROM replays WHERE list = ?1 AND game = ?2"
                       " AND record_id <> ?3 AND state <> 'rejected'"),
          waiting_(db_,
                   "SELECT count(*) FILTER (WHERE network = ?1), count(*) FROM replays"
                   " WHERE state IN ('pending', 'verifying') AND record_id <> ?2"),
          put_replay_(db_,
                      "INSERT INTO replays(record_id, list, game, network, bytes, platform,"
                      " gameplay_version, state, detail, uploaded_at, judged_at)"
                      " VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)"
                      " ON CONFLICT(record_id) DO UPDATE SET list = excluded.list,"
                      " game = excluded.game, network = excluded.network, bytes = excluded.bytes,"
                      " platform = excluded.platform, gameplay_version = excluded.gameplay_version,"
                      " state = excluded.state, detail = excluded.detail,"
                      " uploaded_at = excluded.uploaded_at, claim = '', claimed_at = 0,"
                      " judged_at = excluded.judged_at"),
          version_(db_, "PRAGMA data_version") {
        if (role == StoreRole::writer) {
            // Old games are named before the store is handed out, so the first upload is already
            // compared with them.
            identify_old_games();
            checkpointer_ = std::make_unique<WalCheckpointer>(path);
        }
    }

    // The whole batch commits or fails together. A refusal such as a ban or a full queue is an
    // ordinary outcome and leaves the other writes in place, while an exception rolls back all of
    // them and no outcomes are returned. Outcomes stand in the order of the writes, and a later
    // write sees the effect of earlier ones: of two equal records in a batch, the second is
    // already stored.
    std::vector<WriteOutcome> apply(const std::vector<const Write*>& writes) override {
        return in_transaction([&] {
            std::vector<WriteOutcome> outcomes;
            outcomes.reserve(writes.size());
            for (const Write* write : writes) {
                if (const auto* record = std::get_if<RecordWrite>(write))
                    outcomes.emplace_back(insert_record(*record));
                else if (const auto* upload = std::get_if<ReplayUpload>(write))
                    outcomes.emplace_back(insert_replay(*upload));
                else
                    outcomes.emplace_back(bump_counter(std::get<CounterHit>(*write).counter));
            }
            return outcomes;
        });
    }

    // A counter that was never hit has no row and reads as 0.
    int64_t counter_total(const std::string& counter) override {
        return single_int(total_.reset().bind_text(1, counter));
    }
    int64_t record_count(const std::string& list, bool verified_only) override {
        return single_int(count_.reset().bind_text(1, list).bind(2, verified_only ? 1 : 0));
    }

    // Equal scores rank by id, lowest first: records 4 and 9 with 500 points each come back as 4,
    // then 9. The verified flag is computed in the query, where coalesce turns the missing replay
    // of a record into 0. The column numbers follow the SELECT list of best_, so the two must
    // change together.
    std::vector<ScoreRecord> best_records(const std::string& list, int64_t limit,
                                          bool verified_only) override {
        std::vector<ScoreRecord> records;
        best_.reset().bind_text(1, list).bind(2, limit).bind(3, verified_only ? 1 : 0);
        while (best_.step())
            records.push_back({best_.column_int(0), best_.column_int(1), best_.column_bytes(2),
                               best_.column_int(3), best_.column_int(4), best_.column_bytes(5),
                               best_.column_int(6) != 0});
        return records;
    }

    // Per connection: changes whenever another connection commits, which is every change
    // this connection (a reader) can see.
    int64_t data_version() override { return single_int(version_.reset()); }

    // The join checks the list as well as the id, so asking for a record under another list gives
    // nothing, just as an unverified replay does.
    std::optional<std::string> verified_replay(const std::string& list,
                                               int64_t record_id) override {
        Statement query = db_.prepare(
            "SELECT p.bytes FROM replays p JOIN records r ON r.id = p.record_id"
            " WHERE r.list = ?1 AND r.id = ?2 AND p.state = 'verified'");
        query.bind_text(1, list).bind(2, record_id);
        if (!query.step()) return std::nullopt;
        return query.column_bytes(0);
    }

    // Record and replay go in one transaction, so neither is left without the other. This matters
    // because SQLite may give out a freed id again: if 12 was the highest id and is deleted, the
    // next record can become 12 and would inherit a replay left behind.
    bool remove_record(const std::string& list, int64_t id) override {
        return in_transaction([&] {
            db_.prepare("DELETE FROM records WHERE list = ?1 AND id = ?2")
                .bind_text(1, list)
                .bind(2, id)
                .step();
            // Read before the next DELETE, which replaces the change count. An id from another
            // list gives 0 here, and its replay stays.
            const bool removed = db_.changes() == 1;
            if (removed) db_.prepare("DELETE FROM replays WHERE record_id = ?1").bind(1, id).step();
            return removed;
        });
    }

    // Takes one waiting replay for a worker. The transaction holds the write lock from its start,
    // so two verifiers cannot select the same row. Claims older than the cutoff are up for taking
    // again: with a cutoff of 1000, one made at 990 is taken over and one made at 1000 is left
    // alone.
    std::optional<ReplayJob> claim_replay(const std::string& claim,
                                          int64_t stale_claims_before) override {
        return in_transaction([&]() -> std::optional<ReplayJob> {
            // Networks take turns, so one that sends many replays cannot starve the rest. The
            // smallest turn goes first, and a network without a turn counts as 0. With A at 3 and
            // B at 5, a replay of A is taken and A moves to 6, so B is next. Within a network the
            // oldest upload goes first.
            Statement next = db_.prepare(
                "SELECT p.record_id, r.score, r.level, p.platform, p.gameplay_version, p.bytes,"
                " p.network FROM replays p JOIN records r ON r.id = p.record_id"
                " LEFT JOIN verification_turns t ON t.network = p.network"
                " WHERE p.state = 'pending' OR (p.state = 'verifying' AND p.claimed_at < ?1)"
                " ORDER BY coalesce(t.turn, 0), p.uploaded_at, p.record_id LIMIT 1");
            next.bind(1, stale_claims_before);
            if (!next.step()) return std::nullopt;
            ReplayJob job{next.column_int(0), next.column_int(1), next.column_int(2),
                          next.column_bytes(3), next.column_int(4), next.column_bytes(5)};
            const std::string network = next.column_bytes(6);
            db_.prepare(
                   "UPDATE replays SET state = 'verifying', claim = ?2, claimed_at = ?3"
                   " WHERE record_id = ?1")
                .bind(1, job.record_id)
                .bind_text(2, claim)
                .bind(3, static_cast<int64_t>(std::time(nullptr)))
                .step();
            // The network's turn goes to the back of the line.
            db_.prepare(
                   "INSERT INTO verification_turns(network, turn) VALUES(?1,"
                   " (SELECT coalesce(max(turn), 0) + 1 FROM verification_turns))"
                   " ON CONFLICT(network) DO UPDATE SET turn = excluded.turn")
                .bind_text(1, network)
                .step();
            return job;
        });
    }

    // The update applies only while the row is still being verified under this claim. If the claim
    // went stale and another worker took the replay, or the replay was requeued or replaced, no
    // row matches and the late verdict is dropped with a false result. A single statement commits
    // on its own, so no transaction is opened.
    bool finish_replay(int64_t record_id, const std::string& claim, ReplayState state,
                       const std::string& detail) override {
        db_.prepare(
               "UPDATE replays SET state = ?3, detail = ?4, claim = '', judged_at = ?5"
               " WHERE record_id = ?1 AND claim = ?2 AND state = 'verifying'")
            .bind(1, record_id)
            .bind_text(2, claim)
            .bind_text(3, state_text(state))
            .bind_text(4, detail)
            .bind(5, static_cast<int64_t>(std::time(nullptr)))
            .step();
        return db_.changes() == 1;
    }

    // Empties the bytes of rejected replays but keeps their rows, so state and detail can still be
    // listed. The later of the two times counts, because judged_at is 0 in rows judged before that
    // column existed: with judged_at 0 and uploaded_at 700, the row is dropped once the cutoff
    // reaches 700. Rows already emptied are not counted again.
    int64_t drop_rejected_replays(int64_t judged_before) override {
        return in_transaction([&] {
            db_.prepare(
                   "UPDATE replays SET bytes = x'' WHERE state = 'rejected' AND length(bytes) > 0"
                   " AND max(judged_at, uploaded_at) <= ?1")
                .bind(1, judged_before)
                .step();
            // Taken before the cleanup below, whose DELETE would overwrite the count.
            const int64_t dropped = db_.changes();
            // A network with nothing waiting needs no turn: without one it comes first, as it
            // would with the oldest.
            db_.execute(
                "DELETE FROM verification_turns WHERE network NOT IN"
                " (SELECT network FROM replays WHERE state IN ('pending', 'verifying'))");
            return dropped;
        });
    }

    std::vector<ReplayInfo> replays(const std::string& list) override {
        Statement query = db_.prepare(
            "SELECT r.id, r.score, r.name, r.level, r.submitted_at, r.address, p.platform,"
            " p.gameplay_version, p.state, p.detail, p.uploaded_at, length(p.bytes)"
            " FROM replays p JOIN records r ON r.id = p.record_id WHERE r.list = ?1"
            " ORDER BY r.score DESC, r.id");
        query.bind_text(1, list);
        std::vector<ReplayInfo> result;
        while (query.step()) {
            // A state text that is not recognised gives an empty optional. It then compares
            // unequal to verified and is reported as failed, so an unknown state cannot pass as a
            // verified one.
            const auto state = state_from_text(query.column_bytes(8));
            result.push_back({{query.column_int(0), query.column_int(1), query.column_bytes(2),
                               query.column_int(3), query.column_int(4), query.column_bytes(5),
                               state == ReplayState::verified},
                              query.column_bytes(6),
                              query.column_int(7),
                              state.value_or(ReplayState::failed),
                              query.column_bytes(9),
                              query.column_int(10),
                              query.column_int(11)});
        }
        return result;
    }

    // Puts a replay back in the queue whatever its state, provided its bytes are still there. It
    // is refused while another replay in the list that is not rejected holds the same game:
    // without that condition, reviving a rejected copy would break the unique index and throw
    // instead of returning false.
    bool requeue_replay(const std::string& list, int64_t record_id) override {
        db_.prepare(
               "UPDATE replays SET state = 'pending', detail = '', claim = ''"
               " WHERE record_id = (SELECT id FROM records WHERE list = ?1 AND id = ?2)"
               " AND length(bytes) > 0 AND NOT EXISTS (SELECT 1 FROM replays o"
               "  WHERE o.list = replays.list AND o.game = replays.game AND o.game <> x''"
               "  AND o.record_id <> replays.record_id AND o.state <> 'rejected')")
            .bind_text(1, list)
            .bind(2, record_id)
            .step();
        return db_.changes() == 1;
    }

    // Returns false when the ban already exists. Records stored earlier are not touched, as bans
    // are checked only when something is written.
    bool add_ban(const Ban& ban) override {
        return change_ban("INSERT OR IGNORE INTO bans(list, kind, value) VALUES(?1, ?2, ?3)", ban);
    }
    bool lift_ban(const Ban& ban) override {
        return change_ban("DELETE FROM bans WHERE list = ?1 AND kind = ?2 AND value = ?3", ban);
    }

    std::vector<Ban> bans(const std::string& list) override {
        // Descending order of kind puts 'name' before 'address'.
        Statement query = db_.prepare(
            "SELECT kind, value FROM bans WHERE list = ?1 ORDER BY kind DESC, value");
        query.bind_text(1, list);
        std::vector<Ban> result;
        while (query.step())
            result.push_back({list, query.column_bytes(0) == "name" ? BanKind::name
                                                                     : BanKind::address,
                              query.column_bytes(1)});
        return result;
    }

private:
    // Ban values are stored as blobs, and SQLite never treats a blob and a text as equal, so the
    // name and both address forms must be bound as blobs to match.
    bool is_banned(const RecordWrite& w) {
        banned_.reset()
            .bind_text(1, w.list)
            .bind_blob(2, w.name)
            .bind_blob(3, w.address)
            .bind_blob(4, client_network(w.address));
        const bool banned = banned_.step();
        // A match leaves the statement standing on a row. Without the reset its read would stay
        // open past the commit and could hold back checkpoints.
        banned_.reset();
        return banned;
    }

    WriteResult insert_record(const RecordWrite& w) {
        if (is_banned(w)) return WriteResult::banned;
        insert_.reset()
            .bind_text(1, w.list)
            .bind_blob(2, w.name)
            .bind(3, w.score)
            .bind(4, w.level)
            .bind(5, static_cast<int64_t>(std::time(nullptr)))
            .bind_text(6, w.address)
            .step();
        // A record with the same list, name, score and level is ignored by the INSERT, which then
        // reports 0 changes. The first one keeps its time and address.
        return db_.changes() == 1 ? WriteResult::stored : WriteResult::already_stored;
    }

    std::optional<int64_t> record_id(const RecordWrite& w) {
        record_id_.reset().bind_text(1, w.list).bind_blob(2, w.name).bind(3, w.score).bind(4, w.level);
        const std::optional<int64_t> id =
            record_id_.step() ? std::optional(record_id_.column_int(0)) : std::nullopt;
        record_id_.reset();
        return id;
    }

    // Whether a record's replay stands against this upload: the same bytes, a verified one, or
    // one still waiting that another network sent.
    std::optional<WriteResult> replay_standing(int64_t id, const ReplayUpload& upload) {
        replay_of_.reset().bind(1, id).bind_blob(2, upload.bytes);
        std::optional<WriteResult> standing;
        if (replay_of_.step()) {
            const std::string state = replay_of_.column_bytes(0);
            // Equal bytes are tested before the sender, so another network that repeats a waiting
            // replay hears that it is already stored, not that the place is held. Different bytes
            // from the same network pass and replace its waiting replay. Once a rejected replay
            // has been emptied, its original bytes no longer match and can be sent again.
            if (state == "verified" || replay_of_.column_int(1) != 0)
                standing = WriteResult::already_stored;
            else if ((state == "pending" || state == "verifying") &&
                     replay_of_.column_bytes(2) != upload.network)
                standing = WriteResult::replay_held;
        }
        replay_of_.reset();
        return standing;
    }

    // The record (other than `id`) whose replay holds the game, if any.
    std::optional<int64_t> game_holder(const ReplayUpload& upload, int64_t id) {
        game_holder_.reset().bind_text(1, upload.record.list).bind_blob(2, upload.game).bind(3, id);
        const std::optional<int64_t> holder =
            game_holder_.step() ? std::optional(game_holder_.column_int(0)) : std::nullopt;
        game_holder_.reset();
        return holder;
    }

    // The queue's room for one more replay of the upload's network (`id`'s own is replaced).
    std::optional<WriteResult> over_quota(const ReplayUpload& upload, int64_t id) {
        // Leaving out the record's own replay lets a network with a full queue still replace one
        // that is waiting.
        waiting_.reset().bind_text(1, upload.network).bind(2, id);
        waiting_.step();
        const int64_t of_network = waiting_.column_int(0), total = waiting_.column_int(1);
        waiting_.reset();
        // The counts do not include the new replay, so reaching the limit is enough to refuse.
        // With a limit of 3 per network, two waiting replays leave room for this one and three do
        // not.
        if (of_network >= upload.quota.per_network) return WriteResult::network_queue_full;
        if (total >= upload.quota.total) return WriteResult::queue_full;
        return std::nullopt;
    }

    // The record as a write of it would go, unless the upload is refused; then its replay waits
    // for verification, or, when its game is another record's, is kept as a rejected copy.
    WriteResult insert_replay(const ReplayUpload& upload) {
        const RecordWrite& w = upload.record;
        // Every refusal comes before the first write, so a refused upload leaves no new record
        // behind. The lookups stay valid up to the writes because apply() runs them all in one
        // transaction that holds the write lock.
        if (is_banned(w)) return WriteResult::banned;
        std::optional<int64_t> id = record_id(w);
        if (id)
            if (const auto standing = replay_standing(*id, upload)) return *standing;
        // SQLite numbers records from 1, so 0 stands for a record that does not exist yet and
        // excludes nothing in the lookups.
        const std::optional<int64_t> holder = game_holder(upload, id.value_or(0));
        // A copy skips the quota, since it is stored as rejected and never waits in the queue.
        if (!holder)
            if (const auto refusal = over_quota(upload, id.value_or(0))) return *refusal;
        if (!id) {
            // The result can be ignored: the ban check has passed and no equal record was found,
            // so this stores a new one whose id the next line reads back.
            insert_record(w);
            id = record_id(w);
        }
        const auto now = static_cast<int64_t>(std::time(nullptr));
        // Writes the one replay row of the record, replacing an earlier one along with its claim,
        // so a worker still busy with the old replay can no longer settle it. A copy is stored
        // without its bytes and counts as judged now. The rejected state also keeps it out of the
        // unique index, where it would collide with the holder.
        put_replay_.reset()
            .bind(1, *id)
            .bind_text(2, w.list)
            .bind_blob(3, upload.game)
            .bind_text(4, upload.network)
            .bind_blob(5, holder ? std::string() : upload.bytes)
            .bind_text(6, upload.platform)
            .bind(7, upload.gameplay_version)
            .bind_text(8, holder ? "rejected" : "pending")
            .bind_text(9, holder ? copy_detail(*holder) : std::string())
            .bind(10, now)
            .bind(11, holder ? now : 0)
            .step();
        return holder ? WriteResult::copied_game : WriteResult::stored;
    }

    // Names the games of replays stored before games were told apart, so that later copies of
    // them are known too. Where one game was sent for several records, the first keeps it; the
    // others stay as they were judged.
    void identify_old_games() {
        // The ids are collected first, so the scan has ended before the updates change the column
        // it filters on. The bytes are then loaded one replay at a time rather than all at once.
        std::vector<int64_t> ids;
        Statement unnamed = db_.prepare(
            "SELECT record_id FROM replays WHERE game = x'' AND length(bytes) > 0"
            " AND state <> 'rejected' ORDER BY record_id");
        while (unnamed.step()) ids.push_back(unnamed.column_int(0));
        if (ids.empty()) return;
        Statement bytes = db_.prepare("SELECT bytes FROM replays WHERE record_id = ?1");
        // Ids run upwards, so the lowest one gets the game. If 4 and 9 hold the same game in one
        // list, 4 is named and the update for 9 matches nothing. Without the NOT EXISTS, naming 9
        // would violate the unique index and undo the whole pass.
        Statement name = db_.prepare(
            "UPDATE replays SET game = ?2 WHERE record_id = ?1 AND NOT EXISTS (SELECT 1 FROM"
            " replays o WHERE o.list = replays.list AND o.game = ?2 AND o.state <> 'rejected')");
        in_transaction([&] {
            for (const int64_t id : ids) {
                const auto game = read_uploaded_replay(
                    bytes.reset().bind(1, id).step() ? bytes.column_bytes(0) : std::string());
                bytes.reset();
                // A replay that cannot be read as a game keeps its empty identity and is tried
                // again the next time a writer opens the store.
                if (const auto* known = std::get_if<UploadedGame>(&game))
                    name.reset().bind(1, id).bind_blob(2, known->identity).step();
            }
            // in_transaction keeps the result of its work in a variable, so the work must return a
            // value.
            return 0;
        });
    }

    // Runs `work` in a transaction of its own (the operator's and the verifier's connections).
    template <typename Work>
    std::invoke_result_t<Work&> in_transaction(Work work) {
        // BEGIN IMMEDIATE takes the write lock at once, so what the work reads cannot be changed
        // by another connection before it writes. It stands outside the try because a failed BEGIN
        // leaves nothing to roll back. SQLite does not nest BEGIN, so work must not call another
        // method that uses in_transaction.
        begin_.reset().step();
        try {
            auto result = work();
            // The result is handed over only after the commit. If the commit throws, the caller
            // gets the exception, not an outcome that was never stored.
            commit_.reset().step();
            return result;
        } catch (...) {
            try {
                rollback_.reset().step();
            } catch (...) {
                // The failed statement may already have ended the transaction.
            }
            throw;
        }
    }

    int64_t bump_counter(const std::string& counter) {
        bump_.reset().bind_text(1, counter);
        bump_.step();
        // The RETURNING row is there only until the next step, so the total is read first. A new
        // counter gives 1, the next hit 2.
        const int64_t total = bump_.column_int(0);
        bump_.step();  // finish the statement so the transaction can commit
        return total;
    }

    // The first column of the first row, 0 when there is no row.
    static int64_t single_int(Statement& query) {
        // The value is read before the reset, which discards the row and ends the read, so that
        // the next call sees newer commits.
        const int64_t value = query.step() ? query.column_int(0) : 0;
        query.reset();
        return value;
    }

    // Both ban statements number their parameters alike: list, kind, value. The result tells
    // whether a row was really added or removed.
    bool change_ban(const char* sql, const Ban& ban) {
        db_.prepare(sql).bind_text(1, ban.list).bind_text(2, kind_text(ban.kind)).bind_blob(
            3, ban.value).step();
        return db_.changes() == 1;
    }

    // Declared first and so destroyed last: the lock is held until the connection is closed.
    std::unique_ptr<WriterLock> writer_lock_;  // taken before the file is opened
    Database db_;
    // Declared after db_ so that they are destroyed before the connection they belong to. begin_
    // must stay the first of them, because its initializer prepares the schema.
    Statement begin_, commit_, rollback_, banned_, insert_, bump_, total_, count_, best_,
        record_id_, replay_of_, game_holder_, waiting_, put_replay_, version_;
    // Only the writer has one. Being last, it is destroyed before the statements, the connection
    // and the lock.
    std::unique_ptr<WalCheckpointer> checkpointer_;
};

}  // namespace

// All roles get the same class, and the role decides only how the file is opened and prepared.
// Errors while opening leave as exceptions from the constructor, so a store that is returned is
// ready for use.
std::unique_ptr<ScoreStore> open_sqlite_store(const std::string& path, StoreRole role, Sync sync,
                                              std::chrono::milliseconds timeout) {
    return std::make_unique<SqliteStore>(path, role, sync, timeout);
}

}  // namespace scored
