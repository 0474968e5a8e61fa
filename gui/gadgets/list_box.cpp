#include "orbel/list_box.h"

#include <algorithm>

#include "gadgets/item_icons.h"
#include "gadgets/stepping.h"
#include "kit/audio.h"
#include "kit/input.h"
#include "orbel/button.h"
#include "orbel/draw_helpers.h"
#include "orbel/mouse_state.h"
#include "orbel/skin.h"
#include "orbel/slider.h"
#include "orbel/text_helpers.h"
#include "orbel/toolkit.h"

namespace orbel {
namespace {

constexpr int icon_size = 14;
constexpr int bar_size = 15;
constexpr int bar_room = 16;  // a scroll bar and the gap beside it
constexpr int arrow_room = 32;  // the two arrows under the vertical bar
constexpr int item_text_x = 19;  // an item's text starts this far right of the list's edge
constexpr int scroll_end_room = 32;  // room the horizontal bar leaves right of the widest item
const std::string separator_text = "[]";

// Sets a scroll bar's range and knob; the knob is placed anew only when they change, so a knob
// being dragged keeps following the pointer.
void set_range(Slider& bar, float max_value, int knob_size) {
    if (bar.max_value == max_value && bar.knob_size == knob_size) return;
    bar.max_value = max_value;
    bar.knob_size = knob_size;
    bar.knob_valid = 0;
}

}  // namespace

std::shared_ptr<ListBox> ListBox::create(const GadgetRef& parent, int x, int y, int width, int rows) {
    const std::shared_ptr<ListBox> list(new ListBox());
    const int full_width = std::max(width, 65);
    const int list_height = std::max(rows, 5) * fonts().line_height + 1;
    const GadgetRef container = list->place(parent, x, y, full_width - bar_room, list_height);
    list->sound = kit::load_sound(click_sound_url, 0);
    list->repeat_timer = Countdown::create(arrow_repeat_ms);
    list->icons_ = std::make_shared<ItemIcons>(icon_size);

    const ColorScheme& s = scheme();
    const int w = list->width, h = list->height;
    list->body_picture = make_bevel_image(skin_picture("Listbox_Body"), w, h, Rgb::to_argb(s.list_bevel_light),
                                          Rgb::to_argb(s.list_bevel_dark), 1);
    list->h_bar = Slider::create(list, "", 0, h + 1, w - bar_room, bar_size, 0, 0, float(full_width), 10, 0, 1);
    list->h_bar->show_value = 0;
    list->v_bar = Slider::create(list, "", w + 1, 0, bar_size, h - arrow_room, 1, 1, 20, 1, 1, 1);
    const auto arrow = [&](std::string_view family, int ax, int ay) {
        return make_arrow_button(list, family, ax, ay, bar_size, bar_size);
    };
    const int down_arrow_y = h - bar_size;
    list->up_arrow = arrow("Up", w + 1, down_arrow_y - bar_room);
    list->down_arrow = arrow("Down", w + 1, down_arrow_y);
    list->left_arrow = arrow("Left", w - bar_size, h + 1);
    list->right_arrow = arrow("Right", w + 1, h + 1);

    list->blend = kit::blend_alpha;
    attach(container, list);
    return list;
}

int ListBox::visible_rows() const { return height / fonts().line_height; }

void ListBox::add_item(const std::string& item_text, const std::string& icon_url) {
    kit::set_font(fonts().text_font);
    items.push_back({item_text, icons_->get(icon_url), item_text == separator_text ? 1 : 0, 0});
    widest_item = std::max(widest_item, kit::text_width(item_text));
    ++item_count;
    for (Slider* bar : {v_bar.get(), h_bar.get()}) {
        bar->value = 0;  // the vertical bar clamps it up to its first row
        bar->knob_valid = 0;
    }
}

void ListBox::select_text(const std::string& wanted) {
    for (ListItem& item : items) {
        item.selected = !item.separator && equal_ignoring_case(item.text, wanted) ? 1 : 0;
        if (item.selected) selected_text = item.text;
    }
}

void ListBox::select_index(int n) {
    deselect_all();
    if (n < 1 || n > item_count) return;
    ListItem& item = items[std::size_t(n - 1)];
    if (item.separator) return;
    item.selected = 1;
    selected_text = item.text;
    selected_index = n;
}

void ListBox::clear() {
    items.clear();
    item_count = 0;
    selected_text.clear();
    selected_index = 0;  // Up and Page Up start from the top again
    widest_item = 0;
}

void ListBox::deselect_all() {
    for (ListItem& item : items) item.selected = 0;
}

int ListBox::remove_item(const std::string& wanted) {
    const auto found = std::find_if(items.begin(), items.end(),
                                    [&](const ListItem& item) { return equal_ignoring_case(item.text, wanted); });
    if (found == items.end()) return 0;
    items.erase(found);
    --item_count;
    return 1;
}

void ListBox::run_frame(Gadget& container, int sx, int sy) {
    set_children_color(children, color);  // the bars and arrows take the list's tint
    draw_image_tinted(body_picture, sx, sy, color, 0, blend);
    const int rows = visible_rows();
    if (item_count == 0) return;  // an empty list takes no input at all
    size_scroll_bars();
    // The bar clamps its value on its own update, later in this frame; rows removed while the
    // list was scrolled down must not leave it showing nothing in the meantime.
    const int first = std::clamp(int(v_bar->value), 1, std::max(1, item_count + 1 - rows));

    const Toolkit& tk = toolkit();
    if (!mouse_taken_by_popup() && !tk.window_dragged) {
        take_mouse(sx, sy, first, !container.disabled);
        // The arrows answer to the list's container, which they do not see themselves.
        if (input_allowed(container)) {
            follow_arrows();
            if (tk.keyboard_list == handle) take_keys();
        }
    }
    draw_items(sx, sy, first);
}

void ListBox::size_scroll_bars() {
    const int rows = visible_rows();
    const int bar_length = height - arrow_room;
    if (item_count > rows) {
        set_range(*v_bar, float(item_count + 1 - rows), std::max(10, rows * bar_length / item_count));
    } else {
        set_range(*v_bar, 1, bar_length);
    }
    // The horizontal range follows the widest item whether or not every row fits; when every
    // item fits the bar has nothing to scroll and its knob fills it.
    const int overhang = widest_item - width + scroll_end_room;
    if (overhang > 0) {
        set_range(*h_bar, float(overhang), (width + bar_room) / 2);
    } else {
        set_range(*h_bar, 0, h_bar->width);
    }
}

// Selection follows the pointer while the button is held after a press inside the list; the
// list pressed last takes the keys until a press lands outside it.
void ListBox::take_mouse(int sx, int sy, int first, bool parent_enabled) {
    Toolkit& tk = toolkit();
    const int line_height = fonts().line_height;
    if (MouseState::left_hit) {
        const bool on_gadget = MouseState::over(sx, sy, width + bar_room, height + bar_room, false);
        if (on_gadget && parent_enabled && !disabled) {
            if (tk.keyboard_list != handle)
                for (int key : {kit::vk::up, kit::vk::down, kit::vk::page_up, kit::vk::page_down, kit::vk::home,
                                kit::vk::end})
                    kit::key_hit(key);  // presses from before the list took the keys are dropped
            tk.keyboard_list = handle;
        } else if (!on_gadget && tk.keyboard_list == handle) {
            tk.keyboard_list = 0;
        }
    }
    if (!parent_enabled) return;
    if (MouseState::over(sx, sy, width, height - 1, true) && !disabled) {
        const int row = first + (MouseState::y - sy) / line_height;
        if (row <= item_count) select_index(row);  // below the last item the selection stays
        play_click_once();
    } else {
        sound_played = 0;
    }
    if (MouseState::over(sx, sy, width, height, false) && !disabled)
        step_by_wheel(*v_bar, MouseState::take_wheel());
}

// One held arrow steps at a time; a wheel notch left over while an arrow is held steps it at once.
void ListBox::follow_arrows() {
    if (held_arrow_steps(repeat_timer, left_arrow->pressed())) {
        h_bar->decrease();
    } else if (held_arrow_steps(repeat_timer, right_arrow->pressed())) {
        h_bar->increase();
    } else if (held_arrow_steps(repeat_timer, up_arrow->pressed(), MouseState::wheel == 1)) {
        v_bar->decrease();
    } else if (held_arrow_steps(repeat_timer, down_arrow->pressed(), MouseState::wheel == -1)) {
        v_bar->increase();
    }
}

void ListBox::take_keys() {
    const int rows = visible_rows();
    const int current = selected_index;
    int target = 0;
    if (kit::key_hit(kit::vk::home)) target = selectable_from(1, 1);
    if (kit::key_hit(kit::vk::end)) target = selectable_from(item_count, -1);
    if (kit::key_hit(kit::vk::up)) target = current ? selectable_from(current - 1, -1) : selectable_from(1, 1);
    if (kit::key_hit(kit::vk::down)) target = selectable_from(current + 1, 1);
    if (kit::key_hit(kit::vk::page_up)) {
        const int from = std::max(1, current - rows);
        target = selectable_from(from, -1);
        if (!target) target = selectable_from(from, 1);
    }
    if (kit::key_hit(kit::vk::page_down)) {
        const int from = std::min(item_count, current + rows);
        target = selectable_from(from, 1);
        if (!target) target = selectable_from(from, -1);
    }
    if (!target) return;
    select_index(target);
    scroll_to(target);
}

int ListBox::selectable_from(int start, int direction) const {
    for (int n = start; n >= 1 && n <= item_count; n += direction)
        if (!items[std::size_t(n - 1)].separator) return n;
    return 0;
}

void ListBox::scroll_to(int index) {
    const int rows = visible_rows();
    const int first = std::max(1, int(v_bar->value));
    int wanted = first;
    if (index < first) wanted = index;
    if (index > first + rows - 1) wanted = index - rows + 1;
    if (wanted == first) return;
    v_bar->value = float(wanted);
    v_bar->knob_valid = 0;
}

// Only the rows from `first` on that fit are drawn (one more, clipped, when it is partly shown).
void ListBox::draw_items(int sx, int sy, int first) {
    const ColorScheme& s = scheme();
    const int line_height = fonts().line_height;
    const int scroll_x = int(h_bar->value);
    kit::set_viewport(sx + 2, sy, width - 4, height);
    kit::set_alpha(disabled ? alpha / 2 : alpha);
    const int last = std::min(item_count, first + visible_rows());
    for (int n = first, dy = 0; n <= last && dy < height; ++n, dy += line_height) {
        const ListItem& item = items[std::size_t(n - 1)];
        if (item.selected)
            draw_bevel_box(sx, sy + dy + 1, width, line_height - 1, s.list_selected_fill, nullptr, nullptr, 0, blend);
        if (item.separator) {
            draw_bevel_box(sx, sy + dy + line_height / 2, width, 1, s.list_separator, nullptr, nullptr, 0, blend);
        } else {
            draw_image_tinted(item.icon, sx + 2 - scroll_x, sy + dy + 1, color, 0, blend);
            draw_text_tinted(item.text, sx + item_text_x - scroll_x, sy + dy, s.list_text, fonts().text_font, blend);
        }
    }
    reset_draw_state();
}

void ListBox::free() {
    body_picture.reset();
    clear();
    icons_->clear();
    if (toolkit().keyboard_list == handle) toolkit().keyboard_list = 0;
    Gadget::free();
}

}  // namespace orbel
