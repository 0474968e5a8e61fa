#pragma once
// The score database behind one interface: records of named lists, named counters and the
// operator's bans. Two stores implement it: SQLite (a file, the embedded default) and PostgreSQL
// (shared by any number of servers). Names are kept as the exact bytes the client sent.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace scored {

struct ScoreRecord {
    int64_t id = 0;
    int64_t score = 0;
    std::string name;
    int64_t level = 0;
    int64_t submitted_at = 0;  // Unix seconds
    std::string address;       // the client that sent it ("" for records older than this column)
    bool verified = false;     // its replay was played again and reached this score and level
};

struct RecordWrite {
    std::string list;
    std::string name;
    int64_t score = 0;
    int64_t level = 0;
    std::string address;
};

// A ban keeps a name, or every write from a client address, off one list.
enum class BanKind { name, address };
struct Ban {
    std::string list;
    BanKind kind = BanKind::name;
    std::string value;  // the name's bytes, or the address as the request log shows it
};

struct CounterHit {
    std::string counter;
};

// Replays waiting for verification (pending or being verified) that a new upload may join.
struct ReplayQuota {
    int64_t per_network = 20;
    int64_t total = 2000;
};

// A game's replay sent with its record: the record is stored as a RecordWrite would be, and the
// replay waits for verification. A record's replay holds while it is pending or verified: only
// the network that sent it may replace a pending one. A game belongs to the first record of the
// list that sent it: a copy under another record stores that record with its replay rejected
// as a copy (without its bytes).
struct ReplayUpload {
    RecordWrite record;
    std::string bytes;
    std::string platform;  // the build that recorded it, as the client names it
    int64_t gameplay_version = 0;
    std::string game;     // the game's identity (replay_upload.h)
    std::string network;  // the sender's client network, for the quota and the queue's turns
    ReplayQuota quota;
};

using Write = std::variant<RecordWrite, CounterHit, ReplayUpload>;

// Where a replay's verification stands. rejected: the replay does not reach its record (a
// checkpoint that diverged, another final score, a malformed file, a limit passed); failed: the
// verifier could not run, so nothing is known yet.
enum class ReplayState { pending, verifying, verified, rejected, unverifiable, failed };
std::string_view state_text(ReplayState state);
std::optional<ReplayState> state_from_text(std::string_view text);

// A replay handed to one verification worker.
struct ReplayJob {
    int64_t record_id = 0;
    int64_t score = 0;
    int64_t level = 0;
    std::string platform;
    int64_t gameplay_version = 0;
    std::string bytes;
};

// A replay as the operator sees it.
struct ReplayInfo {
    ScoreRecord record;
    std::string platform;
    int64_t gameplay_version = 0;
    ReplayState state = ReplayState::pending;
    std::string detail;  // why it was rejected or failed
    int64_t uploaded_at = 0;
    int64_t size = 0;
};

// For an upload also: replay_held (the record's pending replay came from another network),
// copied_game (the game is another record's), network_queue_full and queue_full (its quota; the
// upload stored nothing).
enum class WriteResult {
    stored,
    already_stored,
    banned,
    replay_held,
    copied_game,
    network_queue_full,
    queue_full
};
// For a record, how it went; for a counter hit, the new total.
using WriteOutcome = std::variant<WriteResult, int64_t>;

// How a commit reaches the disk. full: a committed write survives a power cut. normal: a
// committed write survives the server being killed, but the last ones may be lost in a power
// cut or an OS crash.
enum class Sync { full, normal };

// What a connection is for. A writer creates the database and its schema when missing; an
// operator or verifier connection needs an existing database; a reader only reads.
enum class StoreRole { writer, reader, operator_tool, verifier };

// A failure the same transaction may simply be run again after (a deadlock between servers, or
// a unique row another server stored meanwhile).
struct RetryableStoreError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// One connection to the database, used by one thread at a time. Every failure throws.
class ScoreStore {
public:
    virtual ~ScoreStore() = default;

