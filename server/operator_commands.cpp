#include "operator_commands.hpp"

#include <charconv>
#include <ctime>
#include <limits>

#include "score_store.hpp"
#include "validation.hpp"

namespace scored {
namespace {

std::string utc_time(int64_t seconds) {
    const auto time = static_cast<std::time_t>(seconds);
    std::tm parts{};
    gmtime_r(&time, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

// Names are Latin-1 bytes; shown as UTF-8 so a terminal displays them as the player typed them.
std::string latin1_to_utf8(const std::string& bytes) {
    std::string out;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            out += c;
        } else {
            out += static_cast<char>(0xC0 | (byte >> 6));
            out += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return out;
}

// The database must exist already: these commands never create an empty one by mistake.
bool open_existing(const std::string& path, std::ostream& out) {
    try {
        Database probe(path, Database::Mode::read_only);
        return true;
    } catch (const std::exception& error) {
        out << error.what() << '\n';
        return false;
    }
}

}  // namespace

int list_records_command(const std::string& database_path, const std::string& list,
                         std::ostream& out) {
    if (!is_identifier(list)) {
        out << "bad list name: " << list << '\n';
        return 2;
    }
    if (!open_existing(database_path, out)) return 1;
    Database db(database_path, Database::Mode::read_only);
    ScoreReader reader(db);
    const auto records = reader.best_records(list, std::numeric_limits<int64_t>::max());
    out << "id\tscore\tlevel\tsubmitted\tname\n";
    for (const ScoreRecord& r : records)
        out << r.id << '\t' << r.score << '\t' << r.level << '\t' << utc_time(r.submitted_at)
            << '\t' << latin1_to_utf8(r.name) << '\n';
    out << records.size() << " record(s) in " << list << '\n';
    return 0;
}

int remove_record_command(const std::string& database_path, const std::string& list,
                          const std::string& id, std::ostream& out) {
    int64_t record_id = 0;
    const auto [end, error] = std::from_chars(id.data(), id.data() + id.size(), record_id);
    if (!is_identifier(list) || error != std::errc() || end != id.data() + id.size()) {
        out << "usage: remove LIST ID (ID as shown by the list command)\n";
        return 2;
    }
    if (!open_existing(database_path, out)) return 1;
    Database db(database_path, Database::Mode::read_write);
    if (!remove_record(db, list, record_id)) {
        out << "no record " << record_id << " in " << list << '\n';
        return 1;
    }
    out << "removed record " << record_id << " from " << list << '\n';
    return 0;
}

}  // namespace scored
