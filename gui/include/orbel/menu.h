/// @file
/// The menu bar along the top of the screen. Each Menu adds a title to the bar; its items drop
/// down while the title is pressed and are chosen by releasing the left button on them (press,
/// drag and release, or a click on the title and then one on the item). Items may carry an icon,
/// a check mark, a disabled look, a separator line ("[]") or a sub-menu opening to the right.
/// Menus are drawn by gui_frame above every window; while one is open (menu_open) no other gadget
/// reacts to the mouse. The application reads and clears `chosen` after gui_frame. Menus live
/// until the program ends, across restarts of the toolkit.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "kit/graphics.h"
#include "orbel/gadget.h"

namespace orbel {

class Menu;
class ItemIcons;

/// The `style` of a Menu.
namespace menu_style {
/// @{
/// A menu of the bar, a sub-menu.
inline constexpr int bar = 10, submenu = 20;
/// @}
}

/// One item of a menu.
struct MenuItem {
    std::string text;  ///< "[]" draws a separator line
    kit::ImageRef icon;  ///< 15 x 15, or none
    kit::ImageRef check_mark;  ///< the mark drawn while `checked`
    std::shared_ptr<Menu> submenu;  ///< the sub-menu it opens, or none
    int has_submenu = 0;  ///< 1 when it opens a sub-menu
    int highlighted = 0;  ///< 1 while under the pointer
    int checked = 0;  ///< 1 shows the check mark
    int disabled = 0;  ///< drawn at half alpha, cannot be chosen
};

/// A menu of the menu bar, or a sub-menu. Menus are made once, outside gui_frame, after gui_start.
/// `state` is 1 while the drop-down is open; `style` 10 for a menu of the bar, 20 for a sub-menu.
class Menu : public Gadget {
public:
    int drop_width = 0;   ///< the drop-down's text area
    int drop_height = 0;  ///< the drop-down's height
    int title_width = 0;  ///< the room the title takes in the bar
    kit::ImageRef arrow_icon;  ///< the sub-menu mark
    std::string chosen;   ///< text of the item chosen last; the application clears it
    std::vector<MenuItem> items;  ///< the items in order; use the member functions to change them

    /// A new title in the bar, after the existing ones.
    static std::shared_ptr<Menu> create(const std::string& title);
    /// A new sub-menu, opened by the parent's first item with that text.
    /// Add that item first: without it the sub-menu is made but nothing opens it.
    static std::shared_ptr<Menu> create_submenu(Menu& parent, const std::string& item_text);

    /// An empty icon url gives an item without an icon.
    void add_item(const std::string& text, const std::string& icon_url = "");
    /// The item operations find the first item with the text, compared ignoring case, and return 1,
    /// or 0 when there is none.
    int set_item_disabled(const std::string& text, int flag);
    /// Removes the item.
    int remove_item(const std::string& text);
    /// Items with a sub-menu take no check mark.
    int set_item_checked(const std::string& text, int flag);
    /// Makes the item open the sub-menu.
    int set_submenu(const std::string& text, const std::shared_ptr<Menu>& submenu);
    /// Highlights the n-th item (from 1) alone; -1 clears every highlight.
    void highlight(int n);

    int kind_code() const override { return kind::menu; }
    bool is_child_kind() const override { return false; }

protected:
    void run_frame(Gadget&, int, int) override {}  ///< menus are drawn by draw_menus

private:
    friend void draw_menus();
    static std::shared_ptr<Menu> make(const std::string& title, int style);
    MenuItem* find(const std::string& text);
    void resize();
    void draw_title(bool& hit);
    void draw_drop_down(bool& hit);

    std::shared_ptr<ItemIcons> icons_;
};

/// The drop-down's text width for the items: the widest text plus 20.
int menu_text_width(const std::vector<MenuItem>& items);
/// The drop-down's height for the items: one text line each, plus 2.
int menu_items_height(const std::vector<MenuItem>& items);
/// Closes every menu (with clear_highlights also taking every highlight away).
void close_menus(int clear_highlights);
/// True while the menu is open and the pointer is over its drop-down.
bool pointer_in_menu(const Menu& menu);
/// The menu bar and the open menus; called by gui_frame after the windows and the combo lists.
void draw_menus();
/// Makes the bar's picture again for the open screen; gui_start calls it, as the menus outlive a
/// restart of the toolkit on another screen.
void fit_menu_bar_to_screen();

}  // namespace orbel
