// The file and path requesters browsing a folder tree made by the test.
#include "kit/stream.h"
#include "kit/system.h"
#include "modal_script.h"
#include "requester_fixture.h"

namespace orbel_test {
namespace {

// Runs the modal file and path requesters against a real folder tree. Each test first queues its
// steps on a ModalScript and then calls the requester, which returns only when a step has ended
// it; the result and the remembered state are checked after that. Steps look up gadgets when they
// run, because the gadgets exist only while the requester is up. Folder and filter persist in
// requester_memory() between calls, so a test with two calls can check what the second one
// inherits.
class FileRequesters : public RequesterTest {
protected:
    static std::vector<std::string> rows() {
        std::vector<std::string> texts;
        for (const auto& item : find_gadget<orbel::ListBox>()->items) texts.push_back(item.text);
        return texts;
    }
    static std::shared_ptr<orbel::InputField> name_field() { return find_gadget<orbel::InputField>(); }
    // Expected rows for the top of the tree: folders, the "[]" separator row, then the given
    // files. A filter changes only the files, so callers pass just those.
    static std::vector<std::string> root_rows(const std::vector<std::string>& files) {
        std::vector<std::string> all = FolderTree::folders();
        all.push_back("[]");
        all.insert(all.end(), files.begin(), files.end());
        return all;
    }
    // The empty start folder makes the requester begin at requester_memory().last_dir.
    static std::string open_file() { return orbel::file_requester("Open", "", ".*|.PNG|.TXT", ".*", 0); }
};

TEST_F(FileRequesters, ListsTheFolderGoesInAndBackUpAndOpensAClickedFile) {
    ModalScript script;
    // This folder has no subfolders, so the separator follows ".." directly. The steps capture the
    // vector by reference, which works because they run inside open_file() below, while it is
    // still in scope.
    const std::vector<std::string> alpha_rows{"..", "[]", "deep.png", "inner.txt"};
    script.then([] {
        EXPECT_EQ(rows(), root_rows(FolderTree::files()));
        EXPECT_EQ(find_gadget<orbel::ComboBox>("", 0)->selected_text, orbel::requester_memory().last_dir);
    });
    // A click on a file only fills the name field; the requester stays open until a button ends
    // it.
    script.click(list_row("notes.txt")).then([] { EXPECT_EQ(name_field()->text, "notes.txt"); });
    script.click(list_row("alpha")).then([&] {
        EXPECT_EQ(rows(), alpha_rows);  // one click opens a folder ...
        EXPECT_EQ(name_field()->text, "");  // ... and forgets the file chosen before
    });
    script.click(list_row("..")).then([] { EXPECT_EQ(rows(), root_rows(FolderTree::files())); });
    // Where links cannot be made, the plain folder is opened instead. The rows and the final path
    // are the same either way.
    script.click(list_row(FolderTree::links_apply() ? "to_alpha" : "alpha")).then([&] { EXPECT_EQ(rows(), alpha_rows); });
    script.click(list_row("inner.txt")).then([] { EXPECT_EQ(name_field()->text, "inner.txt"); });
    script.click(inside<orbel::Button>("Open"));

    // The folder reached through the link is named as the system names it.
    EXPECT_EQ(open_file(), tree.path("alpha/inner.txt"));
    EXPECT_EQ(orbel::requester_memory().last_dir, tree.path("alpha/"));
    EXPECT_EQ(kit::file_type("inner.txt"), kit::file_regular) << "the working directory is the folder shown";
    EXPECT_EQ(orbel::toolkit().activation_enabled, 1);
    EXPECT_EQ(orbel::toolkit().window_list.size(), 1u);
}

TEST_F(FileRequesters, TheFilterComboFiltersAndIsRememberedForTheNextCall) {
    // These names end in ".txt" while the filter is ".TXT", so matching ignores case. The escapes
    // are UTF-8 bytes.
    const std::vector<std::string> text_files{".hidden.txt", "notes.txt", "\xC3\xBCnicode caf\xC3\xA9.txt"};
    {
        ModalScript script;
        choose_in_combo(script, ".TXT", 1);
        script.then([&] { EXPECT_EQ(rows(), root_rows(text_files)); });
        script.click(inside<orbel::Button>("Cancel"));
        EXPECT_EQ(open_file(), "");
    }
    // Cancel returns an empty string, yet the filter and folder last shown are still remembered.
    EXPECT_EQ(orbel::requester_memory().last_filter, ".TXT");
    EXPECT_EQ(orbel::requester_memory().last_dir, tree.path());

    // Asked for no filter of its list, the next requester starts with the one used last.
    ModalScript script;
    script.then([&] {
        EXPECT_EQ(find_gadget<orbel::ComboBox>("", 1)->selected_text, ".TXT");
        EXPECT_EQ(rows(), root_rows(text_files));
    });
    script.click(inside<orbel::Button>("Cancel"));
    EXPECT_EQ(orbel::file_requester("Open", "", ".*|.PNG|.TXT", "", 0), "");
}

TEST_F(FileRequesters, TypedAndClickedNamesInOpenAndSaveMode) {
    struct Case {
        const char* what;
        int save;
        const char* clicked;  // "" for none
        const char* typed;    // written over the field after the click
        const char* result;
    };
    const Case cases[] = {
        {"open: a clicked file wins", 0, "notes.txt", "other.txt", "notes.txt"},
        {"save: a typed name wins", 1, "notes.txt", "other.txt", "other.txt"},
        {"save: an emptied field keeps the clicked file", 1, "notes.txt", "", "notes.txt"},
        {"save: a new name", 1, "", "new file.txt", "new file.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ModalScript script;
        if (*c.clicked) script.click(list_row(c.clicked));
        // The text is set after the click because clicking a row writes that row's name into the
        // field.
        script.then([&] { name_field()->text = c.typed; });
        script.click(inside<orbel::Button>(c.save ? "Save" : "Open"));
        // The start folder is passed explicitly, so no case depends on where the one before it
        // ended.
        EXPECT_EQ(orbel::file_requester("Files", tree.path(), ".*", ".*", c.save), tree.path(c.result));
    }
}

TEST_F(FileRequesters, ANameTypedIntoTheFieldIsChosen) {
    ModalScript script;
    // Here the text arrives as typed input: the click puts the cursor in the field, and the wait
    // gives it frames to take in the characters. No row is clicked, so open mode uses the typed
    // name.
    script.click(inside<orbel::InputField>()).then([] { hl::type_text("caf\xC3\xA9 menu.txt"); }).wait(10);
    script.click(inside<orbel::Button>("Open"));
    EXPECT_EQ(open_file(), tree.path("caf\xC3\xA9 menu.txt"));
}

TEST_F(FileRequesters, ConfirmingWithNothingChosenAlertsAndStaysOpen) {
    ModalScript script;
    script.click(inside<orbel::Button>("Open")).then([] {
        // The window at the back of the snapshot is the topmost one, here the alert above the
        // requester.
        const auto alert = orbel::toolkit().window_list.snapshot().back();
        EXPECT_EQ(alert->text, "Alert");
    });
    script.click(inside<orbel::Button>("Ok")).wait().then([] {
        const auto requester = orbel::toolkit().window_list.snapshot().back();
        EXPECT_EQ(requester->text, "Open");
        EXPECT_EQ(requester->disabled, 0) << "the requester is active again";
        // Closing the alert must not restore this to 1 early, since the requester below it is
        // still modal. It returns to 1 only when the outermost requester ends.
        EXPECT_EQ(orbel::toolkit().activation_enabled, 0);
    });
    script.click(list_row("pack.zip")).click(inside<orbel::Button>("Open"));
    EXPECT_EQ(open_file(), tree.path("pack.zip"));
}

TEST_F(FileRequesters, AnotherDriveIsShownAndBecomesTheLastFolder) {
    // The root that holds the temporary folder ("/" or "C:/") and the first folder on the way there.
    const std::filesystem::path temp = std::filesystem::temp_directory_path();
    const std::string root = temp.root_path().generic_string();
    // With a temporary folder of /tmp, root is "/" and this is "tmp".
    const std::string first_folder = temp.relative_path().begin()->generic_string();
    ModalScript script;
    script.then([] {
        std::vector<std::string> drives;
        for (const auto& item : find_gadget<orbel::ComboBox>("", 0)->items) drives.push_back(item.text);
        // Guards the index 1 below. A failed ASSERT leaves only this lambda, so the remaining
        // steps still run.
        ASSERT_GE(drives.size(), 2u);
        EXPECT_EQ(drives[0], orbel::requester_memory().last_dir);  // where it started, then the roots
        EXPECT_EQ(drives[1], kit::drive_roots().front().path);
    });
    choose_in_combo(script, root, 0);
    script.then([&] {
        EXPECT_EQ(orbel::requester_memory().last_dir, root);
        const std::vector<std::string> shown = rows();
        // The root's other contents differ between machines, so only the one folder known to be
        // there is looked for.
        EXPECT_NE(std::find(shown.begin(), shown.end(), first_folder), shown.end());
    });
    script.click(inside<orbel::Button>("Cancel"));
    EXPECT_EQ(open_file(), "");
    // The drive change outlives Cancel, both in the memory and as the working directory.
    EXPECT_EQ(orbel::requester_memory().last_dir, root);
    EXPECT_EQ(kit::current_dir(), root);
}

TEST_F(FileRequesters, FoldersThatCannotBeReadShowOnlyTheWayBack) {
    ModalScript script;
    // The row was listed before the folder went, so it can still be clicked although nothing is
    // left to read.
    script.then([&] { std::filesystem::remove(tree.path("with space")); });  // gone while shown
    script.click(list_row("with space")).then([] { EXPECT_EQ(rows(), std::vector<std::string>{".."}); });
    script.click(list_row("..")).then([] { EXPECT_EQ(rows().front(), ".."); });
    if (FolderTree::links_apply()) {  // a link to the folder itself opens the same folder again
        script.click(list_row("self")).then([] {
            std::vector<std::string> expected = root_rows(FolderTree::files());
            // Following the link reads the folder again, so the removed one is missing from the
            // new rows.
            std::erase(expected, "with space");
            EXPECT_EQ(rows(), expected);
        });
    }
    if (FolderTree::permissions_apply()) {  // root reads a mode-000 folder all the same
        // Locking waits until the requester is up. The ".." click afterwards returns to the tree,
        // where the last steps need notes.txt.
        script.then([&] { tree.lock(); });
        script.click(list_row("locked")).then([] { EXPECT_EQ(rows(), std::vector<std::string>{".."}); });
        script.click(list_row(".."));
    }
    script.click(list_row("notes.txt")).click(inside<orbel::Button>("Open"));
    EXPECT_EQ(open_file(), tree.path("notes.txt"));
}

TEST_F(FileRequesters, ARelativeStartFolderIsTakenFromTheWorkingDirectoryOnce) {
    kit::change_dir(tree.path());
    ModalScript script;
    script.then([] { EXPECT_EQ(rows(), (std::vector<std::string>{"..", "[]", "deep.png", "inner.txt"})); });
    script.click(list_row("inner.txt")).click(inside<orbel::Button>("Open"));
    // The requester makes the shown folder the working directory, so resolving "alpha" a second
    // time would look for alpha/alpha.
    EXPECT_EQ(orbel::file_requester("Open", "alpha", ".*", ".*", 0), tree.path("alpha/inner.txt"));
    EXPECT_EQ(orbel::requester_memory().last_dir, tree.path("alpha/"));
}

TEST_F(FileRequesters, TypedPathsAreTakenAsTheyStandAndTypedFoldersAreEntered) {
    // The tree path ends in a slash, so the first parent_path() only strips that and the second
    // goes up: "/tmp/t/" becomes "/tmp/t", then "/tmp".
    const std::string tree_parent = std::filesystem::path(tree.path()).parent_path().parent_path().generic_string();
    struct Case {
        std::string typed, result;
    };
    // A full path is returned unchanged. Relative ones are joined to the shown folder and their
    // dot parts resolved, so "./alpha/../here.txt" ends up directly in the tree.
    std::vector<Case> cases{
        {tree.path("alpha/typed.txt"), tree.path("alpha/typed.txt")},
        {"../outside.txt", tree_parent + "/outside.txt"},
        {"./alpha/../here.txt", tree.path("here.txt")},
    };
#ifdef _WIN32
    cases.push_back({"C:\\x.txt", "C:/x.txt"});  // a drive path, with the system's separator
    cases.push_back({"alpha\\in.txt", tree.path("alpha/in.txt")});
#else
    cases.push_back({"a\\b.txt", tree.path("a\\b.txt")});  // a backslash is part of a name here
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ModalScript script;
        script.then([&] { name_field()->text = c.typed; }).click(inside<orbel::Button>("Save"));
        EXPECT_EQ(orbel::file_requester("Save", tree.path(), ".*", ".*", 1), c.result);
    }

    for (const char* folder : {"alpha", "alpha/", "../" }) {
        SCOPED_TRACE(folder);
        ModalScript script;
        // Confirming a folder name enters the folder and empties the field instead of ending the
        // requester, so a second Save with a file name is needed.
        script.then([&] { name_field()->text = folder; }).click(inside<orbel::Button>("Save")).then([&] {
            EXPECT_EQ(name_field()->text, "");
            EXPECT_EQ(rows().front(), "..");
        });
        script.then([] { name_field()->text = "in.txt"; }).click(inside<orbel::Button>("Save"));
        // tree_parent has no trailing slash, so one is added before the file name is appended.
        const std::string entered = std::string(folder) == "../" ? tree_parent + "/" : tree.path("alpha/");
        EXPECT_EQ(orbel::file_requester("Save", tree.path(), ".*", ".*", 1), entered + "in.txt");
    }
}

TEST_F(FileRequesters, AFolderChosenWithTheKeysIsNotEnteredByTheConfirmClick) {
    ModalScript script;
    script.click(list_row("notes.txt")).then([] { hl::tap_key(kit::vk::home); }).wait(2).then([] {
        // Home moves the selection to ".." without entering it. Unless that row is selected, the
        // Save click below would prove nothing.
        ASSERT_EQ(find_gadget<orbel::ListBox>()->selected_text, "..");
        name_field()->text = "kept.txt";
    });
    script.click(inside<orbel::Button>("Save"));
    // Had the confirm click entered "..", the result would lie in the parent folder instead of the
    // tree.
    EXPECT_EQ(orbel::file_requester("Save", tree.path(), ".*", ".*", 1), tree.path("kept.txt"));
}

TEST_F(FileRequesters, PathRequesterShowsAnotherDrive) {
    const std::string root = std::filesystem::temp_directory_path().root_path().generic_string();
    ModalScript script;
    choose_in_combo(script, root, 0);
    script.then([&] {
        // In the path requester the field holds the shown folder itself, and Select returns it.
        EXPECT_EQ(name_field()->text, root);
        EXPECT_EQ(orbel::requester_memory().last_dir, root);
        EXPECT_EQ(rows().front(), "..");
    });
    script.click(inside<orbel::Button>("Select"));
    EXPECT_EQ(orbel::path_requester("Folder", ""), root);
    EXPECT_EQ(orbel::requester_memory().last_dir, root);
}

TEST_F(FileRequesters, PathRequesterReturnsFoldersEndingInASlash) {
    {
        ModalScript script;
        script.then([&] {
            EXPECT_EQ(rows(), FolderTree::folders());  // folders only, no separator
            EXPECT_EQ(name_field()->text, tree.path());
        });
        script.click(list_row("alpha")).then([&] {
            // Files are left out here, so a folder without subfolders shows only the way back.
            EXPECT_EQ(rows(), std::vector<std::string>{".."});
            EXPECT_EQ(name_field()->text, tree.path("alpha/"));
        });
        script.click(inside<orbel::Button>("Select"));
        EXPECT_EQ(orbel::path_requester("Folder", ""), tree.path("alpha/"));
    }
    EXPECT_EQ(orbel::requester_memory().last_dir, tree.path("alpha/"));

    ModalScript script;
    // This second requester starts in alpha/, remembered from the first. Going up and cancelling
    // returns nothing but still moves the memory to the tree.
    script.click(list_row("..")).click(inside<orbel::Button>("Cancel"));
    EXPECT_EQ(orbel::path_requester("Folder", ""), "");
    EXPECT_EQ(orbel::requester_memory().last_dir, tree.path());
}

}  // namespace
}  // namespace orbel_test
