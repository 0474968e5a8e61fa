/*
 * Wraps SQLite connections, prepared statements and a per-database lock file in objects that
 * release them when destroyed. A Database opens the connection and a Statement borrows its handle,
 * so statements must be destroyed before their Database. A statement is run by reset, binds, then
 * step until it answers false, with columns read after each true. Failures are thrown as
 * exceptions.
 */
#include "sqlite_handle.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace scored {
namespace {

// SQLite can hand back a null connection when it runs out of memory, so there is no message to ask
// for then.
[[noreturn]] void fail(sqlite3* db, const std::string& what) {
    throw std::runtime_error(what + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}

}  // namespace

WriterLock::WriterLock(const std::string& database_path) {
    // Beside the file itself, so that other spellings of its path find the same lock.
    const std::string lock_path =
        std::filesystem::weakly_canonical(database_path).string() + ".lock";
    // O_CLOEXEC matters because a flock belongs to the open file: a child program inheriting the
    // descriptor would keep the lock after the server had gone.
    fd_ = open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0)
        throw std::runtime_error("cannot open the lock file " + lock_path + ": " +
                                 std::strerror(errno));
    if (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        // Saved first because close may change errno. The close is needed here, as the destructor
        // does not run when a constructor throws.
        const int error = errno;
        close(fd_);
        throw std::runtime_error(
            error == EWOULDBLOCK
                ? "database " + database_path + " is in use by another quorvane-scored process"
                : "cannot lock " + lock_path + ": " + std::strerror(error));
    }
}

WriterLock::~WriterLock() {
    // Closing releases the lock; the file itself stays for the next process to lock.
    close(fd_);
}

Database::Database(const std::string& path, Mode mode, std::chrono::milliseconds busy_timeout) {
    const int flags = mode == Mode::read_only  ? SQLITE_OPEN_READONLY
                      : mode == Mode::create ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE
                                             : SQLITE_OPEN_READWRITE;
    // Each connection is used by one thread at a time, so SQLite's own mutexes are not needed.
    if (sqlite3_open_v2(path.c_str(), &db_, flags | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
        // A failed open usually still yields a handle that must be closed, after its message has
        // been copied.
        sqlite3_close(db_);
        throw std::runtime_error("cannot open database " + path + ": " + message);
    }
    // A moderation command or a checkpoint may hold the lock briefly: wait rather than fail.
    sqlite3_busy_timeout(db_, static_cast<int>(busy_timeout.count()));
}

Database::~Database() {
    sqlite3_close(db_);
}

void Database::execute(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw std::runtime_error(std::string("SQL failed (") + sql + "): " + message);
    }
}

Statement Database::prepare(const char* sql) {
    return Statement(*this, sql);
}

int64_t Database::changes() const {
    return sqlite3_changes64(db_);
}

Statement::Statement(Database& db, const char* sql) : db_(db.handle()) {
    if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr) != SQLITE_OK)
        fail(db_, std::string("cannot prepare ") + sql);
}

Statement::~Statement() {
    sqlite3_finalize(stmt_);
}

// Needed before binding again: SQLite refuses to bind to a statement that has been stepped and not
// reset.
Statement& Statement::reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    return *this;
}

Statement& Statement::bind(int index, int64_t value) {
    if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) fail(db_, "cannot bind");
    return *this;
}

Statement& Statement::bind_text(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's buffer may go away before step.
    if (sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()),
                          SQLITE_TRANSIENT) != SQLITE_OK)
        fail(db_, "cannot bind");
    return *this;
}

Statement& Statement::bind_blob(int index, std::string_view bytes) {
    // A zero-length blob needs a non-null pointer, or SQLite stores NULL instead.
    static const char empty = 0;
    const char* data = bytes.empty() ? &empty : bytes.data();
    if (sqlite3_bind_blob(stmt_, index, data, static_cast<int>(bytes.size()), SQLITE_TRANSIENT) !=
        SQLITE_OK)
        fail(db_, "cannot bind");
    return *this;
}

bool Statement::step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    // Copied before the reset, which ends the failed run so that it holds no lock.
    const std::string message = sqlite3_errmsg(db_);
    sqlite3_reset(stmt_);
    throw std::runtime_error("SQL step failed: " + message);
}

int64_t Statement::column_int(int column) const {
    return sqlite3_column_int64(stmt_, column);
}

std::string Statement::column_bytes(int column) const {
    // SQLite gives a null pointer for both NULL and a zero-length blob, so both become an empty
    // string.
    const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt_, column));
    const int size = sqlite3_column_bytes(stmt_, column);
    return data ? std::string(data, static_cast<size_t>(size)) : std::string();
}

}  // namespace scored
