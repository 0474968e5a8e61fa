// File kinds, directory listings and the working directory.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "io/utf8_path.h"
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
    // An empty path counts as no file, not as the working directory.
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
    // An empty name marks the end of the listing, so it can never stand for an entry.
    for (std::string name = next_file(listing); !name.empty(); name = next_file(listing)) names.push_back(name);
    EXPECT_EQ(next_file(listing), "") << "the end stays the end";
    // A directory lists its entries in no fixed order, so they are sorted before the comparison.
    std::ranges::sort(names);
    EXPECT_EQ(names, (std::vector<std::string>{".", "..", "caf\u00e9.txt", "score.sco", "sub"}));

    const DirRef closed = read_dir(dir.path().string());
    // Closing drops the entries not yet read: asking again gives the end mark rather than a name.
    close_dir(closed);
    EXPECT_EQ(next_file(closed), "");
    EXPECT_EQ(read_dir(dir.file("missing")), nullptr);
    // A null listing, which is what read_dir returns for a missing folder, acts as an empty one
    // and may be closed too.
    EXPECT_EQ(next_file(nullptr), "");
    close_dir(nullptr);
}

TEST(FileSystemTest, ChangeDirMovesRelativePaths) {
    test::TempDir dir;
    std::filesystem::create_directory(dir.path() / "work");
    std::ofstream(dir.path() / "work" / "here.txt") << "x";
    // The working directory belongs to the whole process, so it is saved here and restored at the
    // end for the tests that follow.
    const std::string before = current_dir();

    ASSERT_TRUE(change_dir(dir.file("work")));
    // The system reports the folder with symbolic links resolved, while the temporary path may go
    // through one, hence canonical.
    EXPECT_EQ(std::filesystem::path(current_dir()), std::filesystem::canonical(dir.path() / "work"));
    EXPECT_EQ(file_type("here.txt"), file_regular);
    EXPECT_FALSE(change_dir(dir.file("missing")));
    // A failed change leaves the working directory where it was.
    EXPECT_EQ(std::filesystem::path(current_dir()), std::filesystem::canonical(dir.path() / "work"));

    ASSERT_TRUE(change_dir(before));
    EXPECT_EQ(current_dir(), before);
}

TEST(FileSystemTest, NamesThatAreNotValidUtf16BecomeReplacementCharacters) {
    // Windows file names are UTF-16 that need not be valid: a lone surrogate must not throw.
    const struct {
        // Each lone surrogate becomes one U+FFFD (EF BF BD) and its neighbours survive, while a
        // proper pair such as U+1F600 becomes one four-byte sequence. One expected string is split
        // in two because a following b would be read as part of the hex escape.
        std::u16string units;
        std::string utf8;
    } cases[] = {
        {u"caf\u00e9", "caf\xC3\xA9"},
        {u"\U0001F600.txt", "\xF0\x9F\x98\x80.txt"},
        {{u'a', char16_t(0xD800), u'b'}, "a\xEF\xBF\xBD" "b"},  // a high surrogate alone
        {{char16_t(0xDC00), u'x'}, "\xEF\xBF\xBDx"},           // a low one first
        {{u'x', char16_t(0xD83D)}, "x\xEF\xBF\xBD"},           // cut off at the end
    };
    for (const auto& c : cases) EXPECT_EQ(detail::utf8_from_utf16(c.units), c.utf8);
}

TEST(FileSystemTest, ResolvePathTakesRelativePathsAgainstTheFolder) {
    // Built from the system's own root, so the same cases work with and without a drive letter.
    // "../up.txt" drops dir from base/dir/ and gives base/up.txt; an absolute path ignores the
    // base.
    const std::string base = std::filesystem::temp_directory_path().root_path().generic_string() + "base/dir/";
    const std::string root = std::filesystem::temp_directory_path().root_path().generic_string();
    const std::pair<std::string, std::string> cases[] = {
        {"name.txt", base + "name.txt"},
        {"sub/", base + "sub/"},
        {"../up.txt", root + "base/up.txt"},
        {"./a/../b", base + "b"},
        {root + "elsewhere/x", root + "elsewhere/x"},
    };
    for (const auto& [path, resolved] : cases) EXPECT_EQ(resolve_path(base, path), resolved) << path;
#ifdef _WIN32
    EXPECT_EQ(resolve_path("D:/dir/", "C:\\x.txt"), "C:/x.txt");
    // A path with a leading slash but no drive takes the drive of the folder and drops the rest of
    // it.
    EXPECT_EQ(resolve_path("D:/dir/", "/tmp/x"), "D:/tmp/x");
    EXPECT_EQ(resolve_path("D:/dir/", "a\\b"), "D:/dir/a/b");
#else
    // Outside Windows a backslash is an ordinary character in a name, so it must not be turned
    // into a slash.
    EXPECT_EQ(resolve_path("/dir/", "a\\b"), "/dir/a\\b");
#endif
}

}  // namespace
}  // namespace kit
