// The input operations over the state the backends deliver.
#include <algorithm>
#include <cmath>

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

namespace {
// The stick past these reads as a pressed button, and back below the lower one as released, so
// a stick resting near half way does not chatter.
constexpr float press_threshold = 0.5f, release_threshold = 0.35f;
// The pointer ignores a stick this close to its centre, then speeds up with the square of the
// push: slow enough to aim at a check box, fast across the screen at full tilt.
constexpr float pointer_dead_zone = 0.2f;
constexpr float pointer_max_speed = 900.0f;  // back-buffer pixels per second
constexpr double pointer_max_step_ms = 50;   // a stalled frame does not throw the pointer far

float pointer_speed(float push) {
    const float beyond = (std::fabs(push) - pointer_dead_zone) / (1.0f - pointer_dead_zone);
    if (beyond <= 0) return 0;
    return std::copysign(pointer_max_speed * beyond * beyond, push);
}

struct DerivedButton {
    int axis;
    float sign;
    int button;
};
constexpr DerivedButton derived_buttons[] = {
    {pad::left_x, -1, pad::stick_left},  {pad::left_x, 1, pad::stick_right},
    {pad::left_y, -1, pad::stick_up},    {pad::left_y, 1, pad::stick_down},
    {pad::trigger_left, 1, pad::left_trigger}, {pad::trigger_right, 1, pad::right_trigger},
};
}  // namespace

void InputState::pad_button_event(int button, bool down) {
    if (button < 0 || button >= pad::button_count) return;
    const auto i = static_cast<std::size_t>(button);
    if (down && !pad_held[i]) ++pad_hits[i];
    const bool changed = pad_held[i] != down;
    pad_held[i] = down;
    if (!pad_pointer || !changed) return;
    if (button == pad::a) button_event(1, down);
    if (button == pad::b || button == pad::start) key_event(vk::escape, down);
}

void InputState::pad_axis_event(int axis, float value) {
    if (axis < 0 || axis >= pad::axis_count || std::isnan(value)) return;
    const bool trigger = axis == pad::trigger_left || axis == pad::trigger_right;
    value = std::clamp(value, trigger ? 0.0f : -1.0f, 1.0f);
    pad_axes[static_cast<std::size_t>(axis)] = value;
    for (const DerivedButton& d : derived_buttons) {
        if (d.axis != axis) continue;
        const float push = value * d.sign;
        const bool held = pad_held[static_cast<std::size_t>(d.button)];
        if (!held && push >= press_threshold) pad_button_event(d.button, true);
        if (held && push < release_threshold) pad_button_event(d.button, false);
    }
}

void InputState::pad_removed() {
    for (int button = 0; button < pad::button_count; ++button) pad_button_event(button, false);
    pad_axes.fill(0.0f);
    pad_connected = false;
}

void InputState::set_pad_pointer(bool on) {
    if (on == pad_pointer) return;
    // What the pad holds as mouse button or Esc is let go with the mode, and is not pressed anew
    // when the mode comes on while the pad button is already held.
    if (!on) {
        if (pad_held[pad::a]) button_event(1, false);
        if (pad_held[pad::b] || pad_held[pad::start]) key_event(vk::escape, false);
    }
    pad_pointer = on;
    pad_pointer_ms = -1;
}

bool InputState::step_pad_pointer(double now_ms, int width, int height) {
    const double last = pad_pointer_ms;
    pad_pointer_ms = now_ms;
    if (!pad_pointer || last < 0 || width <= 0 || height <= 0) return false;
    const auto seconds = static_cast<float>(std::clamp(now_ms - last, 0.0, pointer_max_step_ms) / 1000.0);
    const float dx = pointer_speed(pad_axes[pad::left_x]) * seconds;
    const float dy = pointer_speed(pad_axes[pad::left_y]) * seconds;
    if (dx == 0 && dy == 0) return false;
    // The mouse may have moved the pointer since: start from where it is now.
    if (static_cast<int>(pad_pointer_x) != mouse_x) pad_pointer_x = static_cast<float>(mouse_x);
    if (static_cast<int>(pad_pointer_y) != mouse_y) pad_pointer_y = static_cast<float>(mouse_y);
    pad_pointer_x = std::clamp(pad_pointer_x + dx, 0.0f, static_cast<float>(width - 1));
    pad_pointer_y = std::clamp(pad_pointer_y + dy, 0.0f, static_cast<float>(height - 1));
    mouse_x = static_cast<int>(pad_pointer_x);
    mouse_y = static_cast<int>(pad_pointer_y);
    return true;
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
    in.pad_hits.fill(0);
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

bool pad_connected() { return detail::input_state().pad_connected; }

int pad_hit(int button) {
    if (button < 0 || button >= pad::button_count) return 0;
    auto& hits = detail::input_state().pad_hits[static_cast<std::size_t>(button)];
    const int n = hits;
    hits = 0;
    return n;
}

bool pad_down(int button) {
    return button >= 0 && button < pad::button_count && detail::input_state().pad_held[static_cast<std::size_t>(button)];
}

float pad_axis(int axis) {
    return axis >= 0 && axis < pad::axis_count ? detail::input_state().pad_axes[static_cast<std::size_t>(axis)] : 0.0f;
}

void set_pad_pointer(bool on) { detail::input_state().set_pad_pointer(on); }

bool close_requested() { return detail::input_state().close_requested; }

}  // namespace kit
