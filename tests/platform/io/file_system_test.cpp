// File kinds, directory listings and the working directory.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "kit/stream.h"
#include "temp_dir.h"

namespace kit {
namespace {

TEST(FileSystemTest, FileTypeTellsFilesFromDirectories) {
    test::TempDir dir;
    std::ofstream(dir.file("a.txt")) << "x";
    EXPECT_EQ(file_type(dir.file("a.txt")), file_regular);
    EXPECT_EQ(file_type(dir.path().string()), file_directory);
    EXPECT_EQ(file_type(dir.file("none")), file_none);
    EXPECT_EQ(file_type(""), file_none);
}

TEST(FileSystemTest, ListingIncludesDotEntriesAndEndsWithEmptyNames) {
    test::TempDir dir;
    std::ofstream(dir.file("score.sco")) << "x";
    std::ofstream(dir.path() / u8"caf\u00e9.txt") << "x";  // a UTF-8 name whatever the system's code page
    std::filesystem::create_directory(dir.path() / "sub");

    const DirRef listing = read_dir(dir.path().string());
    ASSERT_NE(listing, nullptr);
    std::vector<std::string> names;
    for (std::string name = next_file(listing); !name.empty(); name = next_file(listing)) names.push_back(name);
    EXPECT_EQ(next_file(listing), "") << "the end stays the end";
    std::ranges::sort(names);
    EXPECT_EQ(names, (std::vector<std::string>{".", "..", "caf\u00e9.txt", "score.sco", "sub"}));

    const DirRef closed = read_dir(dir.path().string());
    close_dir(closed);
    EXPECT_EQ(next_file(closed), "");
    EXPECT_EQ(read_dir(dir.file("missing")), nullptr);
    EXPECT_EQ(next_file(nullptr), "");
    close_dir(nullptr);
}

TEST(FileSystemTest, ChangeDirMovesRelativePaths) {
    test::TempDir dir;
    std::filesystem::create_directory(dir.path() / "work");
    std::ofstream(dir.path() / "work" / "here.txt") << "x";
    const std::string before = current_dir();

    ASSERT_TRUE(change_dir(dir.file("work")));
    EXPECT_EQ(std::filesystem::path(current_dir()), std::filesystem::canonical(dir.path() / "work"));
    EXPECT_EQ(file_type("here.txt"), file_regular);
    EXPECT_FALSE(change_dir(dir.file("missing")));
    EXPECT_EQ(std::filesystem::path(current_dir()), std::filesystem::canonical(dir.path() / "work"));

    ASSERT_TRUE(change_dir(before));
    EXPECT_EQ(current_dir(), before);
}

}  // namespace
}  // namespace kit
