// The score file: its exact bytes, robustness against damaged files, and atomic replacement.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "frontend/score_file.h"
#include "kit/headless.h"

namespace fs = std::filesystem;
using quorvane::ScoreEntry;

namespace {

class ScoreFile : public ::testing::Test {
protected:
    void SetUp() override {
        kit::headless::init_headless_platform();
        // The test's name is part of the folder's name, so tests of this suite do not share files,
        // and remove_all clears what an interrupted run left behind.
        dir = fs::temp_directory_path() / ("quorvane_scores_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                           "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        path = (dir / "Quorvane.sco").string();
    }
    void TearDown() override { fs::remove_all(dir); }

    // The temporary stream is flushed and closed at the end of the statement, so the bytes are in
    // the file before a reader opens it.
    void write_raw(const std::string& bytes) const { std::ofstream(path, std::ios::binary) << bytes; }
    std::string read_raw() const {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    fs::path dir;
    std::string path;
};

// Lowest byte first, each cast keeping eight bits: 1250 is 0x04E2 and becomes E2 04 00 00.
std::string le(std::uint32_t v) {
    return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
}

// A record as the game writes it, by hand: score, name XOR its length, CR LF, level.
std::string record(std::int32_t score, const std::string& name, std::int32_t level) {
    std::string scrambled;
    // "NOVA" has length 4 and is stored as "JKRE". A record takes the name's length plus 10 bytes,
    // here 14.
    for (char c : name) scrambled += static_cast<char>(c ^ static_cast<char>(name.size()));
    return le(static_cast<std::uint32_t>(score)) + scrambled + "\r\n" + le(static_cast<std::uint32_t>(level));
}

}  // namespace

TEST_F(ScoreFile, WritesTheExactRecordsAndReadsThemBack) {
    const std::vector<ScoreEntry> entries = {{1250, "NOVA", 3}, {0, "---------------", 0}, {-1, "É", 70000}};
    ASSERT_TRUE(quorvane::write_score_file(path, entries));
    std::string want = record(1250, "NOVA", 3) + record(0, "---------------", 0);
    // The third record cannot come from record(): "É" is two bytes in memory but one Latin-1 byte,
    // 0xC9, in the file, so its length for the XOR is 1. The score -1 is stored as FF FF FF FF.
    want += le(0xFFFFFFFFu) + std::string(1, static_cast<char>(0xC9 ^ 1)) + "\r\n" + le(70000);
    EXPECT_EQ(read_raw(), want);

    const auto back = quorvane::read_score_file(path);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->size(), 3u);
    EXPECT_EQ((*back)[0].name, "NOVA");
    EXPECT_EQ((*back)[2].name, "É");
    EXPECT_EQ((*back)[2].level, 70000);
    // The temporary that a save writes first must be gone once the save succeeds.
    EXPECT_FALSE(fs::exists(path + ".new"));
}

TEST_F(ScoreFile, DamagedFilesKeepTheirWholeRecords) {
    const std::string two = record(50, "AB", 2) + record(40, "CD", 1);
    struct Case {
        const char* what;
        std::string bytes;
        // Counts the whole records before the damage. The cut level, for instance, keeps 9 of the
        // 12 bytes of "EF": score, name, CR LF and one byte of the level, so only the first two
        // records remain.
        std::size_t records;
    };
    const Case cases[] = {
        {"empty", "", 0},
        {"last record cut in its level", two + record(30, "EF", 1).substr(0, 9), 2},
        {"last record cut in its name", two + le(30) + "E", 2},
        {"last record cut in its score", two + "\x01\x02", 2},
        {"name line without an end", two + le(30) + std::string(5000, 'x'), 2},
        {"absurdly long name", two + le(30) + std::string(100000, 'x') + "\r\n" + le(1), 2},
        {"lone LF line end", le(7) + "Z\n" + le(1), 1},
        {"longest name, 255 characters", two + record(30, std::string(255, 'x'), 1), 3},
        // A 256th character would not survive being saved again.
        {"256 characters with no CR", two + le(30) + std::string(256, 'x') + "\n" + le(1), 2},
    };
    for (const auto& c : cases) {
        write_raw(c.bytes);
        const auto entries = quorvane::read_score_file(path);
        // A damaged or even empty file still gives a list, possibly with no entries; only a file
        // that cannot be read gives no value.
        ASSERT_TRUE(entries) << c.what;
        EXPECT_EQ(entries->size(), c.records) << c.what;
    }
}

TEST_F(ScoreFile, MissingFileOrUnwritableDirectoryIsReportedNotFaked) {
    EXPECT_FALSE(quorvane::read_score_file(path));
    // A place the file cannot be written to, whatever the rights the tests run with.
    const std::string blocked = (dir / "no such folder" / "Quorvane.sco").string();
    EXPECT_FALSE(quorvane::write_score_file(blocked, {{1, "A", 1}}));
    EXPECT_FALSE(fs::exists(blocked));
}

TEST_F(ScoreFile, AFailedSaveLeavesTheOldFileWhole) {
    ASSERT_TRUE(quorvane::write_score_file(path, {{9, "OLD", 1}}));
    // A save that opened the score file itself would succeed here and lose "OLD", so this also
    // proves that the temporary comes first.
    fs::create_directory(path + ".new");  // the temporary cannot be written
    EXPECT_FALSE(quorvane::write_score_file(path, {{10, "NEW", 2}}));
    EXPECT_EQ(read_raw(), record(9, "OLD", 1));
}

TEST_F(ScoreFile, SortingPutsHighScoresFirstAndKeepsTiesInOrder) {
    // Equal scores must keep their order: 12 is d, the nines are b then e, the fives a then c. An
    // unstable sort could swap them.
    std::vector<ScoreEntry> entries = {{5, "a", 0}, {9, "b", 0}, {5, "c", 0}, {12, "d", 0}, {9, "e", 0}};
    quorvane::sort_scores(entries);
    std::string order;
    for (const auto& e : entries) order += e.name;
    EXPECT_EQ(order, "dbeac");
}

// Random damage to a valid file never crashes the reader or makes it keep more than it read.
TEST_F(ScoreFile, RandomlyDamagedFilesLoadSafely) {
    // Each "PLAYERn" record has 7 + 10 = 17 bytes, so the undamaged file has 119.
    std::string valid;
    for (int i = 0; i < 7; ++i) valid += record(100 * i, "PLAYER" + std::to_string(i), i);
    // The fixed seed repeats the same damage in every run, so a failing round can be reproduced.
    std::mt19937 random(1234);
    for (int round = 0; round < 500; ++round) {
        std::string bytes = valid;
        const int edits = 1 + static_cast<int>(random() % 8);
        for (int e = 0; e < edits; ++e) {
            // The position may equal the size, which insert and resize accept but indexing does
            // not, hence the check in case 0. The + 1 also avoids a modulo by zero once a cut has
            // emptied the string.
            const std::size_t at = random() % (bytes.size() + 1);
            switch (random() % 3) {
                case 0: if (at < bytes.size()) bytes[at] = static_cast<char>(random()); break;
                case 1: bytes.insert(at, 1, static_cast<char>(random())); break;
                default: bytes.resize(at); break;
            }
        }
        write_raw(bytes);
        const auto entries = quorvane::read_score_file(path);
        ASSERT_TRUE(entries);
        // Ten bytes are a record with an empty name (4 + 2 + 4), and one more is allowed: 119
        // bytes may give at most 12 entries.
        ASSERT_LE(entries->size(), bytes.size() / 10 + 1);
    }
}
