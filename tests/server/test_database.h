#pragma once
// The database a server test runs on: a fresh SQLite file in the test's folder, or, when the
// tests run inside postgres_cluster.sh, a fresh database of that PostgreSQL cluster. The same
// tests then cover both stores.
#include <cstdint>
#include <string>

#include "server_test_support.h"

namespace scored::testing {

// Set by postgres_cluster.sh; the cluster's admin URL.
const char* postgres_cluster_url();

class TestDatabase {
public:
    explicit TestDatabase(const TempDir& dir);
    // What --db takes.
    const std::string& location() const { return location_; }
    bool is_postgres() const { return postgres_; }
    // The first column of the first row of a query run straight on the database, -1 when none.
    int64_t query_int(const std::string& sql) const;
    // Runs statements straight on the database (creating an SQLite file).
    void execute(const std::string& sql) const;

private:
    bool postgres_ = false;
    std::string location_;
};

}  // namespace scored::testing
