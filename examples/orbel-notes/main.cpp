// orbel-notes: a list of notes kept in a text file, one note a line. The menu bar's File menu
// makes a new list, opens and saves files through the file requester and quits; Edit adds the
// note typed in the field or removes the selected one (as do the buttons). Unsaved changes are
// offered for saving before they would be lost.
//
//   orbel-notes [FILE]              opens FILE at the start
//   orbel-notes --headless FILE     runs without a screen: opens FILE through File > Open, adds
//                                   the note "Buy milk", saves, quits, and prints the notes
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "headless_hand.h"
#include "kit/headless.h"
#include "kit/kit.h"
#include "notes_file.h"
#include "orbel/orbel.h"

namespace notes {
namespace {

// The File menu's items, in order (the headless script chooses them by place).
enum FileItem { file_new = 1, file_open, file_save, file_save_as, file_separator, file_quit };

class NotesApp {
public:
    NotesApp() {
        file_menu->add_item("New");
        file_menu->add_item("Open...");
        file_menu->add_item("Save");
        file_menu->add_item("Save as...");
        file_menu->add_item("[]");
        file_menu->add_item("Quit");
        edit_menu->add_item("Add note");
        edit_menu->add_item("Remove note");
        show_title();
    }

    // One frame: clicks and menu choices are read after gui_frame, in the frame they complete.
    void frame() {
        kit::clear_screen();
        orbel::gui_frame();
        if (add_button->clicked()) add_note();
        if (remove_button->clicked()) remove_note();
        take_menu_choice(*edit_menu);
        take_menu_choice(*file_menu);
        if (kit::close_requested() && running_) {
            // The system's request cannot be taken back: offer to save, then end either way.
            if (dirty_ && orbel::message_box("Notes", "Save the changes to " + shown_name() + "?",
                                             orbel::buttons::yes_no, orbel::icon::warning) == orbel::answer::ok_or_yes)
                save(false);
            running_ = false;
        }
        kit::flip_frame();
    }

    bool running() const { return running_; }

    // Opens the file; false when it cannot be read (the notes stay as they were).
    bool open_file(const std::string& path) {
        const auto read = read_notes(path);
        if (!read) {
            orbel::message_box("Notes", "Cannot read|" + path, orbel::buttons::ok, orbel::icon::alert);
            return false;
        }
        list->clear();
        for (const std::string& note : *read) list->add_item(note);
        path_ = path;
        dirty_ = false;
        show_title();
        return true;
    }

    std::vector<std::string> notes() const {
        std::vector<std::string> texts;
        for (const orbel::ListItem& item : list->items) texts.push_back(item.text);
        return texts;
    }

    std::shared_ptr<orbel::Menu> file_menu = orbel::Menu::create("File");
    std::shared_ptr<orbel::Menu> edit_menu = orbel::Menu::create("Edit");
    orbel::WindowRef window =
        orbel::Window::create("Notes", 120, 80, 560, 400, 0, 1, 0, orbel::window_style::framed);
    std::shared_ptr<orbel::ListBox> list = orbel::ListBox::create(window, 10, 10, 520, 15);
    std::shared_ptr<orbel::InputField> field = orbel::InputField::create(window, "", 10, 325, 40, 200);
    std::shared_ptr<orbel::Button> add_button = orbel::Button::create(window, "Add", 330, 322, 90);
    std::shared_ptr<orbel::Button> remove_button = orbel::Button::create(window, "Remove", 430, 322, 100);

private:
    void take_menu_choice(orbel::Menu& menu) {
        const std::string chosen = menu.chosen;
        if (chosen.empty()) return;
        menu.chosen.clear();  // the application clears what it has read
        if (chosen == "Add note") add_note();
        if (chosen == "Remove note") remove_note();
        if (chosen == "New" && may_discard()) {
            list->clear();
            path_.clear();
            dirty_ = false;
            show_title();
        }
        if (chosen == "Open..." && may_discard()) {
            const std::string path = orbel::file_requester("Open notes", "", ".*|.TXT", ".*", 0);
            if (!path.empty()) open_file(path);
        }
        if (chosen == "Save") save(false);
        if (chosen == "Save as...") save(true);
        if (chosen == "Quit" && may_discard()) running_ = false;
        // A message box or requester leaves no window active when it closes: take it back, so
        // the next click goes to the notes rather than to activating their window.
        window->activate();
    }

