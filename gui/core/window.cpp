#include "orbel/window.h"

#include "orbel/button.h"
#include "kit/input.h"
#include "orbel/draw_helpers.h"
#include "orbel/label.h"
#include "orbel/mouse_state.h"
#include "orbel/skin.h"

namespace orbel {
namespace {

constexpr int title_button_size = 19;
constexpr int menu_bar_limit = 20;  // the lowest y of a framed window while the menu bar exists

void draw_title(const kit::ImageRef& left, const kit::ImageRef& middle, const kit::ImageRef& right, int x, int y,
                int width, int cap_width, const RgbRef& tint, int blend) {
    draw_image_tinted(left, x, y, tint, 0, blend);
    draw_image_tinted(middle, x + cap_width, y, tint, 0, blend);
    draw_image_tinted(right, x + width - cap_width, y, tint, 0, blend);
}

}  // namespace

WindowRef Window::create(std::string title, int x, int y, int width, int height, int lock, int minimise,
                         int close, int style) {
    const WindowRef window(new Window());
    window->text = std::move(title);
    window->style = style;
    window->x = x;
    window->y = y;
    window->width = width;
    window->height = height - window->title_height;
    if (style != window_style::desktop) window->make_pictures();
    window->make_title_buttons(lock, minimise, close);

    const int line_height = fonts().line_height;
    window->label = Label::create(window, window->text, window->width / 2,
                                  -(line_height / 2 + window->title_height / 2 + 2), align::centre,
                                  scheme().window_title_active);
    window->blend = kit::blend_alpha;

    deactivate_all_windows();
    toolkit().window_list.append(window);
    // The newest window holds the activation request: a click that created it in this frame
    // asked for its own window, which would otherwise be raised above it on the next frame.
    toolkit().activate_request = window->handle;
    return window;
}

void Window::make_pictures() {
    constexpr int cap = 15;
    title_active_left = load_stretched(skin_picture("Window_title_left_se"), cap, title_height);
    cap_width = kit::image_width(title_active_left);
    const int middle = width - 2 * cap_width;
    title_active_middle = load_stretched(skin_picture("Window_title_middle_se"), middle, title_height);
    title_active_right = load_stretched(skin_picture("Window_title_right_se"), cap, title_height);
    title_inactive_left = load_stretched(skin_picture("Window_title_left_un"), cap, title_height);
    title_inactive_middle = load_stretched(skin_picture("Window_title_middle_un"), middle, title_height);
    title_inactive_right = load_stretched(skin_picture("Window_title_right_un"), cap, title_height);
    const ColorScheme& s = scheme();
    body_image = make_bevel_image(skin_picture("Window_Body"), width, height, Rgb::to_argb(s.window_bevel_light),
                                  Rgb::to_argb(s.window_bevel_dark), 1);
}

void Window::make_title_buttons(int lock, int minimise, int close) {
    const GadgetRef self = shared_from_this();
    const auto title_button = [&](const char* family, int bx, const char* tip) {
        const std::string stem = std::string("Window_") + family;
        auto button = ImageButton::create(self, "", bx, -title_height, title_button_size, title_button_size,
                                          skin_picture(stem + "_hi"), skin_picture(stem + "_un"),
                                          skin_picture(stem + "_se"), 0);
        button->tooltip = tip;
        return button;
    };
    if (close) close_button = title_button("Close", width - 22, "Close");
    if (minimise) minimise_button = title_button("Minimize", close ? width - 42 : width - 22, "Minimize");
    if (lock) lock_button = title_button("Lock", 5, "Lock");
}

void Window::update() {
    if (hidden) return;
    Toolkit& tk = toolkit();
    if (sound && !sound_played) {
        kit::play_sound(sound);
        sound_played = 1;
    }
    if (disabled && tk.activate_request == handle && tk.activation_enabled) activate();
    test_click();
    if (!locked) drag();

    label->alpha = alpha;
    for (const auto& button : {close_button, minimise_button, lock_button}) {
        if (!button) continue;
        button->alpha = alpha;
        button->blend = blend;
    }
    if (style != window_style::desktop) draw();
    label->text = text;
    label->color = disabled ? scheme().window_title_inactive : scheme().window_title_active;

    poll_title_buttons();
    screen_x = x;
    screen_y = y + title_height + 1;
    update_children(children, *this);
    reset_draw_state();
}

// A click anywhere on the window asks for its activation; the topmost window clicked wins
// because windows are tested in drawing order.
void Window::test_click() {
    Toolkit& tk = toolkit();
    const int area_height = minimised ? title_height : height + title_height;
    if (!MouseState::over(x, y, width, area_height, false) || !MouseState::left_hit) return;
    if (mouse_taken_by_popup()) return;
    tk.activate_request = handle;
    body_clicked = MouseState::y > y + title_height ? 1 : 0;
}

// Follows the pointer while dragging; a drag starts only on the title bar (off the title
// buttons) of the active window, with no button-like gadget holding the press.
void Window::drag() {
    Toolkit& tk = toolkit();
    if (dragging && style != window_style::desktop && !tk.menu_open) {
        x = MouseState::x - grab_x;
        y = MouseState::y - grab_y;
        tk.window_dragged = 1;
    } else {
        grab_x = MouseState::x - x;
        grab_y = MouseState::y - y;
        tk.window_dragged = 0;
    }
    // Once a menu bar exists, framed windows stay below it. The desktop is exempt: it would
    // carry every parentless gadget down with it. The pointer is held at the limit only while
    // it drags a window there, so a window the application places high is not yanking it.
    if (tk.keep_below_menu_bar && style != window_style::desktop && y < menu_bar_limit) {
        y = menu_bar_limit;
        if (tk.window_dragged) kit::move_mouse(MouseState::x, menu_bar_limit);
    }
    const int left = x + (lock_button ? title_height + 1 : 0);
    const int drag_width = width - (minimise_button ? title_height : 0) - (close_button ? title_height : 0);
    dragging = MouseState::over(left, y, drag_width, title_height, false) && MouseState::left_down && !disabled &&
               !body_clicked && tk.mouse_free;
}

void Window::draw() {
    const ColorScheme& s = scheme();
    kit::set_alpha(alpha / 4);
    if (!minimised) draw_image_tinted(body_image, x + 4, y + title_height + 4, s.black, 0, kit::blend_alpha);
    draw_title(title_inactive_left, title_inactive_middle, title_inactive_right, x + 4, y + 4, width, cap_width,
               s.black, kit::blend_alpha);

    kit::set_alpha(alpha);
    if (!minimised) draw_image_tinted(body_image, x, y + title_height, color, 0, blend);
    if (disabled) {
        draw_title(title_inactive_left, title_inactive_middle, title_inactive_right, x, y, width, cap_width, color,
                   blend);
    } else {
        draw_title(title_active_left, title_active_middle, title_active_right, x, y, width, cap_width, color, blend);
    }
}

// The title buttons update in the child pass, so their clicks are acted on a frame later.
void Window::poll_title_buttons() {
    if (close_button && close_button->clicked()) {
        free();
        return;
    }
    if (minimise_button && minimise_button->clicked()) minimise();
    if (lock_button && lock_button->clicked()) lock();
}

void Window::minimise() {
    minimised = toggle(minimised);
    set_children_hidden(children, minimised);
    // The title bar stays complete.
    label->hidden = 0;
    for (const auto& button : {close_button, minimise_button, lock_button})
        if (button) button->hidden = 0;
}

void Window::lock() { locked = toggle(locked); }

void Window::activate() {
    deactivate_all_windows();
    Toolkit& tk = toolkit();
    if (style != window_style::desktop) {
        const WindowRef self = std::static_pointer_cast<Window>(shared_from_this());
        tk.window_list.remove(this);
        tk.window_list.append(self);
    }
    disabled = 0;
    // As on creation: a request still standing for another window must not take it back.
    tk.activate_request = handle;
}

void Window::free() {
    for (kit::ImageRef* picture : {&title_active_left, &title_active_middle, &title_active_right,
                                   &title_inactive_left, &title_inactive_middle, &title_inactive_right, &body_image})
        picture->reset();
    Gadget::free();
    toolkit().window_list.remove(this);
}

void deactivate_all_windows() {
    toolkit().window_list.for_each([](const WindowRef& window) {
        window->disabled = 1;
        window->state = 0;
    });
}

}  // namespace orbel
