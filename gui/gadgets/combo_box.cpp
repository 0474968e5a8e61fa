/*
 * Runs a drop-down box in two halves: the closed box, drawn by run_frame as a gadget, and its open
 * list, drawn by draw_combo_popup. The halves meet in the toolkit, where open_list stores the
 * list's owner, position and size for the popup to use. Opening first closes every registered box,
 * so one list at most is open. A choice made in the list goes through set_item_state, which copies
 * the entry's text and icon into the fields the closed box shows.
 */
#include "orbel/combo_box.h"

#include "core/escape_key.h"
#include "gadgets/item_icons.h"
#include "kit/audio.h"
#include "orbel/draw_helpers.h"
#include "orbel/mouse_state.h"
#include "orbel/skin.h"
#include "orbel/text_helpers.h"
#include "orbel/toolkit.h"

namespace orbel {
namespace {

constexpr int icon_size = 15;
constexpr int symbol_room = 16;  // the part of the symbol that opens the list

}  // namespace

std::shared_ptr<ComboBox> ComboBox::create(const GadgetRef& parent, int x, int y, int total_width) {
    const std::shared_ptr<ComboBox> box(new ComboBox());
    const int height = fonts().line_height + 2;
    // width is the body without the symbol, a square as wide as the box is high. With a total of
    // 150 and a line height of 14, height is 16, the body is 134 wide and the symbol starts at
    // 134.
    const GadgetRef container = box->place(parent, x, y, total_width - height, height);
    box->sound = kit::load_sound(click_sound_url, 0);

    const ColorScheme& s = scheme();
    const std::uint32_t light = Rgb::to_argb(s.combo_bevel_light), dark = Rgb::to_argb(s.combo_bevel_dark);
    const auto picture = [&](const char* stem, int w, int h, int bevel) {
        return make_bevel_image(skin_picture(stem), w, h, light, dark, bevel);
    };
    box->symbol_normal = picture("Combo_Symbol_un", height, height, 1);
    box->symbol_open = picture("Combo_Symbol_se", height, height, 1);
    box->body_normal = picture("Combo_Body_un", box->width, height, 1);
    box->body_open = picture("Combo_Body_se", box->width, height, 1);
    box->bar_normal = picture("Combo_Bar_un", box->width + height, fonts().line_height, 0);
    box->bar_highlight = picture("Combo_Bar_se", box->width + height, fonts().line_height, 0);

    box->blend = kit::blend_alpha;
    attach(container, box);
    // close_all_popups reaches boxes through this list, so a box has to be in it from creation
    // until free removes it.
    toolkit().combo_list.append(box);
    return box;
}

void ComboBox::add_item(const std::string& entry_text, const std::string& icon_url) {
    // Created on demand because clear drops the icon store, and items may be added again
    // afterwards.
    if (!icons_) icons_ = std::make_shared<ItemIcons>(icon_size);
    items.push_back({entry_text, icons_->get(icon_url)});
    ++item_count;
}

void ComboBox::clear() {
    items.clear();
    icons_.reset();
    selected_text.clear();
    selected_icon.reset();  // the closed box shows no entry any more
    item_count = 0;
}

void ComboBox::select_text(const std::string& wanted, int deselect_first) {
    // The loop does not stop at a match: with duplicate texts and deselect_first set, the last one
    // ends up chosen alone; without it, all of them are marked. If nothing matches, the old
    // selection stays.
    for (ComboItem& item : items) {
        if (!equal_ignoring_case(item.text, wanted)) continue;
        if (deselect_first) deselect_all();
        item.item_state = combo_item_state::chosen;
        selected_text = item.text;
        selected_icon = item.icon;
    }
}

void ComboBox::set_item_state(int n, int item_state) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        ComboItem& item = items[i];
        // n counts from 1. A number that fits no entry resets every mark to normal but leaves
        // selected_text and selected_icon alone.
        const bool target = int(i) + 1 == n;
        item.item_state = target ? item_state : combo_item_state::normal;
        if (target && item_state == combo_item_state::chosen) {
            selected_text = item.text;
            selected_icon = item.icon;
        }
    }
}

void ComboBox::deselect_all() {
    for (ComboItem& item : items) item.item_state = combo_item_state::normal;
}

void ComboBox::run_frame(Gadget& container, int sx, int sy) {
    Toolkit& tk = toolkit();
    if (!container.disabled) {
        if (MouseState::left_hit && MouseState::over(sx, sy, width + symbol_room, height, false) && !disabled &&
            state == 0 && !mouse_taken_by_popup() && item_count > 0)
            open_list(sx, sy);
        // A left click off the box and its list, or any right click, closes every list. That left
        // click reaches nothing else: another box under it does not open in the same frame.
        const bool off_list = !MouseState::over(sx, sy, width + symbol_room, tk.popup_h + height, false);
        // popup_h describes the list opened last, perhaps another box's, so off_list counts only
        // while this box's own state is 1.
        const bool click_off = MouseState::left_hit && off_list && state == 1;
        if (click_off || MouseState::right_hit) {
            close_all_popups();
            state = 0;
            if (click_off) tk.popup_click_taken = 1;
        }
    }
    draw_closed(sx, sy);
}

