/*
 * Sets up the menu bar and a tabbed window of lists and combo boxes, and reports every choice made
 * in them. The menus are made once and shared by later instances, while the window and its gadgets
 * are built anew for each instance. poll handles menu choices first, then a change of tab, then
 * the watched lists and combos, and last the further tab pages. All of these report through show,
 * so with several events in one frame each is printed but the value line keeps the last.
 */
#include "gallery/lists_page.h"

#include <cstdio>

namespace gallery {
namespace {

// Items of the small list: text and icon ("[]" is a separator).
const std::pair<const char*, const char*> small_items[] = {
    {"Documents", "Icon_Folder"}, {"Pictures", "Icon_Picture"}, {"Music", "Icon_Sound"},
    {"[]", ""},                   {"Archive.zip", "Icon_Archive"}, {"Notes.txt", "Icon_Document"},
    {"Game.exe", "Icon_Program"}, {"[]", ""},                   {"Homepage", "Icon_Web"},
    {"Drive C", "Icon_Drive"},    {"Network", "Icon_Network"},
};
const std::pair<const char*, const char*> places[] = {
    {"Hard disk", "Icon_Drive"}, {"CD-ROM", "Icon_Cdrom"}, {"Floppy", "Icon_Floppy"},
    {"Network", "Icon_Network"}, {"RAM disk", "Icon_Ramdrive"},
};
constexpr int long_list_size = 10000;

// An empty stem, as the separators have, means no icon. The stem is read at once, so it must not
// be null.
std::string icon(const char* stem) { return *stem ? orbel::skin_picture(stem) : ""; }

}  // namespace

ListsPage::ListsPage() {
    build_menus();
    build_window();
    view_->set_item_checked("Value line", 1);  // a rebuilt window shows its value line again
}

// The menus live as long as the program: a new screen mode restarts the toolkit and rebuilds the
// windows, while the menu bar stays as it was made at the start.
void ListsPage::build_menus() {
    struct Menus {
        std::shared_ptr<orbel::Menu> file, view, help, about;
    };
    // The static initializer runs on the first call only. Later pages get the same menu objects,
    // so item checks and disabled states carry over from the page before.
    static const Menus menus = [] {
        Menus m;
        m.file = orbel::Menu::create("File");
        m.file->add_item("Open", orbel::skin_picture("Icon_Folder"));
        m.file->add_item("Save", orbel::skin_picture("Icon_Document"));
        m.file->set_item_disabled("Save", 1);
        m.file->add_item("[]");
        m.file->add_item("Select Pictures");
        m.file->add_item("Clear selection");

        m.view = orbel::Menu::create("View");
        m.view->add_item("Lists window");
        m.view->add_item("Value line");
        m.view->set_item_checked("Value line", 1);

        m.help = orbel::Menu::create("Help");
        m.help->add_item("Keys", orbel::skin_picture("Icon_Default"));
        m.help->add_item("[]");
        m.help->add_item("About");
        m.about = orbel::Menu::create_submenu(*m.help, "About");
        m.about->add_item("Toolkit", orbel::skin_picture("Icon_Item"));
        m.about->add_item("Gallery");
        return m;
    }();
    // These are shared pointers to the static menus, so destroying a page does not destroy its
    // menus.
    file_ = menus.file;
    view_ = menus.view;
    help_ = menus.help;
    about_ = menus.about;
}

void ListsPage::build_window() {
    window_ = orbel::Window::create("Lists, combos and tabs", 140, 60, 520, 300, 0, 1, 0,
                                    orbel::window_style::framed);
    // Lists is page 1, the value shown_page_ starts with, so the opening page is not reported as a
    // change. The titles here must match those given to place_on_tab below.
    tabs_ = orbel::TabPanel::create(window_, std::string("Lists|Combos|") + gadget_tab_titles, 10, 5, 500, 240);

    small_list_ = orbel::ListBox::create(window_, 5, 5, 170, 8);
    for (const auto& [text, stem] : small_items) small_list_->add_item(text, icon(stem));
    long_list_ = orbel::ListBox::create(window_, 190, 5, 170, 8);
    for (int i = 1; i <= long_list_size; ++i) long_list_->add_item("Row " + std::to_string(i));
    // The lists were created at positions relative to the page; this call moves them below the
    // tabs, so it needs the finished panel and must run once per gadget.
    orbel::place_on_tab(*small_list_, tabs_, "Lists");
    orbel::place_on_tab(*long_list_, tabs_, "Lists");

    colours_ = orbel::ComboBox::create(window_, 10, 10, 200);
    for (const char* colour : {"Red", "Green", "Blue", "Orange", "Grey"}) colours_->add_item(colour);
    places_ = orbel::ComboBox::create(window_, 10, 50, 200);
    for (const auto& [text, stem] : places) places_->add_item(text, icon(stem));
    places_->select_text("Hard disk", 1);
    const auto hint = orbel::Label::create(window_, "Open a box, release on an entry", 230, 12, orbel::align::left,
                                           orbel::scheme().white);
    for (const auto& gadget : std::initializer_list<orbel::GadgetRef>{colours_, places_, hint})
        orbel::place_on_tab(*gadget, tabs_, "Combos");
    // Each watcher captures its own shared pointer by value. A reference to the loop variable
    // would dangle as soon as the loop moved on.
    for (const auto& box : {colours_, places_}) choices_.add("combo", [box] { return box->selected_text; });
    for (const auto& list : {small_list_, long_list_}) choices_.add("list", [list] { return list->selected_text; });
    gadget_pages_ = std::make_unique<TabPages>(window_, tabs_);

    value_line_ = orbel::Label::create(window_, "Value: none yet", 10, 250, orbel::align::left,
                                       orbel::scheme().yellow);
    window_->hidden = 1;  // View, "Lists window" shows it
}

void ListsPage::poll() {
    poll_menus();
    // Comparing with the page last shown reports a switch once, not in every frame the tab stays
    // open.
    if (tabs_->current_page != shown_page_) {
        shown_page_ = tabs_->current_page;
        show("tab", tabs_->current_title);
    }
    const Report report = [this](const std::string& kind, const std::string& what) { show(kind, what); };
    choices_.poll(report);
    gadget_pages_->poll(report);
}

void ListsPage::poll_menus() {
    for (const auto& menu : {file_, view_, help_, about_}) {
        const std::string chosen = menu->chosen;
        if (chosen.empty()) continue;
        // Chosen text stays in the menu until it is cleared, so without this the same choice would
        // be handled again in the next poll. The copy above keeps the text for the tests below.
        menu->chosen.clear();
        show("menu", chosen);
        if (chosen == "Select Pictures") small_list_->select_text("pictures");
        if (chosen == "Clear selection") small_list_->deselect_all();
        // Comes after show, which has just written "Value: menu Keys" to the same label and would
        // otherwise overwrite the help text.
        if (chosen == "Keys") value_line_->text = "Up, Down, Page Up, Page Down, Home, End: the list clicked last";
        if (chosen == "Lists window" || chosen == "Value line") {
            // The cast gives both branches of the conditional a common type; Window and Label
            // alone would not combine into one reference.
            orbel::Gadget& target = chosen == "Lists window" ? static_cast<orbel::Gadget&>(*window_) : *value_line_;
            target.hidden = orbel::toggle(target.hidden);
            // The check mark is the inverse of the hidden flag: showing the hidden window turns 1
            // into 0 and sets the check to 1.
            view_->set_item_checked(chosen, target.hidden ? 0 : 1);
            // Only a window that has just become visible is activated. Toggling the value line
            // leaves the active window as it is.
            if (!window_->hidden && &target == window_.get()) window_->activate();
        }
    }
}

void ListsPage::show(const std::string& kind, const std::string& what) {
    // The text is stored even while the label is hidden, so the latest choice is there when it is
    // shown again.
    value_line_->text = "Value: " + kind + " " + what;
    std::printf("%s %s\n", kind.c_str(), what.c_str());
    std::fflush(stdout);
}

}  // namespace gallery