    void add_note() {
        if (field->text.empty()) return;
        list->add_item(field->text);
        field->text.clear();
        changed();
    }

    // The selected row goes (remove_item would take the first note of the same text instead).
    void remove_note() {
        const int row = list->selected_index;
        if (row < 1 || row > list->item_count || !list->items[row - 1].selected) return;
        std::vector<std::string> kept = notes();
        kept.erase(kept.begin() + (row - 1));
        list->clear();
        for (const std::string& note : kept) list->add_item(note);
        changed();
    }

    // Saves to the file the notes came from, or to one the user chooses; false when nothing was
    // saved (the requester cancelled, or the file could not be written).
    bool save(bool choose_file) {
        std::string path = path_;
        if (choose_file || path.empty()) path = orbel::file_requester("Save notes", "", ".TXT|.*", ".TXT", 1);
        if (path.empty()) return false;
        if (!write_notes(path, notes())) {
            orbel::message_box("Notes", "Cannot write|" + path, orbel::buttons::ok, orbel::icon::alert);
            return false;
        }
        path_ = path;
        dirty_ = false;
        show_title();
        return true;
    }

    // True when the notes may be replaced: nothing unsaved, or the user saved or dropped it.
    bool may_discard() {
        if (!dirty_) return true;
        const int answer = orbel::message_box("Notes", "Save the changes to " + shown_name() + "?",
                                              orbel::buttons::yes_no_cancel, orbel::icon::warning);
        if (answer == orbel::answer::ok_or_yes) return save(false);
        return answer == orbel::answer::no;
    }

    void changed() {
        dirty_ = true;
        show_title();
    }

    std::string shown_name() const {
        if (path_.empty()) return "the new notes";
        return path_.substr(path_.find_last_of('/') + 1);
    }

    void show_title() {
        window->text = (path_.empty() ? std::string("Notes") : "Notes - " + shown_name()) + (dirty_ ? " *" : "");
        kit::set_window_title(window->text);
    }

    std::string path_;
    bool dirty_ = false;
    bool running_ = true;
};

// The headless run: File > Open with the path typed into the requester, a note typed and added,
// File > Save, File > Quit.
void script_session(HeadlessHand& hand, NotesApp& app, const std::string& path) {
    hand.wait(2).choose(app.file_menu, file_open).wait(2);
    hand.click([] { return find_in_top_window(orbel::kind::input_field); }).type(path);
    hand.click([] { return find_in_top_window(orbel::kind::button, "Open"); }).wait(2);
    hand.click([&app] { return app.field; }).type("Buy milk");
    hand.click([&app] { return app.add_button; });
    hand.choose(app.file_menu, file_save).wait(2);
    hand.choose(app.file_menu, file_quit);
}

}  // namespace
}  // namespace notes

int main(int argc, char** argv) {
    const bool headless = argc > 2 && std::string_view(argv[1]) == "--headless";
    if (headless) {
        kit::headless::init_headless_platform();
    } else {
        kit::init_platform();
    }
    kit::register_embedded_assets();
    kit::set_window_title("Notes");
    kit::open_graphics(800, 600, 0, 60);
    kit::set_clear_color(30, 34, 46);
    orbel::gui_start(1, 1);

    auto app = std::make_unique<notes::NotesApp>();
    std::unique_ptr<notes::HeadlessHand> hand;
    if (headless) {
        hand = std::make_unique<notes::HeadlessHand>();
        notes::script_session(*hand, *app, argv[2]);
    } else if (argc > 1) {
        app->open_file(argv[1]);
    }
    while (app->running()) app->frame();
    if (headless) {
        for (const std::string& note : app->notes()) std::printf("%s\n", note.c_str());
    }

    hand.reset();
    app.reset();
    orbel::gui_stop();
    kit::shutdown_platform();
    return 0;
}
