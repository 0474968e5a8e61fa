// The Linux drive list (the root, the home folder and the media read from the mount table) and
// the program's own folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "io/mount_table.h"
#include "kit/stream.h"
#include "kit/system.h"
#include "temp_dir.h"

namespace kit {
namespace {

TEST(DriveRootsTest, RootAndHomeComeFirstWithTrailingSlashes) {
    const char* saved = std::getenv("HOME");
    // Copied at once, because the setenv below may invalidate the pointer that getenv returned.
    const std::string home = saved ? saved : "";
    setenv("HOME", "/home/pilot", 1);
    const std::vector<DriveRoot> roots = drive_roots();
    // Put back before the first check, as a failing ASSERT leaves the test at that point.
    setenv("HOME", home.c_str(), 1);

    ASSERT_GE(roots.size(), 2u);
    EXPECT_EQ(roots[0].path, "/");
    EXPECT_EQ(roots[1].path, "/home/pilot/");
    for (const DriveRoot& root : roots) EXPECT_TRUE(root.path.ends_with("/")) << root.path;
}

TEST(DriveRootsTest, MediaMountsWithTheirKinds) {
    test::TempDir dir;
    // The temporary stream closes at the end of this statement, so the table is fully written
    // before it is read. The mount table writes a space in a path as octal \040.
    std::ofstream(dir.file("mounts"))
        << "/dev/sda1 / ext4 rw 0 0\n"
           "proc /proc proc rw 0 0\n"
           "/dev/sdb1 /media/pilot/USB\\040STICK vfat rw 0 0\n"
           "/dev/sr0 /media/pilot/DISC iso9660 ro 0 0\n"
           "server:/share /mnt/share nfs4 rw 0 0\n"
           "tmpfs /mnt/ram tmpfs rw 0 0\n"
           "portal /run/media/pilot/phone fuse.portal rw 0 0\n"
           "/dev/sdc1 /mnt ext4 rw 0 0\n"  // the folder itself is no medium
           "/dev/sdd1 /mediaX/x ext4 rw 0 0\n";
    const std::vector<DriveRoot> roots = detail::media_roots(dir.file("mounts"));
    // The kind follows the file system type: vfat is removable, iso9660 a CD-ROM, nfs4 remote,
    // tmpfs a RAM disk, and the fuse type falls to other. Table order is kept. The root, /proc,
    // /mnt itself and /mediaX are left out, since a medium must lie below one of the media
    // folders.
    const std::vector<std::pair<std::string, DriveKind>> expected{
        {"/media/pilot/USB STICK/", DriveKind::removable}, {"/media/pilot/DISC/", DriveKind::cdrom},
        {"/mnt/share/", DriveKind::remote},                {"/mnt/ram/", DriveKind::ramdisk},
        {"/run/media/pilot/phone/", DriveKind::other}};
    ASSERT_EQ(roots.size(), expected.size());
    for (std::size_t i = 0; i < roots.size(); ++i) {
        EXPECT_EQ(roots[i].path, expected[i].first);
        EXPECT_EQ(roots[i].kind, expected[i].second) << roots[i].path;
    }
    // A table that cannot be read means no media, not an error.
    EXPECT_TRUE(detail::media_roots(dir.file("missing")).empty());
}

TEST(DriveRootsTest, ProgramDirHoldsThisTest) {
    const std::string folder = program_dir();
    ASSERT_TRUE(folder.ends_with("/")) << folder;
    // Looks for the test's own executable, so this depends on the program being named io_test.
    EXPECT_EQ(file_type(folder + "io_test"), file_regular) << folder;
}

}  // namespace
}  // namespace kit
