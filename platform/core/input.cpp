// The input operations over the state the backends deliver.
#include "core/backend.h"
#include "core/input_state.h"
#include "kit/input.h"

namespace kit::detail {

void InputState::key_event(int vk, bool down) {
    if (vk <= 0 || vk > 255) return;
    if (down && !key_held[vk]) ++key_hits[vk];
    key_held[vk] = down;
}

void InputState::char_typed(char32_t code_point) {
    constexpr std::size_t max_pending = 256;  // a program that never reads must not grow forever
    if (chars.size() < max_pending) chars.push_back(code_point);
}

void InputState::button_event(int button, bool down) {
    if (button < 1 || button > 3) return;
    const auto b = static_cast<std::size_t>(button);
    if (down) {
        if (!button_held[b] || button_release_pending[b]) ++button_hits[b];
        button_held[b] = true;
        button_seen[b] = false;
        button_release_pending[b] = false;
    } else if (button_held[b] && !button_seen[b]) {
        button_release_pending[b] = true;
    } else {
        button_held[b] = false;
    }
}

void InputState::end_frame() {
    for (std::size_t b = 0; b < button_held.size(); ++b) {
        if (button_release_pending[b] && button_seen[b]) {
            button_held[b] = false;
            button_release_pending[b] = false;
        }
    }
}

void InputState::release_all() {
    key_held.fill(false);
    button_held.fill(false);
    button_release_pending.fill(false);
}

void InputState::reset() { *this = InputState{}; }

InputState& input_state() {
    static InputState state;
    return state;
}

}  // namespace kit::detail

namespace kit {
namespace {
bool valid_key(int key) { return key > 0 && key <= 255; }
bool valid_button(int button) { return button >= 1 && button <= 3; }
}  // namespace

int key_hit(int key) {
    if (!valid_key(key)) return 0;
    auto& hits = detail::input_state().key_hits[key];
    const int n = hits;
    hits = 0;
    return n;
}

bool key_down(int key) { return valid_key(key) && detail::input_state().key_held[key]; }

char32_t get_char() {
    auto& chars = detail::input_state().chars;
    if (chars.empty()) return 0;
    const char32_t c = chars.front();
    chars.pop_front();
    return c;
}

// Pending presses and characters go; a key still held stays held.
void flush_keys() {
    auto& in = detail::input_state();
    in.key_hits.fill(0);
    in.chars.clear();
}

int mouse_x() { return detail::input_state().mouse_x; }
int mouse_y() { return detail::input_state().mouse_y; }
int mouse_z() { return detail::input_state().mouse_z; }

int mouse_hit(int button) {
    if (!valid_button(button)) return 0;
    auto& hits = detail::input_state().button_hits[button];
    const int n = hits;
    hits = 0;
    return n;
}

bool mouse_down(int button) {
    if (!valid_button(button)) return false;
    auto& in = detail::input_state();
    in.button_seen[button] = true;
    return in.button_held[button];
}

void move_mouse(int x, int y) {
    auto& in = detail::input_state();
    in.mouse_x = x;
    in.mouse_y = y;
    detail::backend().warp_pointer(x, y);
}

// Pending presses go, quick clicks not yet seen among them; a button still held stays held.
void flush_mouse() {
    auto& in = detail::input_state();
    in.button_hits.fill(0);
    for (std::size_t b = 0; b < in.button_held.size(); ++b) {
        if (in.button_release_pending[b]) in.button_held[b] = false;
    }
    in.button_release_pending.fill(false);
}

bool close_requested() { return detail::input_state().close_requested; }

}  // namespace kit
