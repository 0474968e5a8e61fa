#pragma once
// The operator's moderation commands, run against the database directly (also while servers
// run: the database's own locking keeps them consistent, and the servers notice the change).
// Each answers the process exit code: 0 done, 1 nothing to do or a failure, 2 bad operands.
// `password` is the PostgreSQL password when it is not in the location (see open_store).
#include <ostream>
#include <string>

namespace scored {

// Prints every record of the list, best first (id, score, level, submission time in UTC,
// client address, name), then the list's bans.
int list_records_command(const std::string& location, const std::string& list, std::ostream& out,
                         const std::string& password = {});

// Deletes one record by its id (1 when there was no such record).
int remove_record_command(const std::string& location, const std::string& list,
                          const std::string& id, std::ostream& out,
                          const std::string& password = {});

// kind is "name" or "address"; a name is given as the terminal shows it (UTF-8) and must be
// Latin-1, as the game sends names. An address bans its client network (an IPv6 address its
// /64, see client_network). `lift` removes the ban instead.
int ban_command(const std::string& location, const std::string& list, const std::string& kind,
                const std::string& value, bool lift, std::ostream& out,
                const std::string& password = {});

// Prints the list's records that were sent with a replay, best first (id, score, level,
// platform, gameplay version, size, state, and why a rejected or failed one was), then how
// many are in each state.
int list_replays_command(const std::string& location, const std::string& list, std::ostream& out,
                         const std::string& password = {});

// Puts the record's replay back in the verification queue (1 when the record has none).
int reverify_command(const std::string& location, const std::string& list, const std::string& id,
                     std::ostream& out, const std::string& password = {});

}  // namespace scored
