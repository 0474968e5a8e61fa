// A small folder tree made on disk for the file requester tests: a file of each icon kind, hidden
// entries, names with spaces and UTF-8, sub-folders, and where the system makes them a link to a
// folder, a link loop and a link to the folder itself. Removed again with the fixture.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace orbel_test {

class FolderTree {
public:
    FolderTree() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root_ = std::filesystem::temp_directory_path() /
                ("orbel_tree_" + std::to_string(::getpid()) + "_" + info->test_suite_name() + "_" + info->name());
        std::filesystem::remove_all(root_);
        for (const char* folder : {"alpha", "Beta", "with space", ".hidden_dir", "locked"})
            std::filesystem::create_directories(root_ / folder);
        for (const char* file : {"picture.PNG", "song.ogg", "page.htm", "pack.zip", "notes.txt", "tool.exe",
                                 "photo.jpeg", "\xC3\xBCnicode caf\xC3\xA9.txt", ".hidden.txt", "alpha/inner.txt",
                                 "alpha/deep.png"})
            std::ofstream(root_ / std::u8string(reinterpret_cast<const char8_t*>(file))) << "x";
        if (!links_apply()) return;
        std::filesystem::create_directory_symlink("alpha", root_ / "to_alpha");
        std::filesystem::create_directory_symlink(".", root_ / "self");
        std::filesystem::create_symlink("loop_b", root_ / "loop_a");
        std::filesystem::create_symlink("loop_a", root_ / "loop_b");
    }
    ~FolderTree() {
        std::error_code ignored;
        std::filesystem::permissions(root_ / "locked", std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(root_, ignored);
    }
    FolderTree(const FolderTree&) = delete;
    FolderTree& operator=(const FolderTree&) = delete;

    // The tree's folder as the system names it, ending in "/".
    std::string path() const { return std::filesystem::canonical(root_).generic_string() + "/"; }
    std::string path(const std::string& inside) const { return path() + inside; }

    // The listing of the root, in order.
    static std::vector<std::string> folders() {
        if (!links_apply()) return {"..", ".hidden_dir", "alpha", "Beta", "locked", "with space"};
        return {"..", ".hidden_dir", "alpha", "Beta", "locked", "self", "to_alpha", "with space"};
    }
    static std::vector<std::string> files() {
        return {".hidden.txt", "notes.txt", "pack.zip",  "page.htm", "photo.jpeg",
                "picture.PNG", "song.ogg",  "tool.exe", "\xC3\xBCnicode caf\xC3\xA9.txt"};
    }

    // The Windows build's file-system library makes no symbolic links (and Windows lets few users
    // make them): there the tree has none.
    static bool links_apply() {
#ifdef _WIN32
        return false;
#else
        return true;
#endif
    }
    // A mode-000 folder stays readable to root, who runs the tests in CI; Windows has no such modes.
    static bool permissions_apply() {
#ifdef _WIN32
        return false;
#else
        return ::geteuid() != 0;
#endif
    }
    // The "locked" folder gets the mode (none by default).
    void lock(std::filesystem::perms mode = std::filesystem::perms::none) const {
        std::filesystem::permissions(root_ / "locked", mode);
    }

private:
    std::filesystem::path root_;
};

}  // namespace orbel_test
