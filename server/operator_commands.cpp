/*
 * Checks an operator's operands, opens the store, runs the operation and writes the outcome to the
 * given stream. Operands are checked before the store is opened, so a mistyped command never
 * reaches the database. Names are Latin-1 in the store and UTF-8 at the terminal: latin1_to_utf8
 * serves the listings, utf8_to_latin1 the name given to a ban. A failure to open is printed here
 * and becomes an exit code, while an exception from a later store call passes on to the caller.
 * Each command owns its store and closes it on return.
 */
#include "operator_commands.h"

#include <charconv>
#include <ctime>
#include <limits>
#include <map>
#include <optional>

#include "client_address.h"
#include "score_store.h"
#include "validation.h"

namespace scored {
namespace {

// Turns seconds since 1970 into UTC text whatever the machine's time zone: 0 gives
// 1970-01-01T00:00:00Z.
std::string utc_time(int64_t seconds) {
    const auto time = static_cast<std::time_t>(seconds);
    std::tm parts{};
    gmtime_r(&time, &parts);
    // A four-digit year takes 20 characters and the closing null, so 32 leaves room.
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

// Names are Latin-1 bytes; shown as UTF-8 so a terminal displays them as the player typed them.
std::string latin1_to_utf8(const std::string& bytes) {
    std::string out;
    for (const char c : bytes) {
        // Plain char may be signed, which would make bytes from 0x80 up negative and spoil both
        // the comparison and the shift.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            out += c;
        } else {
            // The top two bits go into the lead byte and the low six into the second: 0xE9 becomes
            // 0xC3 0xA9.
            out += static_cast<char>(0xC0 | (byte >> 6));
            out += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return out;
}

// The way back, for a name the operator types; nullopt when it is not Latin-1 text.
std::optional<std::string> utf8_to_latin1(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            out += text[i];
            continue;
        }
        // At the end of the text the missing byte counts as 0, which fails the continuation test
        // below, so a cut-off character gives nullopt.
        const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        // Only the lead bytes 0xC2 and 0xC3 encode 0x80 to 0xFF; 0xC4 already starts at 0x100,
        // which has no Latin-1 byte.
        if ((byte != 0xC2 && byte != 0xC3) || (next & 0xC0) != 0x80) return std::nullopt;
        // Joins the two low bits of the lead byte with the six of the second: 0xC3 0xA9 gives 0xC0
        // | 0x29 = 0xE9.
        out += static_cast<char>(((byte & 0x03) << 6) | (next & 0x3F));
        // Steps over the second byte; the loop's own increment passes the first.
        ++i;
    }
    return out;
}

// The whole text must be one decimal number that fits: "", "12x", "+12" and an overflowing value
// all give nullopt. A negative number is accepted here and left for the store to look up.
std::optional<int64_t> record_id_of(const std::string& text) {
    int64_t id = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return id;
}

// The database must exist already: these commands never create an empty one by mistake.
std::unique_ptr<ScoreStore> open_for_operator(const std::string& location,
                                              const std::string& password, std::ostream& out) {
    // A failed open ends here as one printed line and a null pointer, which each caller must test
    // before using the store.
    try {
        return open_store(location, StoreRole::operator_tool, Sync::full, password);
    } catch (const std::exception& error) {
        out << error.what() << '\n';
        return nullptr;
    }
}

// The store for a command that shows one list; nullptr, with the exit code in `status`, when the
// list name is bad (2) or the database cannot be opened (1).
std::unique_ptr<ScoreStore> open_list_for_operator(const std::string& location,
                                                   const std::string& list,
                                                   const std::string& password, std::ostream& out,
                                                   int& status) {
    if (!is_identifier(list)) {
        out << "bad list name: " << list << '\n';
        status = 2;
        return nullptr;
    }
    auto store = open_for_operator(location, password, out);
    // Set on success too, so `status` has a meaning on each way out.
    status = store ? 0 : 1;
    return store;
}

}  // namespace

int list_records_command(const std::string& location, const std::string& list, std::ostream& out,
                         const std::string& password) {
    int status = 0;
    const auto store = open_list_for_operator(location, list, password, out, status);
    if (!store) return status;
    // The largest int64_t serves as "no limit", and records without a verified replay are
    // included, so the operator sees what may need removing.
    const auto records =
        store->best_records(list, std::numeric_limits<int64_t>::max(), /*verified_only*/ false);
    out << "id\tscore\tlevel\tsubmitted\taddress\tname\n";
    for (const ScoreRecord& r : records)
        out << r.id << '\t' << r.score << '\t' << r.level << '\t' << utc_time(r.submitted_at)
            << '\t' << r.address << '\t' << latin1_to_utf8(r.name) << '\n';
    out << records.size() << " record(s) in " << list << '\n';
    // Ban values pass through the same conversion as names; an address in ASCII comes out
    // unchanged.
    for (const Ban& ban : store->bans(list))
        out << "banned " << (ban.kind == BanKind::name ? "name " : "address ")
            << latin1_to_utf8(ban.value) << '\n';
    return 0;
}

int remove_record_command(const std::string& location, const std::string& list,
                          const std::string& id, std::ostream& out,
                          const std::string& password) {
    // Parsed before the test below, so a bad list and a bad id share one usage message and one
    // exit code.
    const std::optional<int64_t> parsed = record_id_of(id);
    if (!is_identifier(list) || !parsed) {
        out << "usage: remove LIST ID (ID as shown by the list command)\n";
        return 2;
    }
    const int64_t record_id = *parsed;
    const auto store = open_for_operator(location, password, out);
    if (!store) return 1;
    // Both list and id are passed: in the PostgreSQL store an id that belongs to another list
    // deletes nothing and ends in the message below.
    if (!store->remove_record(list, record_id)) {
        out << "no record " << record_id << " in " << list << '\n';
        return 1;
    }
    out << "removed record " << record_id << " from " << list << '\n';
    return 0;
}

int ban_command(const std::string& location, const std::string& list, const std::string& kind,
                const std::string& value, bool lift, std::ostream& out,
                const std::string& password) {
    // Converted whatever the kind is, but looked at only for a name; an address that is not
    // Latin-1 text does not fail on this account.
    const std::optional<std::string> name = utf8_to_latin1(value);
    const bool by_name = kind == "name";
    // The order matters: `!name` is tested before `*name` is read, and is_player_name gets the
    // Latin-1 form, in which one byte is one character.
    if (!is_identifier(list) || (!by_name && kind != "address") ||
        (by_name && (!name || !is_player_name(*name))) || (!by_name && value.empty())) {
        out << "usage: " << (lift ? "unban" : "ban")
            << " LIST name NAME | address ADDR (a name of up to 32 Latin-1 characters, an"
               " address as the list command shows it)\n";
        return 2;
    }
    const auto store = open_for_operator(location, password, out);
    if (!store) return 1;
    // The ban holds the form that is compared with stored data: Latin-1 bytes for a name, the
    // client's network for an address.
    const Ban ban{list, by_name ? BanKind::name : BanKind::address,
                  by_name ? *name : client_network(value)};
    // Lifting an address ban may take two calls. The second stands left of the || so that it runs
    // even when the first lifted something; either one makes `changed` true.
    bool changed = lift ? store->lift_ban(ban) : store->add_ban(ban);
    // A ban made before bans went by network names the exact address.
    if (lift && !by_name && value != ban.value)
        changed = store->lift_ban({list, BanKind::address, value}) || changed;
    // A name is echoed as typed, since its stored bytes are not UTF-8; an address is shown as the
    // network the ban covers, which can be wider than what was typed.
    out << (changed ? (lift ? "lifted the ban of " : "banned ")
                    : (lift ? "there was no ban of " : "already banned: "))
        << kind << ' ' << (by_name ? value : ban.value) << " on " << list << '\n';
    return changed ? 0 : 1;
}

int list_replays_command(const std::string& location, const std::string& list, std::ostream& out,
                         const std::string& password) {
    int status = 0;
    const auto store = open_list_for_operator(location, list, password, out, status);
    if (!store) return status;
    // The keys are views, not copies, so the text state_text answers must outlive this map.
    std::map<std::string_view, int> counts;
    out << "id\tscore\tlevel\tplatform\tversion\tbytes\tuploaded\tstate\tname\tdetail\n";
    for (const ReplayInfo& r : store->replays(list)) {
        out << r.record.id << '\t' << r.record.score << '\t' << r.record.level << '\t'
            << r.platform << '\t' << r.gameplay_version << '\t' << r.size << '\t'
            << utc_time(r.uploaded_at) << '\t' << state_text(r.state) << '\t'
            << latin1_to_utf8(r.record.name) << '\t' << r.detail << '\n';
        ++counts[state_text(r.state)];
    }
    // Sorted by the state's text; a state that no replay is in gets no line.
    for (const auto& [state, n] : counts) out << n << ' ' << state << '\n';
    return 0;
}

int reverify_command(const std::string& location, const std::string& list, const std::string& id,
                     std::ostream& out, const std::string& password) {
    const std::optional<int64_t> record_id = record_id_of(id);
    if (!is_identifier(list) || !record_id) {
        out << "usage: reverify LIST ID (ID as shown by the replays command)\n";
        return 2;
    }
    const auto store = open_for_operator(location, password, out);
    if (!store) return 1;
    // In the PostgreSQL store the answer is also false when the replay's bytes have been dropped,
    // or when another record's replay that is not rejected holds the same game.
    if (!store->requeue_replay(list, *record_id)) {
        out << "no replay for record " << *record_id << " in " << list << '\n';
        return 1;
    }
    // The replay is only marked as waiting; its verdict comes later, from whichever worker claims
    // it.
    out << "record " << *record_id << " of " << list << " waits for verification again\n";
    return 0;
}

}  // namespace scored
