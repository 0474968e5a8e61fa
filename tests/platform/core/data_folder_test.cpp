// The user's data folder on Linux: where it is, that it is made and entered, and how files an
// earlier version left in the working directory are carried into it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "core/data_folder.h"
#include "kit/system.h"
#include "temp_dir.h"

namespace kit {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A file that can't be opened reads as an empty string, so a missing copy shows up as a mismatch
// against the expected text. Binary mode keeps the bytes of a line ending as they are.
std::string read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void write(const fs::path& file, const std::string& bytes, fs::file_time_type time) {
    // The stream is a temporary that closes at the end of this statement. The time is set only
    // after that, since a later flush would stamp the file anew.
    std::ofstream(file, std::ios::binary) << bytes;
    fs::last_write_time(file, time);
}

// Runs the test's body in `launch` and goes back to the test's own working directory afterwards.
class DataFolder : public ::testing::Test {
protected:
    void SetUp() override {
        launch = dir.path() / "launch";
        fs::create_directories(launch);
        fs::current_path(launch);
    }
    // Runs before the fixture's members are destroyed, so the process has already left `launch`
    // when `dir` goes.
    void TearDown() override { fs::current_path(start); }

    // Taken while the fixture is constructed, before SetUp changes the working directory.
    const fs::path start = fs::current_path();
    test::TempDir dir;
    fs::path launch;
    // Read once for each test, so two files written with `now - 1h` carry exactly the same time;
    // the equally new case depends on it.
    const fs::file_time_type now = fs::file_time_type::clock::now();
    static constexpr std::string_view own_files[] = {"Quorvane.sco", "quorvane.cfg"};
};

// An absolute XDG_DATA_HOME wins, even with no HOME. Unset, empty or relative, it gives way to
// .local/share under HOME, which must be absolute too: "relative/data" with "/home/ann" gives
// /home/ann/.local/share/quorvane. With neither usable there is no folder.
TEST(XdgDataFolder, FromTheEnvironment) {
    struct Case {
        const char* xdg_data_home;
        const char* home;
        std::optional<fs::path> folder;
    };
    const Case cases[] = {
        {"/data/user", "/home/ann", fs::path("/data/user/quorvane")},
        {nullptr, "/home/ann", fs::path("/home/ann/.local/share/quorvane")},
        {"", "/home/ann", fs::path("/home/ann/.local/share/quorvane")},
        {"relative/data", "/home/ann", fs::path("/home/ann/.local/share/quorvane")},
        {"/data/user", nullptr, fs::path("/data/user/quorvane")},
        {nullptr, nullptr, std::nullopt},
        {nullptr, "", std::nullopt},
        {"", "relative/home", std::nullopt},
    };
    for (const Case& c : cases) {
        // A std::string can't be built from a null pointer, so null is shown as unset, which also
        // tells it apart from an empty value in quotes.
        const auto shown = [](const char* s) { return s ? '"' + std::string(s) + '"' : std::string("unset"); };
        EXPECT_EQ(detail::xdg_data_folder(c.xdg_data_home, c.home), c.folder)
            << "XDG_DATA_HOME " << shown(c.xdg_data_home) << ", HOME " << shown(c.home);
    }
}

TEST_F(DataFolder, MadeEnteredAndEarlierFilesCopiedWithoutRemovingThem) {
    write(launch / "Quorvane.sco", "earlier scores", now - 1h);
    // The carriage return would reveal a copy that translated line endings.
    write(launch / "quorvane.cfg", "sound=0\r\n", now - 1h);
    write(launch / "other.txt", "not the game's", now - 1h);
    // Nothing has made xdg or xdg/data yet, so entering has to create the parents as well. The
    // final 1 overwrites a value inherited from the environment.
    ASSERT_EQ(setenv("XDG_DATA_HOME", (dir.path() / "xdg/data").c_str(), 1), 0);

    ASSERT_TRUE(enter_user_data_folder(own_files));
    const fs::path folder = dir.path() / "xdg/data/quorvane";
    EXPECT_EQ(fs::current_path(), folder);
    EXPECT_EQ(read(folder / "Quorvane.sco"), "earlier scores");
    EXPECT_EQ(read(folder / "quorvane.cfg"), "sound=0\r\n");
    EXPECT_FALSE(fs::exists(folder / "other.txt"));
    EXPECT_EQ(read(launch / "Quorvane.sco"), "earlier scores");
    EXPECT_EQ(read(launch / "quorvane.cfg"), "sound=0\r\n");
    // Exactly the two names in own_files; a leftover under any other name would raise the count.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), {}), 2) << "a temporary file was left";

    // Started again from the folder itself (as the run script does): nothing to carry.
    ASSERT_TRUE(enter_user_data_folder(own_files));
    EXPECT_EQ(read(folder / "Quorvane.sco"), "earlier scores");
    unsetenv("XDG_DATA_HOME");
}

TEST_F(DataFolder, OnlyAMissingOrOlderFileIsReplaced) {
    struct Case {
        const char* what;
        std::optional<fs::file_time_type> kept;  // the data folder's file, if any
        bool replaced;
    };
    // The file in `launch` is always one hour old here. Only a strictly older file gives way to
    // it: two hours old is replaced, one hour old is kept.
    const Case cases[] = {
        {"none in the folder", std::nullopt, true},
        {"an older one in the folder", now - 2h, true},
        {"an equally new one in the folder", now - 1h, false},
        {"a newer one in the folder", now, false},
    };
    for (const Case& c : cases) {
        // A folder for each case, so that a file copied in one round can't decide the next.
        const fs::path folder = dir.path() / "data" / c.what;
        fs::create_directories(folder);
        write(launch / "Quorvane.sco", "left in the working directory", now - 1h);
        if (c.kept) write(folder / "Quorvane.sco", "kept in the data folder", *c.kept);

        ASSERT_TRUE(detail::enter_folder(folder, own_files)) << c.what;
        EXPECT_EQ(read(folder / "Quorvane.sco"),
                  c.replaced ? "left in the working directory" : "kept in the data folder")
            << c.what;
        // An own file absent from the working directory is passed over, not created empty.
        EXPECT_FALSE(fs::exists(folder / "quorvane.cfg")) << c.what;
        EXPECT_EQ(read(launch / "Quorvane.sco"), "left in the working directory") << c.what;
        // Entering the folder changed the working directory, and that is where the next round's
        // earlier files are looked for.
        fs::current_path(launch);
    }
}

// A directory bearing an own file's name is skipped without making the entry fail.
TEST_F(DataFolder, AFolderInPlaceOfAnEarlierFileIsNotCopied) {
    fs::create_directory(launch / "Quorvane.sco");
    const fs::path folder = dir.path() / "data";
    ASSERT_TRUE(detail::enter_folder(folder, own_files));
    EXPECT_FALSE(fs::exists(folder / "Quorvane.sco"));
}

TEST_F(DataFolder, AFileInTheWayLeavesTheWorkingDirectoryAndCopiesNothing) {
    // A regular file occupies the path where the folder should be, so entering must return false
    // and leave that file's contents as they were.
    write(dir.path() / "blocked", "not a folder", now);
    write(launch / "Quorvane.sco", "earlier scores", now);
    EXPECT_FALSE(detail::enter_folder(dir.path() / "blocked", own_files));
    EXPECT_EQ(fs::current_path(), launch);
    EXPECT_EQ(read(dir.path() / "blocked"), "not a folder");
}

}  // namespace
}  // namespace kit