    // Runs the writes in order in one transaction and answers their outcomes in that order;
    // when it fails, none of them is stored. A record is checked against the bans, then stored
    // unless the same (list, name, score, level) is there; a counter hit adds one to the counter.
    virtual std::vector<WriteOutcome> apply(const std::vector<const Write*>& writes) = 0;

    virtual int64_t counter_total(const std::string& counter) = 0;
    // The records a list reply holds (with verified_only, the verified ones), however many.
    virtual int64_t record_count(const std::string& list, bool verified_only) = 0;
    // Highest score first, earlier submissions first among equal scores; with verified_only,
    // only the records whose replay was verified.
    virtual std::vector<ScoreRecord> best_records(const std::string& list, int64_t limit,
                                                  bool verified_only) = 0;
    // Changes whenever a list may have changed: lets cached replies notice.
    virtual int64_t data_version() = 0;
    // The stored bytes of the replay of record `record_id` of the list, when it was verified;
    // nothing for any other record (unknown, of another list, without a replay, not verified).
    virtual std::optional<std::string> verified_replay(const std::string& list,
                                                       int64_t record_id) = 0;

    // The verification queue, served by turns of client networks: takes the oldest waiting
    // replay (or one whose claim was made before `stale_claims_before`, Unix seconds: its
    // worker died) of the network whose turn came longest ago, for the claim `claim`; nothing
    // when none waits. Two claims never get the same replay, also across servers.
    virtual std::optional<ReplayJob> claim_replay(const std::string& claim,
                                                  int64_t stale_claims_before) = 0;
    // Stores the verdict while the replay is still under that claim: false when it is not (a
    // new upload or the operator put it back in the queue meanwhile).
    virtual bool finish_replay(int64_t record_id, const std::string& claim, ReplayState state,
                               const std::string& detail) = 0;
    // Drops the bytes of the replays rejected at or before `judged_before` (Unix seconds), keeping
    // their verdict; answers how many.
    virtual int64_t drop_rejected_replays(int64_t judged_before) = 0;

    // Operator commands, each its own transaction.
    virtual bool remove_record(const std::string& list, int64_t id) = 0;
    virtual bool add_ban(const Ban& ban) = 0;   // false when it was there already
    virtual bool lift_ban(const Ban& ban) = 0;  // false when there was no such ban
    virtual std::vector<Ban> bans(const std::string& list) = 0;
    // The list's records that have a replay, best first.
    virtual std::vector<ReplayInfo> replays(const std::string& list) = 0;
    // Puts the record's replay back in the queue; false when the record has none (or its bytes
    // were dropped, or its game is now another record's).
    virtual bool requeue_replay(const std::string& list, int64_t record_id) = 0;
};

// A location starting with "postgresql://" or "postgres://" is a PostgreSQL connection URL;
// anything else is an SQLite file path.
bool is_postgres_location(const std::string& location);

// A location the server accepts: a PostgreSQL URL that libpq can read, or an SQLite file path
// that looks like neither a URL nor a libpq "key=value" string (so a mistyped URL never becomes
// a file, nor lands in the log with its password). Such a file name can be given as "./NAME".
bool is_valid_location(const std::string& location);

// Where passwords sit in a text that may hold connection settings: the password of any
// "scheme://user:password@host", and the value of every "password=" setting. Sorted
// [begin, end) offsets, none empty or overlapping.
std::vector<std::pair<size_t, size_t>> password_ranges(std::string_view text);

// The location as it may be logged: every password replaced by "***".
std::string without_password(const std::string& location);

// How long one database operation may take before it fails (PostgreSQL: the connect, statement
// and network timeouts; SQLite: the wait for a lock another connection holds); a database that
// stops answering cannot hold a thread longer.
inline constexpr std::chrono::milliseconds default_database_timeout{5000};

// `password` (PostgreSQL) is handed to the client library, never put into a URL or a log.
std::unique_ptr<ScoreStore> open_store(const std::string& location, StoreRole role, Sync sync,
                                       const std::string& password = {},
                                       std::chrono::milliseconds timeout = default_database_timeout);

}  // namespace scored
