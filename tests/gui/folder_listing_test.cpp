// What the file requesters list: order, filter, icons and folders that cannot be read.
#include <cstdlib>
#include <filesystem>

#include "folder_tree.h"
#include "orbel/file_requester.h"
#include "orbel/skin.h"

namespace orbel_test {
namespace {

// Keeps the entries of one kind in the order they were listed, so comparing the result with an
// expected list checks the order as well as the contents.
std::vector<std::string> names(const std::vector<orbel::FolderEntry>& entries, bool folders) {
    std::vector<std::string> found;
    for (const auto& entry : entries)
        if (entry.is_folder == folders) found.push_back(entry.name);
    return found;
}

// Calls with the ".*" filter and folders_only off, which lets every file of the tree through.
TEST(FolderListing, FoldersFirstThenFilesEachByNameAnyCase) {
    FolderTree tree;
    const auto entries = orbel::folder_entries(tree.path(), ".*", false);
    // An unreadable folder gives an empty result, so this must stop the test before the result is
    // dereferenced below.
    ASSERT_TRUE(entries);
    // The loop of links (loop_a, loop_b) leads nowhere and is left out; the folders all come first.
    std::vector<std::string> order;
    for (const auto& entry : *entries) order.push_back(entry.name);
    // The expected order shows the letter-case rule: "alpha" comes before "Beta", while plain byte
    // order would put the capital B first. The ".." entry leads the folders.
    std::vector<std::string> expected = FolderTree::folders();
    for (const std::string& file : FolderTree::files()) expected.push_back(file);
    EXPECT_EQ(order, expected);
}

TEST(FolderListing, FilterByExtensionInAnyLetterCase) {
    FolderTree tree;
    struct Case {
        // Matched against the end of the file name in any letter case. An empty filter accepts
        // every file, just as ".*" does.
        const char* filter;
        bool folders_only;
        std::vector<std::string> files;
    };
    const Case cases[] = {
        {".png", false, {"picture.PNG"}},
        {".TXT", false, {".hidden.txt", "notes.txt", "\xC3\xBCnicode caf\xC3\xA9.txt"}},
        {".Jpg", false, {}},  // photo.jpeg ends in "JPEG"
        {"", false, FolderTree::files()},
        {".*", true, {}},
    };
    for (const Case& c : cases) {
        const auto entries = orbel::folder_entries(tree.path(), c.filter, c.folders_only);
        ASSERT_TRUE(entries);
        EXPECT_EQ(names(*entries, false), c.files) << c.filter;
        // The filter touches files only: the same folders are expected in every case, ".."
        // included, even when no file matches.
        EXPECT_EQ(names(*entries, true), FolderTree::folders()) << c.filter;
    }
}

// With four characters compared, "photo.jpeg" is judged by "jpeg", which has no dot and matches no
// kind. ".png" is exactly four characters and matches, while "png" is too short and gets the
// default icon.
TEST(FolderListing, IconsByTheLastFourCharacters) {
    const std::pair<const char*, const char*> cases[] = {
        {"a.bmp", "Icon_Picture"},  {"b.MPG", "Icon_Picture"}, {"c.php", "Icon_Web"},
        {"d.Wav", "Icon_Sound"},    {"e.lha", "Icon_Archive"}, {"f.log", "Icon_Document"},
        {"g.dll", "Icon_Program"},  {"photo.jpeg", "Icon_Default"}, {"README", "Icon_Default"},
        {".png", "Icon_Picture"},   {"png", "Icon_Default"},
    };
    for (const auto& [name, stem] : cases) EXPECT_EQ(orbel::file_icon(name), orbel::skin_picture(stem)) << name;
    EXPECT_EQ(orbel::folder_icon(), orbel::skin_picture("Icon_Folder"));
}

TEST(FolderListing, AFolderThatCannotBeReadGivesNothing) {
    FolderTree tree;
    EXPECT_FALSE(orbel::folder_entries(tree.path("notes.txt"), ".*", false));
    EXPECT_FALSE(orbel::folder_entries(tree.path("missing"), ".*", false));
    // This call removes a folder only when it is empty, and the fixture puts nothing into "with
    // space".
    std::filesystem::remove(tree.path("with space"));  // removed while it was listed
    EXPECT_FALSE(orbel::folder_entries(tree.path("with space"), ".*", false));
    if (FolderTree::permissions_apply()) {  // as root a mode-000 folder is still readable
        // The fixture's destructor gives the owner all rights again before it deletes the tree, so
        // the test need not unlock the folder.
        tree.lock();
        EXPECT_FALSE(orbel::folder_entries(tree.path("locked"), ".*", false));
    }
}

TEST(FolderListing, AFolderThatCanBeReadButNotEnteredStillOffersTheWayBack) {
#ifdef _WIN32
    GTEST_SKIP() << "no such folder modes on Windows";
#else
    FolderTree tree;
    namespace fs = std::filesystem;
    // Read permission without execute lets the names be read but nothing inside be reached. The
    // others_read bit matters to the child process below, whose user does not own the folder.
    tree.lock(fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);  // r--r--r--
    // Shared by both paths: a normal user checks it in this process, root in a child whose exit
    // code carries the answer, 0 for the expected listing, 1 for another one and 2 if root could
    // not be given up. The group is changed first, since after setuid the process may no longer
    // change it.
    const auto offers_way_back = [&] {
        const auto entries = orbel::folder_entries(tree.path("locked"), ".*", false);
        return entries && entries->size() == 1 && entries->front().name == ".." && entries->front().is_folder;
    };
    if (FolderTree::permissions_apply()) {
        EXPECT_TRUE(offers_way_back());
        return;
    }
    // Root enters every folder: the listing is made in a child process that gave up root.
    EXPECT_EXIT(
        {
            if (::setgid(65534) != 0 || ::setuid(65534) != 0) std::_Exit(2);
            std::_Exit(offers_way_back() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
#endif
}

TEST(FolderListing, LinksToFoldersListTheirTarget) {
    if (!FolderTree::links_apply()) GTEST_SKIP() << "no symbolic links in this build";
    FolderTree tree;
    const auto through_link = orbel::folder_entries(tree.path("to_alpha"), ".*", false);
    ASSERT_TRUE(through_link);
    EXPECT_EQ(names(*through_link, false), (std::vector<std::string>{"deep.png", "inner.txt"}));
    // The link "self" points to ".", so each step leads back to the root and the root's own
    // folders are expected.
    const auto itself = orbel::folder_entries(tree.path("self/self/self"), ".*", false);
    ASSERT_TRUE(itself);
    EXPECT_EQ(names(*itself, true), FolderTree::folders());
}

}  // namespace
}  // namespace orbel_test
