#pragma once
// The operator's moderation commands, run against the database file directly (also while the
// server runs: SQLite's locking keeps them consistent, and the server notices the change).
#include <ostream>
#include <string>

namespace scored {

// Prints every record of the list, best first: id, score, level, submission time (UTC), name.
// Answers the process exit code.
int list_records_command(const std::string& database_path, const std::string& list,
                         std::ostream& out);

// Deletes one record by its id. Answers the process exit code (1 when there was no such record).
int remove_record_command(const std::string& database_path, const std::string& list,
                          const std::string& id, std::ostream& out);

}  // namespace scored
