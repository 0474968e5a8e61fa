// The file and path requesters: one browsing window, two ways of answering.
#include "orbel/file_requester.h"

#include <algorithm>

#include "core/modal_loop.h"
#include "core/requester_lists.h"
#include "core/requester_window.h"
#include "core/requester_paths.h"
#include "kit/graphics.h"
#include "kit/stream.h"
#include "orbel/button.h"
#include "orbel/combo_box.h"
#include "orbel/input_field.h"
#include "orbel/label.h"
#include "orbel/list_box.h"
#include "orbel/message_box.h"
#include "orbel/mouse_state.h"
#include "orbel/skin.h"
#include "orbel/window.h"

namespace orbel {
namespace {

constexpr int window_width = 400, window_height = 350;
constexpr int name_max_length = 255;

// The window both requesters browse in, and the folder it shows.
struct Browser : RequesterWindow {
    std::shared_ptr<ComboBox> drives;
    std::shared_ptr<ListBox> list;
    std::shared_ptr<InputField> name;
    std::string folder;  // the folder shown, ending in "/"
    std::vector<FolderEntry> shown;

    Browser(const std::string& title, const std::string& confirm_caption, int name_chars)
        : RequesterWindow(make_requester_window(title, window_width, window_height, confirm_caption, 295, 290)) {
        Label::create(window, "Drives:", 10, 12, align::left, scheme().requester_text);
        drives = ComboBox::create(window, 70, 10, 320);
        list = ListBox::create(window, 10, 35, 380, 14);
        name = InputField::create(window, "", 10, 270, name_chars, name_max_length);

        // The folder it starts in heads the drive choice, and is chosen.
        const std::string& start = requester_memory().last_dir;
        drives->add_item(start, "");
        list_drives(*drives);
        drives->select_text(start, 1);
    }

    // Shows the folder (an absolute path), naming it as the system does once it is entered. The
    // working directory changes once, so a relative step can never be taken twice.
    void show(const std::string& target, std::string_view filter, bool folders_only) {
        const bool entered = kit::change_dir(target);
        shown = fill_folder_list(target, *list, filter, folders_only);
        const std::string here = entered ? kit::current_dir() : "";
        folder = with_slash(here.empty() ? target : here);
    }

    // The last click ended on the list (not a release elsewhere after choosing with the keys).
    bool released_on_list() const {
        return MouseState::left_released &&
               MouseState::over(list->screen_x, list->screen_y, list->width, list->height, false);
    }

    // The entry was listed as a folder (it may have gone since, and then shows empty).
    bool leads_to_folder(const std::string& entry) const {
        return std::ranges::any_of(shown, [&](const FolderEntry& e) { return e.is_folder && e.name == entry; });
    }

    // The user picked another drive or root: it is shown and becomes `last_dir`.
    bool drive_changed(std::string_view filter, bool folders_only) {
        const std::string drive = drives->selected_text;
        if (drive == requester_memory().last_dir) return false;
        show(drive, filter, folders_only);
        requester_memory().last_dir = drive;
        return true;
    }

    // After an alert the requester is the active window again.
    void alert(const std::string& text) {
        message_box("Alert", text, buttons::ok, icon::alert);
        window->activate();
    }
};

// The filter initially chosen: the one asked for, else the one of the last call, else the first.
void choose_filter(ComboBox& filters, std::string_view entries, const std::string& initial) {
    fill_combo(filters, entries, initial);
    if (filters.selected_text.empty()) filters.select_text(requester_memory().last_filter, 1);
    if (filters.selected_text.empty()) filters.set_item_state(1, combo_item_state::chosen);
}

// The folder a requester starts in: the one asked for, taken against the working directory once,
// else the one it was left in.
void choose_start_folder(const std::string& start) {
    if (!start.empty()) requester_memory().last_dir = with_slash(kit::resolve_path(kit::current_dir(), start));
}

// A typed path that names a folder (it ends in a separator, or such a folder exists) is entered
// rather than returned.
bool names_folder(const std::string& path) {
    return path.ends_with('/') || kit::file_type(path) == kit::file_directory;
}

}  // namespace

std::string file_requester(const std::string& title, const std::string& start, std::string_view filters,
                           const std::string& initial_filter, int save) {
    RequesterMemory& memory = requester_memory();
    choose_start_folder(start);
    Browser browser(title, save == 1 ? "Save" : "Open", 35);
    const auto filter_combo = ComboBox::create(browser.window, 300, 270, 90);
    choose_filter(*filter_combo, filters, initial_filter);
    std::string filter = filter_combo->selected_text;
    browser.show(memory.last_dir, filter, false);
    browser.window->activate();

    std::string file_name, result;
    const auto forget_file = [&] {
        file_name.clear();
        browser.name->text.clear();
    };
    const auto remember_on_cancel = [&] {
        memory.last_dir = browser.folder;
        memory.last_filter = filter;
    };
    const bool answered = run_modal([&] {
        const std::string selected = browser.list->selected_text;
        if (MouseState::left_released && !selected.empty()) {
            if (browser.leads_to_folder(selected)) {
                if (browser.released_on_list()) {
                    browser.show(entry_path(browser.folder, selected), filter, false);
                    forget_file();
                }
            } else if (selected != file_name) {
                file_name = selected;
                browser.name->text = file_name;
            }
        }
        if (browser.drive_changed(filter, false)) forget_file();
        if (filter_combo->selected_text != filter) {
            filter = filter_combo->selected_text;
            browser.show(browser.folder, filter, false);
            forget_file();
        }

        if (browser.cancel->clicked()) {
            remember_on_cancel();
            return true;
        }
        if (!browser.confirm->clicked()) return false;
        const std::string& typed = browser.name->text;
        if (file_name.empty() && typed.empty()) {
            browser.alert("You must select a file before validate !");
            return false;
        }
        // Open: a file clicked in the list wins. Save: a name typed over it wins. A typed path
        // may lead anywhere; a typed folder is entered.
        const bool typed_wins = file_name.empty() || (save == 1 && typed != file_name && !typed.empty());
        if (!typed_wins) {
            result = browser.folder + file_name;
        } else if (const std::string path = kit::resolve_path(browser.folder, typed); names_folder(path)) {
            browser.show(with_slash(path), filter, false);
            forget_file();
            return false;
        } else {
            result = path;
        }
        memory.last_dir = browser.folder;
        memory.last_filter = filter;
        return true;
    });
    if (!answered) remember_on_cancel();
    browser.window->free();
    return result;
}

std::string path_requester(const std::string& title, const std::string& start) {
    RequesterMemory& memory = requester_memory();
    choose_start_folder(start);
    Browser browser(title, "Select", 47);
    browser.show(memory.last_dir, every_file, true);
    browser.window->activate();

    std::string result;
    const bool answered = run_modal([&] {
        browser.name->text = browser.folder;  // it shows the folder; typing into it changes nothing
        const std::string selected = browser.list->selected_text;
        if (MouseState::left_released && !selected.empty() && browser.leads_to_folder(selected))
            browser.show(entry_path(browser.folder, selected), every_file, true);
        browser.drive_changed(every_file, true);

        if (browser.cancel->clicked()) {
            memory.last_dir = browser.folder;
            return true;
        }
        if (!browser.confirm->clicked()) return false;
        result = browser.folder;
        memory.last_dir = browser.folder;
        return true;
    });
    if (!answered) memory.last_dir = browser.folder;  // as "Cancel" does
    browser.window->free();
    return result;
}

}  // namespace orbel