void ComboBox::open_list(int sx, int sy) {
    forget_escape_presses();
    // This also clears this box's state and popup_open, so both must be set after it.
    close_all_popups();
    Toolkit& tk = toolkit();
    state = 1;
    tk.popup_open = 1;
    tk.popup_combo = std::static_pointer_cast<ComboBox>(shared_from_this());
    tk.popup_x = sx;
    tk.popup_y = sy + height + 1;
    tk.popup_w = width + symbol_room;
    tk.popup_h = popup_height(*this);
}

void ComboBox::draw_closed(int sx, int sy) {
    const bool open = state == 1;
    if (open) {
        play_click_once();
    } else {
        sound_played = 0;
    }
    // The symbol lies right of the body, outside the viewport set below, so it is drawn before
    // that clip keeps long text within the body.
    draw_image_tinted(open ? symbol_open : symbol_normal, sx + width, sy, color, 0, blend);
    draw_image_tinted(open ? body_open : body_normal, sx, sy, color, 0, blend);
    kit::set_viewport(sx, sy, width - 1, height);
    draw_text_tinted(selected_text, sx + 20, sy + 1, scheme().combo_text, fonts().text_font, blend);
    draw_image_tinted(selected_icon, sx + 2, sy + 1, color, 0, blend);
}

void ComboBox::free() {
    for (kit::ImageRef* picture :
         {&symbol_normal, &symbol_open, &body_normal, &body_open, &bar_normal, &bar_highlight, &selected_icon})
        picture->reset();
    Toolkit& tk = toolkit();
    if (state == 1) tk.popup_open = 0;  // a freed box's list cannot stay open and block the toolkit
    tk.combo_list.remove(this);
    clear();
    Gadget::free();
}

void close_all_popups() {
    Toolkit& tk = toolkit();
    tk.combo_list.for_each([](const std::shared_ptr<ComboBox>& box) { box->state = 0; });
    tk.popup_open = 0;
}

int popup_height(const ComboBox& box) { return box.item_count * fonts().line_height; }

void draw_combo_popup() {
    Toolkit& tk = toolkit();
    // Cleared ahead of the early return, because the click that set it has also closed the list;
    // otherwise the flag would outlast that click.
    tk.popup_click_taken = 0;
    const std::shared_ptr<ComboBox> box = tk.popup_combo.lock();
    if (!tk.popup_open || !box) return;
    const int line_height = fonts().line_height;
    const ColorScheme& s = scheme();

    kit::set_blend(kit::blend_alpha);
    kit::set_alpha(box->alpha / 2);
    draw_bevel_box(tk.popup_x + 2, tk.popup_y + 2, tk.popup_w, tk.popup_h, s.black, nullptr, nullptr, 0,
                   kit::blend_alpha);
    kit::set_alpha(box->alpha);

    if (MouseState::over(tk.popup_x, tk.popup_y, tk.popup_w, tk.popup_h, false)) {
        // Rows count from 1, as set_item_state expects. With popup_y 100, line height 14 and the
        // pointer at 120, (120 - 86) / 14 gives row 2.
        const int row = (MouseState::y - (tk.popup_y - line_height)) / line_height;
        if (MouseState::left_released) {
            // A release past the last row closes the list and keeps the old selection.
            if (row <= box->item_count) box->set_item_state(row, combo_item_state::chosen);
            tk.popup_open = 0;
            box->state = 0;
            return;
        }
        // This resets the chosen entry's mark too, so select_text restores it next; passing 0
        // there keeps the mark under the pointer.
        box->set_item_state(row, combo_item_state::under_pointer);
        box->select_text(box->selected_text, 0);  // the chosen entry stays marked
    }

    int dy = 0;
    for (const ComboItem& item : box->items) {
        // The previous round left the viewport narrowed to the list for its text, so it is widened
        // again before the bars are drawn.
        kit::set_viewport(0, 0, kit::screen_width(), kit::screen_height());
        const int row_y = tk.popup_y + dy;
        draw_image_tinted(box->bar_normal, tk.popup_x, row_y, box->color, 0, kit::blend_alpha);
        if (item.item_state == combo_item_state::under_pointer) {
            draw_image_tinted(box->bar_highlight, tk.popup_x, row_y, box->color, 0, kit::blend_alpha);
        } else if (item.item_state == combo_item_state::chosen) {
            kit::set_alpha(box->alpha / 2);
            draw_image_tinted(box->bar_highlight, tk.popup_x, row_y, box->color, 0, kit::blend_alpha);
            kit::set_alpha(box->alpha);
        }
        kit::set_viewport(tk.popup_x, tk.popup_y, tk.popup_w - 2, tk.popup_h);
        draw_image_tinted(item.icon, tk.popup_x + 2, row_y, box->color, 0, box->blend);
        draw_text_tinted(item.text, tk.popup_x + 20, row_y, s.combo_list_text, fonts().text_font, box->blend);
        dy += line_height;
    }
    reset_draw_state();
}

}  // namespace orbel
