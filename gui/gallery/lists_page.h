// The gallery's menu bar and its window of list boxes, combo boxes and a tab panel whose later
// pages hold the other gadget kinds (hidden until View, "Lists window" shows it); every choice
// shows in the window's value line and is printed as one line ("menu Open", "tab Combos",
// "combo Red", "list Pictures", "button Arrow", "slider 45").
#pragma once

#include <memory>
#include <string>

#include "gallery/tab_pages.h"
#include "gallery/watches.h"
#include "orbel/orbel.h"

namespace gallery {

class ListsPage {
public:
    ListsPage();
    void poll();

private:
    void build_menus();
    void build_window();
    void poll_menus();
    void show(const std::string& kind, const std::string& what);

    std::shared_ptr<orbel::Menu> file_, view_, help_, about_;
    orbel::WindowRef window_;
    std::shared_ptr<orbel::TabPanel> tabs_;
    std::shared_ptr<orbel::ListBox> small_list_, long_list_;
    std::shared_ptr<orbel::ComboBox> colours_, places_;
    std::shared_ptr<orbel::Label> value_line_;
    Watches choices_;
    std::unique_ptr<TabPages> gadget_pages_;
    int shown_page_ = 1;
};

}  // namespace gallery
