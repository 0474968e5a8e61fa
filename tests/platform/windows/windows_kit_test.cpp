// The kit's Windows side: the drive list, the user's data folder, the clipboard, the memory figure
// and paths.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <set>
#include <vector>

#include "kit/stream.h"
#include "kit/system.h"
#include "temp_dir.h"
#include "windows/data_folder.h"
#include "windows/drive_kind.h"

namespace kit {
namespace {

TEST(WindowsDrives, KindsByDriveType) {
    // GetDriveTypeW's types: 0 unknown, 1 no root, 2 removable, 3 fixed, 4 remote, 5 CD-ROM, 6 RAM disk.
    EXPECT_FALSE(detail::drive_kind(0).has_value());
    EXPECT_FALSE(detail::drive_kind(1).has_value());
    // Type 7 is outside the known list and maps to other, whereas 0 and 1 above give no kind at
    // all.
    const std::vector<std::pair<unsigned, DriveKind>> kinds{
        {2, DriveKind::removable}, {3, DriveKind::fixed},   {4, DriveKind::remote},
        {5, DriveKind::cdrom},     {6, DriveKind::ramdisk}, {7, DriveKind::other}};
    for (const auto& [type, kind] : kinds) {
        // Fatal, because the next line dereferences the optional.
        ASSERT_TRUE(detail::drive_kind(type).has_value()) << type;
        EXPECT_EQ(*detail::drive_kind(type), kind) << type;
    }
}

TEST(WindowsDrives, LetteredRootsInOrderWithTheSystemDrive) {
    const std::vector<DriveRoot> roots = drive_roots();
    ASSERT_FALSE(roots.empty());
    // One below 'A', so that A itself passes the first comparison. The strict comparison then
    // rules out duplicates as well as a wrong order.
    char previous = 'A' - 1;
    bool system_drive = false;
    for (const DriveRoot& root : roots) {
        ASSERT_EQ(root.path.size(), 3u) << root.path;
        EXPECT_GT(root.path[0], previous) << root.path;
        EXPECT_LE(root.path[0], 'Z') << root.path;
        EXPECT_EQ(root.path.substr(1), ":/") << root.path;
        // Each listed root must answer as a directory at this moment, so a drive that cannot be
        // read would fail here.
        EXPECT_EQ(file_type(root.path), file_directory) << root.path;
        previous = root.path[0];
        // The flag stays false both when C: is missing and when it is listed with another kind
        // than fixed.
        if (root.path == "C:/") system_drive = root.kind == DriveKind::fixed;
    }
    EXPECT_TRUE(system_drive);
}

TEST(WindowsDataFolder, MadeWhenMissingThenEntered) {
    test::TempDir dir;
    // The working directory belongs to the whole process, so it is put back at the end for the
    // tests that follow. Windows also refuses to remove a directory that is still a current one.
    const std::string before = current_dir();
    // The parent named Roaming is missing too, so two levels have to be created.
    ASSERT_TRUE(detail::enter_data_folder(dir.path() / "Roaming"));
    const std::string entered = current_dir();
    EXPECT_EQ(file_type(dir.file("Roaming/Quorvane")), file_directory);
    EXPECT_TRUE(entered.ends_with("/Roaming/Quorvane")) << entered;
    EXPECT_EQ(entered.find('\\'), std::string::npos) << entered;  // paths inside use "/"

    // A relative file name, such as the score file's, lands in the folder.
    std::ofstream("Quorvane.sco") << "x";
    // The unnamed stream above was destroyed at the end of its statement, so the file is already
    // closed here.
    EXPECT_EQ(file_type(dir.file("Roaming/Quorvane/Quorvane.sco")), file_regular);
    ASSERT_TRUE(change_dir(before));
}

TEST(WindowsDataFolder, AFileInTheWayLeavesTheWorkingDirectory) {
    test::TempDir dir;
    std::ofstream(dir.file("Quorvane")) << "not a folder";
    const std::string before = current_dir();
    // The plain file already has the folder's name, so the folder can be neither made nor entered;
    // the call must report that and not stop halfway in another directory.
    EXPECT_FALSE(detail::enter_data_folder(dir.path()));
    EXPECT_EQ(current_dir(), before);
}

TEST(WindowsDataFolder, TheUsersRoamingApplicationData) {
    const std::string before = current_dir();
    // Unlike the tests above, this works in the real profile of the user running it, and the
    // folder remains there afterwards.
    ASSERT_TRUE(enter_user_data_folder());
    EXPECT_TRUE(current_dir().ends_with("/AppData/Roaming/Quorvane")) << current_dir();
    ASSERT_TRUE(change_dir(before));
}

TEST(WindowsClipboard, PlainTextRoundTripThroughTheSystem) {
    init_platform();
    // This replaces whatever the user had on the system clipboard, and the empty text set later
    // leaves it blank. Both calls sit between init_platform and shutdown_platform.
    set_clipboard_text("Quorvane \u00e9t\u00e9 1");  // Latin-1 letters, as the toolkit writes them
    EXPECT_EQ(clipboard_text(), "Quorvane \u00e9t\u00e9 1");
    set_clipboard_text("");
    EXPECT_EQ(clipboard_text(), "");
    shutdown_platform();
}

TEST(WindowsMemory, WorkingSetGrowsWithTouchedMemory) {
    const std::size_t before = memory_in_use();
    ASSERT_GT(before, 0u);
    // 64 MiB, large enough to stand out from the other memory changes of the process.
    constexpr std::size_t size = 64u << 20;
    std::vector<char> block(size);
    std::memset(block.data(), 1, block.size());
    // Only half of the block, 32 MiB, is demanded, because the system decides which pages stay
    // resident.
    EXPECT_GE(memory_in_use(), before + size / 2);
    // Reading the block after the measurement gives the writes a use, so the compiler cannot drop
    // them.
    EXPECT_EQ(block[size / 2], 1);
}

}  // namespace
}  // namespace kit
