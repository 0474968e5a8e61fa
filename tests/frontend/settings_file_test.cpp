// The settings file: what each kind of damage leaves in force, and the file written whole.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "kit/headless.h"
#include "shell/settings.h"

namespace {

namespace q = quorvane;
namespace fs = std::filesystem;

TEST(SettingsFile, EachBadEntryKeepsItsDefaultAndTheGoodOnesCount) {
    struct Case {
        const char* name;
        std::string text;
        // Designated initialisers name only the fields a text changes; the others take the
        // defaults of q::Settings, so a bad line that altered any field would show.
        q::Settings expected;
    };
    const q::Settings defaults;
    // The literal is split before "5" because a hex escape takes every hex digit that follows, and
    // "\x005" would be a single character. sizeof minus 1 below keeps the inner NULs and drops
    // only the final one.
    const char binary[] = "\x00\xff\x13=\x01\nvolume=\x00" "5\n\xfe\xfe";
    // Each line is judged by itself: keys match by exact case, a volume of 101, -1 or "5x" is
    // ignored, and "wind" is not accepted as a short "window".
    const Case cases[] = {
        {"empty", "", defaults},
        {"all set, CR LF", "sound=0\r\nhud_line=0\r\ngamepad=0\r\nvolume=35\r\ndisplay=window\r\n",
         {.sound = 0, .volume = 35, .full_screen = 0, .show_hud_line = 0, .gamepad = 0}},
        {"blanks around", "  volume = 7 \n", {.volume = 7}},
        {"unknown keys", "colour=red\nSOUND=0\nvolume=40\n", {.volume = 40}},
        {"bad values", "sound=2\nvolume=101\nvolume=-1\nvolume=5x\nvolume=\ndisplay=tv\ngamepad=yes\n", defaults},
        {"no equals sign", "sound 0\nvolume\n", defaults},
        {"last line wins", "volume=10\nvolume=20\n", {.volume = 20}},
        {"cut short", "sound=0\nvolu", {.sound = 0}},
        {"cut inside a value", "display=wind", defaults},
        {"binary", std::string(binary, sizeof binary - 1), defaults},
        {"huge number", "volume=99999999999999999999\n", defaults},
    };
    for (const Case& c : cases) EXPECT_EQ(q::parse_settings(c.text), c.expected) << c.name;
}

TEST(SettingsFile, WrittenWholeAndReadBackAndNothingWhenMissing) {
    kit::headless::init_headless_platform();
    const fs::path folder = fs::temp_directory_path() / ("quorvane_settings_test_" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string path = (folder / q::settings_file_name).string();

    EXPECT_EQ(q::read_settings(path), q::Settings{});  // no file
    // With a folder at the path, reading falls back to the defaults and writing reports failure.
    // It is removed again so that the save below can succeed.
    fs::create_directory(path);                           // a folder in its place
    EXPECT_EQ(q::read_settings(path), q::Settings{});
    EXPECT_FALSE(q::write_settings(path, q::Settings{}));
    fs::remove(path);

    const q::Settings chosen{.sound = 0, .volume = 55, .full_screen = 0, .show_hud_line = 1, .gamepad = 0};
    // The old file is far longer than any settings text, so the size check after the save fails if
    // old bytes remain behind the new ones.
    std::ofstream(path, std::ios::binary) << std::string(200000, 'x');  // longer than ever read
    EXPECT_EQ(q::read_settings(path), q::Settings{});
    ASSERT_TRUE(q::write_settings(path, chosen));
    EXPECT_EQ(fs::file_size(path), q::format_settings(chosen).size());
    EXPECT_EQ(q::read_settings(path), chosen);
    EXPECT_FALSE(fs::exists(path + ".new"));
    fs::remove_all(folder);
}

}  // namespace
