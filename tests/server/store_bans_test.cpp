// Address bans go by client network: an IPv6 ban covers its /64. Runs on SQLite, and on
// PostgreSQL inside postgres_cluster.sh.
#include <gtest/gtest.h>

#include <sstream>

#include "operator_commands.h"
#include "score_store.h"
#include "test_database.h"

namespace scored {
namespace {

TEST(StoreBans, AnAddressBanCoversTheClientNetwork) {
    testing::TempDir dir;
    testing::TestDatabase db(dir);
    const auto store = open_store(db.location(), StoreRole::writer, Sync::full);
    int score = 0;
    auto write_from = [&](const std::string& address) {
        const Write write = RecordWrite{"main", "P", ++score, 1, address};
        return std::get<WriteResult>(store->apply({&write}).front());
    };
    ASSERT_EQ(write_from("2001:db8:1:2::7"), WriteResult::stored);

    std::ostringstream out;
    ASSERT_EQ(ban_command(db.location(), "main", "address", "2001:db8:1:2::7", false, out), 0);
    EXPECT_NE(out.str().find("banned address 2001:db8:1:2::/64 on main"), std::string::npos)
        << out.str();
    EXPECT_EQ(write_from("2001:db8:1:2:ffff::1"), WriteResult::banned);
    EXPECT_EQ(write_from("2001:db8:1:3::1"), WriteResult::stored);
    ASSERT_EQ(ban_command(db.location(), "main", "address", "::ffff:192.0.2.1", false, out), 0);
    EXPECT_EQ(write_from("192.0.2.1"), WriteResult::banned);
    EXPECT_EQ(write_from("192.0.2.2"), WriteResult::stored);

    // A ban stored before bans went by network names one exact address, and still holds.
    ASSERT_TRUE(store->add_ban({"main", BanKind::address, "2001:db8:9::5"}));
    EXPECT_EQ(write_from("2001:db8:9::5"), WriteResult::banned);
    EXPECT_EQ(write_from("2001:db8:9::6"), WriteResult::stored);

    // Lifting with any address of the network lifts both kinds.
    EXPECT_EQ(ban_command(db.location(), "main", "address", "2001:db8:1:2::99", true, out), 0);
    EXPECT_EQ(write_from("2001:db8:1:2:ffff::1"), WriteResult::stored);
    EXPECT_EQ(ban_command(db.location(), "main", "address", "2001:db8:9::5", true, out), 0);
    EXPECT_EQ(write_from("2001:db8:9::5"), WriteResult::stored);
    // The record keeps the full address.
    EXPECT_EQ(
        db.query_int("SELECT count(*) FROM records WHERE address = '2001:db8:1:2:ffff::1'"), 1);
}

}  // namespace
}  // namespace scored
