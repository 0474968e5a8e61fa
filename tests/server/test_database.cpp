/*
 * Picks a test's database once, in the constructor, and sends later statements to the same place.
 * With a cluster URL in the environment it creates a new PostgreSQL database, otherwise it only
 * chooses a file path. Each query or statement opens its own connection and closes it afterwards.
 */
#include "test_database.h"

#include <libpq-fe.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <stdexcept>

#include "sqlite_handle.h"

namespace scored::testing {
namespace {

// Runs one statement; answers the first value of the first row, or -1.
int64_t run_on_postgres(const std::string& url, const std::string& sql) {
    PGconn* conn = PQconnectdb(url.c_str());
    PGresult* result = PQexec(conn, sql.c_str());
    const ExecStatusType status = PQresultStatus(result);
    // The message belongs to the connection, so it is copied before PQfinish frees it.
    const std::string error = PQerrorMessage(conn);
    const int64_t value = status == PGRES_TUPLES_OK && PQntuples(result) > 0
                              ? std::atoll(PQgetvalue(result, 0, 0))
                              : -1;
    PQclear(result);
    PQfinish(conn);
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
        throw std::runtime_error(sql + ": " + error);
    return value;
}

}  // namespace

const char* postgres_cluster_url() {
    return std::getenv("QUORVANE_TEST_POSTGRES_URL");
}

TestDatabase::TestDatabase(const TempDir& dir) {
    const char* cluster = postgres_cluster_url();
    if (!cluster) {
        location_ = dir.file("scores.db");
        return;
    }
    static std::atomic<int> made = 0;
    // The process id separates test processes sharing a cluster, and the counter separates
    // databases within one, as in scored_test_4120_2.
    const std::string name = "scored_test_" + std::to_string(getpid()) + "_" + std::to_string(++made);
    run_on_postgres(cluster, "CREATE DATABASE " + name);
    // The cluster's URL names the database "postgres": point it at the new one.
    location_ = cluster;
    // Replaces the nine characters of "/postgres" and keeps the "?" with its parameters. A URL
    // without "/postgres?" makes replace throw std::out_of_range.
    location_.replace(location_.find("/postgres?"), 9, "/" + name);
    postgres_ = true;
}

int64_t TestDatabase::query_int(const std::string& sql) const {
    if (postgres_) return run_on_postgres(location_, sql);
    Database db(location_, Database::Mode::read_only, std::chrono::seconds(5));
    Statement query = db.prepare(sql.c_str());
    return query.step() ? query.column_int(0) : -1;
}

void TestDatabase::execute(const std::string& sql) const {
    if (postgres_) {
        run_on_postgres(location_, sql);
        return;
    }
    Database db(location_, Database::Mode::create, std::chrono::seconds(5));
    db.execute(sql.c_str());
}

}  // namespace scored::testing
