// The command line: every option reaches its setting, and bad values are refused.
#include "server_config.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "server_test_support.h"

namespace scored {
namespace {

TEST(ServerConfig, EveryOptionReachesItsSetting) {
    const CommandLine line = parse_command_line(
        {"--max-connections", "500", "--max-connections-per-address", "8", "--head-timeout", "3",
         "--timeout", "7", "--max-requests-per-connection", "50", "--db-timeout", "2",
         "--write-queue", "900", "--trusted-proxy", "10.0.0.0/8", "--trusted-proxy", "fd00::1",
         "--admin-port", "0", "--admin-listen", "::1", "--log-file", "/var/log/scored.log",
         "--pending-replays-per-network", "4", "--pending-replays", "40", "--rejected-replay-days", "0",
         "--ipv4-network", "32", "--ipv6-network", "60", "--ipv6-site", "40",
         "--network-allowance", "2", "--min-rate", "0", "--body-memory", "16"});
    ASSERT_EQ(line.error, "");
    const ServerConfig& c = line.config;
    EXPECT_EQ(c.max_connections, 500);
    EXPECT_EQ(c.max_connections_per_address, 8);
    EXPECT_EQ(c.head_timeout_seconds, 3);
    EXPECT_EQ(c.timeout_seconds, 7);
    EXPECT_EQ(c.max_requests_per_connection, 50);
    EXPECT_EQ(c.database_timeout_seconds, 2);
    EXPECT_EQ(c.write_queue_limit, 900);
    EXPECT_EQ(c.trusted_proxies, (std::vector<std::string>{"10.0.0.0/8", "fd00::1"}));
    EXPECT_EQ(c.admin_port, 0);
    EXPECT_EQ(c.admin_address, "::1");
    EXPECT_EQ(c.log_file, "/var/log/scored.log");
    EXPECT_EQ(c.pending_replays_per_network, 4);
    EXPECT_EQ(c.pending_replays, 40);
    EXPECT_EQ(c.rejected_replay_days, 0);
    EXPECT_EQ(c.network_prefixes.ipv4_network, 32);
    EXPECT_EQ(c.network_prefixes.ipv6_network, 60);
    EXPECT_EQ(c.network_prefixes.ipv6_site, 40);
    EXPECT_EQ(c.network_allowance, 2);
    EXPECT_EQ(c.min_transfer_rate, 0);
    EXPECT_EQ(c.body_memory_mib, 16);

    const ServerConfig defaults = parse_command_line({}).config;
    EXPECT_EQ(defaults.admin_port, -1) << "no admin port unless asked for";
    EXPECT_TRUE(defaults.trusted_proxies.empty());
    EXPECT_EQ(defaults.database_password, "");
}

TEST(ServerConfig, BadValuesAreRefused) {
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"--trusted-proxy", "10.0.0.0/33"},
             {"--trusted-proxy", "proxy.example"},
             {"--max-connections", "0"},
             {"--head-timeout", "-1"},
             {"--write-queue", "many"},
             {"--admin-port", "65536"},
             {"--log-file", ""},
             {"--pending-replays-per-network", "0"},
             {"--pending-replays", "0"},
             {"--rejected-replay-days", "-1"},
             {"--ipv4-network", "33"},
             {"--ipv6-network", "65"},
             {"--network-allowance", "0"},
             {"--body-memory", "0"},
             {"--db-timeout"}}) {
        const CommandLine line = parse_command_line(args);
        EXPECT_NE(line.error.find("option " + args.front() + " needs a valid value"),
                  std::string::npos)
            << args.front() << ": " << line.error;
    }
}

TEST(ServerConfig, TheBodyBudgetHoldsTheLargestUpload) {
    EXPECT_EQ(parse_command_line({"--body-memory", "1", "--max-replay-kib", "1024"}).error, "");
    EXPECT_NE(parse_command_line({"--body-memory", "1", "--max-replay-kib", "1025"}).error, "");
}

TEST(ServerConfig, ThePasswordIsTheFirstLineOfItsFile) {
    testing::TempDir dir;
    for (const auto& [content, password] : std::vector<std::pair<std::string, std::string>>{
             {"secret\n", "secret"}, {"secret", "secret"}, {"secret\r\nmore\n", "secret"},
             {"with space\n", "with space"}}) {
        std::ofstream(dir.file("password")) << content;
        const CommandLine line = parse_command_line(
            {"--db", "postgresql://u@h/db", "--db-password-file", dir.file("password")});
        ASSERT_EQ(line.error, "");
        EXPECT_EQ(line.config.database_password, password);
    }
}

// As a systemd service the password comes as the credential db-password; an option still wins.
TEST(ServerConfig, AServiceTakesThePasswordFromItsCredentials) {
    testing::TempDir dir;
    std::ofstream(dir.file("password")) << "from-option\n";
    const std::string credentials = dir.file("credentials");
    std::filesystem::create_directory(credentials);
    setenv("CREDENTIALS_DIRECTORY", credentials.c_str(), 1);
    const std::vector<std::string> url = {"--db", "postgresql://u@h/db"};
    const CommandLine without = parse_command_line(url);
    std::ofstream(credentials + "/db-password") << "from-credential\n";
    const CommandLine with = parse_command_line(url);
    const CommandLine both =
        parse_command_line({"--db", "postgresql://u@h/db", "--db-password-file", dir.file("password")});
    unsetenv("CREDENTIALS_DIRECTORY");
    EXPECT_EQ(without.error, "");
    EXPECT_EQ(without.config.database_password, "");
    EXPECT_EQ(with.error, "");
    EXPECT_EQ(with.config.database_password, "from-credential");
    EXPECT_EQ(both.config.database_password, "from-option");
}

}  // namespace
}  // namespace scored
