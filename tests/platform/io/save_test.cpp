// Saving a file over an old one: the new content arrives whole, or the old file stays as it was
// and the caller learns why. On Linux also on a small file system filled to the brim and on a
// read-only one, each a tmpfs the test mounts (as root; elsewhere the full disk is skipped and
// the read-only folder is a folder without write permission).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "kit/stream.h"
#include "temp_dir.h"

#ifdef __linux__
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

namespace kit {
namespace {

namespace fs = std::filesystem;

std::string file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ReplaceFile, ReplacesTheWholeContentAndLeavesNothingBeside) {
    test::TempDir dir;
    const std::string path = dir.file("Quorvane.sco");
    ASSERT_TRUE(replace_file(path, "first"));
    const SaveResult saved = replace_file(path, std::string(40000, 'x'));
    EXPECT_TRUE(saved.ok) << saved.error;
    EXPECT_TRUE(saved.error.empty());
    EXPECT_EQ(file_bytes(path), std::string(40000, 'x'));
    EXPECT_FALSE(fs::exists(path + ".new"));
    ASSERT_TRUE(replace_file(path, ""));
    EXPECT_EQ(fs::file_size(path), 0u);
}

TEST(ReplaceFile, AStepThatFailsKeepsWhatWasThereAndNamesTheStep) {
    struct Case {
        const char* what;
        const char* name;
        void (*block)(const std::string& path);
        const char* step;
    };
    const Case cases[] = {
        {"a folder in the temporary's place", "Quorvane.sco", [](const std::string& p) { fs::create_directory(p + ".new"); },
         "creating"},
        {"a folder in the file's place", "quorvane.cfg",
         [](const std::string& p) {
             fs::remove(p);
             fs::create_directories(p + "/inside");
         },
         "renaming"},
        {"no such folder", "missing/4700-6.qrp", [](const std::string&) {}, "creating"},
    };
    for (const Case& c : cases) {
        test::TempDir dir;
        const std::string path = dir.file(c.name);
        const bool had_file = fs::is_directory(fs::path(path).parent_path());
        if (had_file) {
            ASSERT_TRUE(replace_file(path, "old"));
        }
        c.block(path);
        const auto before = fs::is_regular_file(path) ? file_bytes(path) : std::string("(no file)");
        const SaveResult saved = replace_file(path, "new");
        EXPECT_FALSE(saved) << c.what;
        EXPECT_FALSE(saved.ok);
        EXPECT_EQ(saved.error.rfind(c.step, 0), 0u) << c.what << ": " << saved.error;
        EXPECT_EQ(fs::is_regular_file(path) ? file_bytes(path) : std::string("(no file)"), before) << c.what;
        EXPECT_FALSE(fs::is_regular_file(path + ".new")) << c.what << ": the temporary is left behind";
    }
}

#ifdef __linux__
// A tmpfs of its own under the test's folder, unmounted afterwards.
class SmallDisk : public ::testing::Test {
protected:
    void SetUp() override {
        mount_point_ = dir_.path() / "disk";
        fs::create_directory(mount_point_);
        mounted_ = ::mount("tmpfs", mount_point_.c_str(), "tmpfs", 0, "size=256k") == 0;
        mount_error_ = mounted_ ? "" : std::strerror(errno);
    }
    void TearDown() override {
        if (mounted_) ::umount2(mount_point_.c_str(), MNT_DETACH);
    }
    std::string file(const std::string& name) const { return (mount_point_ / name).string(); }
    // Fills the file system until not one more byte fits.
    void fill_to_the_brim() const {
        std::FILE* filler = std::fopen(file("filler").c_str(), "wb");
        ASSERT_NE(filler, nullptr);
        std::setvbuf(filler, nullptr, _IONBF, 0);
        const std::string block(4096, 'f');
        while (std::fwrite(block.data(), 1, block.size(), filler) == block.size()) {
        }
        while (std::fwrite("f", 1, 1, filler) == 1) {
        }
        std::fclose(filler);
        std::FILE* more = std::fopen(file("more").c_str(), "wb");
        ASSERT_NE(more, nullptr);
        EXPECT_EQ(std::fwrite("x", 1, 1, more) == 1 && std::fflush(more) == 0, false) << "the disk is not full";
        std::fclose(more);
        fs::remove(file("more"));
    }

    test::TempDir dir_;
    fs::path mount_point_;
    bool mounted_ = false;
    std::string mount_error_;
};

struct SavedFile {
    const char* what;
    const char* name;
    std::size_t size;
};

// The player's files at their usual sizes: a table of five, a short game's replay and a long one's.
const SavedFile saved_files[] = {
    {"a 53-byte score file", "Quorvane.sco", 53},
    {"an 800-byte replay", "800-1.qrp", 800},
    {"a 40 KB replay", "40000-9.qrp", 40000},
};

TEST_F(SmallDisk, OnAFullDiskEverySaveFailsAndTheOldFileStays) {
    if (!mounted_) GTEST_SKIP() << "no tmpfs can be mounted here (" << mount_error_ << "): the full disk needs root";
    for (const SavedFile& f : saved_files) ASSERT_TRUE(replace_file(file(f.name), std::string(f.size, 'o'))) << f.what;
    fill_to_the_brim();
    for (const SavedFile& f : saved_files) {
        const SaveResult saved = replace_file(file(f.name), std::string(f.size, 'n'));
        EXPECT_FALSE(saved) << f.what;
        EXPECT_NE(saved.error.find(std::strerror(ENOSPC)), std::string::npos) << f.what << ": " << saved.error;
        EXPECT_EQ(file_bytes(file(f.name)), std::string(f.size, 'o')) << f.what;
        EXPECT_FALSE(fs::exists(file(f.name) + ".new")) << f.what;
    }
    // A stream's bytes wait in its buffer: the close is what finds no room for them.
    const StreamRef stream = open_stream(file("buffered.dat"), false, true);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(write_bytes(stream, std::string(53, 's').data(), 53), 53u);
    EXPECT_FALSE(close_stream(stream));
}

TEST_F(SmallDisk, InAReadOnlyFolderEverySaveFailsAndTheOldFileStays) {
    fs::path folder = mount_point_;
    if (mounted_) {
        for (const SavedFile& f : saved_files) ASSERT_TRUE(replace_file(file(f.name), std::string(f.size, 'o')));
        ASSERT_EQ(::mount(nullptr, mount_point_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0) << std::strerror(errno);
    } else {
        if (::geteuid() == 0) GTEST_SKIP() << "no tmpfs can be mounted here (" << mount_error_ << ") and root writes anywhere";
        for (const SavedFile& f : saved_files) ASSERT_TRUE(replace_file(file(f.name), std::string(f.size, 'o')));
        fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    }
    for (const SavedFile& f : saved_files) {
        const SaveResult saved = replace_file(file(f.name), std::string(f.size, 'n'));
        EXPECT_FALSE(saved) << f.what;
        EXPECT_EQ(saved.error.rfind("creating", 0), 0u) << f.what << ": " << saved.error;
        EXPECT_EQ(file_bytes(file(f.name)), std::string(f.size, 'o')) << f.what;
    }
    if (!mounted_) fs::permissions(folder, fs::perms::owner_all);
}
#endif

}  // namespace
}  // namespace kit
