#pragma once
// Thin RAII owners of SQLite connections and prepared statements. Every value reaches SQL as a
// bound parameter; errors become std::runtime_error carrying SQLite's message.
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace scored {

class Statement;

// One writing server per database file: an exclusive lock on "<database>.lock" beside it, held
// while the object lives. It leaves SQLite's own locking alone, so readers and the operator's
// commands go on as before; the lock ends with the process, however that ends.
class WriterLock {
public:
    // Throws when another process holds it.
    explicit WriterLock(const std::string& database_path);
    ~WriterLock();
    WriterLock(const WriterLock&) = delete;
    WriterLock& operator=(const WriterLock&) = delete;

private:
    int fd_ = -1;
};

class Database {
public:
    // create: read and write, making the file if it is missing.
    enum class Mode { create, read_write, read_only };
    // `busy_timeout`: how long a statement waits for a lock another connection holds.
    Database(const std::string& path, Mode mode, std::chrono::milliseconds busy_timeout);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Runs one or more statements that take no parameters and return no rows.
    void execute(const char* sql);
    Statement prepare(const char* sql);
    int64_t changes() const;
    sqlite3* handle() const { return db_; }

private:
    sqlite3* db_ = nullptr;
};

class Statement {
public:
    Statement(Database& db, const char* sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Clears the previous run's bindings; parameters are numbered from 1.
    Statement& reset();
    Statement& bind(int index, int64_t value);
    Statement& bind_text(int index, std::string_view text);
    Statement& bind_blob(int index, std::string_view bytes);
    // Advances to the next row; false once the statement is done.
    bool step();
    int64_t column_int(int column) const;
    std::string column_bytes(int column) const;

private:
    sqlite3_stmt* stmt_ = nullptr;
    sqlite3* db_ = nullptr;
};

}  // namespace scored
