/*
 * Runs a menu bar across the top of the screen with drop-down menus and sub-menus. Menus join the
 * toolkit's list when made, and draw_menus walks that list, reading the pointer and drawing in the
 * same pass. A title opens its own menu, a highlighted item opens the sub-menu it holds, and a
 * release on a choosable item leaves its text in chosen and closes everything. List order matters:
 * a sub-menu listed after its parent opens and draws in one pass, and returning to the parent
 * closes what follows it.
 */
#include "orbel/menu.h"

#include <algorithm>

#include "core/escape_key.h"
#include "gadgets/item_icons.h"
#include "orbel/draw_helpers.h"
#include "orbel/mouse_state.h"
#include "orbel/skin.h"
#include "orbel/text_helpers.h"
#include "orbel/toolkit.h"

namespace orbel {
namespace {

constexpr int icon_size = 15;
constexpr int bar_height = 26;
const std::string separator_text = "[]";

bool choosable(const MenuItem& item) { return item.text != separator_text && !item.disabled; }

// Closes an open menu and the sub-menus open beside it (a loop of sub-menus ends at a closed one).
void close_with_submenus(Menu& menu) {
    if (menu.state == 0) return;
    menu.state = 0;
    menu.highlight(-1);
    for (MenuItem& item : menu.items)
        if (item.submenu) close_with_submenus(*item.submenu);
}

kit::ImageRef make_bar_picture() {
    return make_bevel_image(skin_picture("Menu_Bar"), kit::screen_width(), bar_height, 0, 0, 0);
}

}  // namespace

std::shared_ptr<Menu> Menu::make(const std::string& title, int style) {
    const std::shared_ptr<Menu> menu(new Menu());
    menu->text = title;
    menu->style = style;
    menu->icons_ = std::make_shared<ItemIcons>(icon_size);
    menu->arrow_icon = menu->icons_->get("");
    toolkit().menu_list.append(menu);
    return menu;
}

std::shared_ptr<Menu> Menu::create(const std::string& title) {
    Toolkit& tk = toolkit();
    const std::shared_ptr<Menu> menu = make(title, menu_style::bar);
    kit::set_font(fonts().text_font);
    menu->title_width = kit::text_width(title) + 10;
    // Titles run left to right: from a bar_next_x of 0, texts 30 and 40 wide get x 5 and 45 and
    // leave bar_next_x at 90.
    menu->x = tk.bar_next_x + 5;
    menu->width = kit::screen_width();
    menu->height = bar_height;
    menu->drop_width = kit::text_width(title);
    menu->drop_height = 3;
    if (!tk.menu_bar_picture) tk.menu_bar_picture = make_bar_picture();
    tk.bar_next_x += menu->title_width;
    // Also the sign that a bar exists: draw_menus and fit_menu_bar_to_screen do nothing until it
    // is set.
    tk.keep_below_menu_bar = 1;
    return menu;
}

std::shared_ptr<Menu> Menu::create_submenu(Menu& parent, const std::string& item_text) {
    const std::shared_ptr<Menu> menu = make("", menu_style::submenu);
    parent.set_submenu(item_text, menu);
    menu->x = menu->y = 200;  // placed beside its item when it opens
    menu->drop_width = menu->drop_height = 100;
    return menu;
}

void Menu::add_item(const std::string& item_text, const std::string& icon_url) {
    MenuItem item;
    item.text = item_text;
    if (!icon_url.empty()) item.icon = icons_->get(icon_url);
    item.check_mark = icons_->get(skin_picture("Menu_Checkmark"));
    items.push_back(std::move(item));
    resize();
}

void Menu::resize() {
    drop_width = std::max(menu_text_width(items), title_width);
    drop_height = menu_items_height(items);
}

// The first match wins. The pointer aims into items, so it goes stale once an item is added or
// removed.
MenuItem* Menu::find(const std::string& item_text) {
    const auto found = std::find_if(items.begin(), items.end(),
                                    [&](const MenuItem& item) { return equal_ignoring_case(item.text, item_text); });
    return found == items.end() ? nullptr : &*found;
}

int Menu::set_item_disabled(const std::string& item_text, int flag) {
    MenuItem* item = find(item_text);
    if (!item) return 0;
    item->disabled = flag;
    return 1;
}

int Menu::remove_item(const std::string& item_text) {
    const MenuItem* item = find(item_text);
    if (!item) return 0;
    if (item->submenu) close_with_submenus(*item->submenu);  // no item is left to close it
    // The pointer difference is the index to erase. After this line item is stale, so the sub-menu
    // had to be closed first.
    items.erase(items.begin() + (item - items.data()));
    resize();
    return 1;
}

int Menu::set_item_checked(const std::string& item_text, int flag) {
    MenuItem* item = find(item_text);
    if (!item || item->has_submenu) return 0;
    item->checked = flag;
    return 1;
}

int Menu::set_submenu(const std::string& item_text, const std::shared_ptr<Menu>& submenu) {
    MenuItem* item = find(item_text);
    if (!item) return 0;
    item->submenu = submenu;
    // This flag alone keeps the item from being chosen or checked; opening also needs a non-null
    // submenu.
    item->has_submenu = 1;
    return 1;
}

// Positions count from 1, so n = 2 marks items[1] and unmarks the rest. A number that fits no
// item, such as -1 or 0, clears them all.
void Menu::highlight(int n) {
    for (std::size_t i = 0; i < items.size(); ++i) items[i].highlighted = int(i) + 1 == n ? 1 : 0;
}

int menu_text_width(const std::vector<MenuItem>& items) {
    kit::set_font(fonts().text_font);
    int widest = 0;
    for (const MenuItem& item : items) widest = std::max(widest, kit::text_width(item.text));
    // Leaves room for icon and check mark together with the 25 added when drawing: a widest text
    // of 60 gives 80 here and a panel of 105, where a checked item's text starts 41 in and ends at
    // 101.
    return widest + 20;
}

// The 2 is a pixel above and below the rows: three rows of 16 make 50.
int menu_items_height(const std::vector<MenuItem>& items) { return int(items.size()) * fonts().line_height + 2; }

void close_menus(int clear_highlights) {
    Toolkit& tk = toolkit();
    tk.menu_list.for_each([&](const std::shared_ptr<Menu>& menu) {
        menu->state = 0;
        if (clear_highlights) menu->highlight(-1);
    });
    tk.menu_open = 0;
}

// A closed menu never holds the pointer. The area starts exactly one line below y, a pixel above
// the drawn panel, so that the row division in draw_drop_down gives 1 for the first item.
bool pointer_in_menu(const Menu& menu) {
    return menu.state == 1 && MouseState::over(menu.x - 5, menu.y + fonts().line_height, menu.drop_width + 25,
                                               menu.drop_height, false);
}

// A bar menu opens while the left button is held on its title.
void Menu::draw_title(bool& hit) {
    Toolkit& tk = toolkit();
    const ColorScheme& s = scheme();
    const int line_height = fonts().line_height;
    if (MouseState::over(x + 2, 0, title_width - 4, line_height, false) && !disabled) {
        if (MouseState::left_down && !tk.window_dragged && tk.activation_enabled) {
            if (!tk.menu_open) forget_escape_presses();
            // This closes the present menu too and zeroes menu_open, so both are set after it.
            close_menus(1);
            state = 1;
            tk.menu_open = 1;
        }
        // Counts even without a press, so that letting go on the title leaves the menu open.
        hit = true;
        reset_draw_state();
    }
    if (state == 1) {
        kit::set_alpha(0.8f);
        draw_bevel_box(x - 5, 2, title_width, line_height - 2, s.menu_highlight_fill, nullptr, nullptr, 0,
                       kit::blend_alpha);
    }
    kit::set_alpha(disabled ? 0.5f : 1.0f);
    draw_text_tinted(text, x, y + 2, s.menu_text, fonts().text_font, kit::blend_alpha);
}

void Menu::draw_drop_down(bool& hit) {
    Toolkit& tk = toolkit();
    const ColorScheme& s = scheme();
    const int line_height = fonts().line_height;
    const int mx = x - 5, my = y + line_height + 1, w = drop_width + 25, h = drop_height;

    kit::set_alpha(0.3f);
    draw_bevel_box(mx + 4, my + 4, w, h, s.black, nullptr, nullptr, 0, kit::blend_alpha);
    kit::set_alpha(1.0f);
    draw_bevel_box(mx, my, w, h, s.menu_panel_fill, s.menu_panel_light, s.menu_panel_dark, 1, kit::blend_alpha);
    draw_bevel_box(mx + 1, my + 1, 20, h - 2, s.menu_left_strip, nullptr, nullptr, 0, kit::blend_alpha);

    // Back in a parent menu, the sub-menus made after it close.
    if (style == menu_style::submenu) {
        // Finds the first listed menu under the pointer and closes those after it, perhaps this
        // one, which is still drawn this frame. Its parent reopens it in the next pass while its
        // item stays highlighted; otherwise it stays closed.
        bool found = false;
        tk.menu_list.for_each([&](const std::shared_ptr<Menu>& menu) {
            if (found) {
                menu->state = 0;
                menu->highlight(-1);
            } else {
                found = pointer_in_menu(*menu);
            }
        });
    }

    int iy = my + 1;
    for (MenuItem& item : items) {
        if (pointer_in_menu(*this)) {
            // With y at 4 and rows of 16, pointer heights 20 to 35 give 1 and 36 to 51 give 2.
            highlight((MouseState::y - y) / line_height);
            hit = true;
        }
        // A highlight outlives the pointer's leaving, hence the second pointer test. A release on
        // a separator, a disabled item or one with a sub-menu chooses nothing, but it is a hit, so
        // the menus stay open.
        if (MouseState::left_released && item.highlighted && !item.has_submenu && choosable(item) &&
            pointer_in_menu(*this)) {
            chosen = item.text;
            close_menus(0);
            return;
        }
        if (item.highlighted && choosable(item)) {
            kit::set_alpha(0.8f);
            draw_bevel_box(mx + 1, iy, drop_width + 23, line_height, s.menu_highlight_fill, s.menu_highlight_edge,
                           s.menu_highlight_edge, 1, kit::blend_alpha);
        }
        if (item.text == separator_text) {
            kit::set_alpha(1.0f);
            draw_bevel_box(x + 3, iy + line_height / 2, drop_width + 7, 1, s.menu_separator, nullptr, nullptr, 0,
                           kit::blend_alpha);
        } else {
            kit::set_alpha(item.disabled ? 0.5f : 1.0f);
            draw_image_tinted(item.icon, mx + 3, iy, s.white, 0, kit::blend_alpha);
            if (item.checked == 1) draw_image_tinted(item.check_mark, mx + 23, iy + 1, s.white, 0, kit::blend_alpha);
            draw_text_tinted(item.text, x + (item.checked == 1 ? 36 : 17), iy, s.menu_text, fonts().text_font,
                             kit::blend_alpha);
        }
        if (item.has_submenu) {
            draw_image_tinted(arrow_icon, x + drop_width, iy, s.white, 0, kit::blend_alpha);
            if (item.highlighted && item.submenu) {
                item.submenu->state = 1;
                // The sub-menu draws its panel 5 pixels left of x and a line and a pixel below y,
                // so it overlaps this panel's edge and starts beside the row.
                item.submenu->x = mx + w;
                item.submenu->y = iy - line_height;
            }
        }
        iy += line_height;
    }
}

void fit_menu_bar_to_screen() {
    Toolkit& tk = toolkit();
    if (!tk.keep_below_menu_bar) return;
    tk.menu_bar_picture = make_bar_picture();
    tk.menu_list.for_each([](const std::shared_ptr<Menu>& menu) {
        if (menu->style == menu_style::bar) menu->width = kit::screen_width();
    });
}

void draw_menus() {
    Toolkit& tk = toolkit();
    if (!tk.keep_below_menu_bar) return;
    bool hit = false;
    draw_image_tinted(tk.menu_bar_picture, 0, 0, scheme().white, 0, kit::blend_alpha);
    tk.menu_list.for_each([&](const std::shared_ptr<Menu>& menu) {
        // Titles go before the state test so that a menu opened by this press drops down in the
        // same frame.
        if (menu->style == menu_style::bar) menu->draw_title(hit);
        if (menu->state == 1) menu->draw_drop_down(hit);
    });
    // A release away from every title and open menu closes the menus without a choice.
    if (MouseState::left_released && !hit) close_menus(1);
    reset_draw_state();
}

}  // namespace orbel
