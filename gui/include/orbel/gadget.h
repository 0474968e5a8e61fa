// The gadget base: every gadget kind and the window extend it. A gadget lives in its container's
// children (windows in the toolkit's window list) and in the application's hands; `parent` and
// `tab_owner` point back up without keeping their targets alive.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "kit/audio.h"
#include "orbel/countdown.h"
#include "orbel/rgb.h"
#include "kit/live_list.h"

namespace orbel {

class Gadget;
class Label;
using GadgetRef = std::shared_ptr<Gadget>;
using GadgetList = kit::LiveList<Gadget>;

// Kind codes (Label and ColorButton share 40).
namespace kind {
inline constexpr int tab_panel = 10, group_box = 20, picture = 30, picture_strip = 31, label = 40;
inline constexpr int color_button = 40, image_button = 50, button = 51, strip_button = 52, progress_bar = 70;
inline constexpr int slider = 80, list_box = 90, input_field = 100, check_box = 110, spinner = 120;
inline constexpr int combo_box = 130, window = 140, menu = 150;
}  // namespace kind

// States of the button kinds.
namespace button_state {
inline constexpr int normal = 0, hover = 1, pressed = 2, clicked = 3;
}

class Gadget : public std::enable_shared_from_this<Gadget> {
public:
    Gadget();
    virtual ~Gadget() = default;
    Gadget(const Gadget&) = delete;
    Gadget& operator=(const Gadget&) = delete;

    int handle = 0;  // unique among live gadgets, never 0
    std::string text;
    std::string tooltip;
    CountdownRef tooltip_timer;
    int x = 0, y = 0;  // relative to the container's screen_x, screen_y (a window: its screen position)
    int width = 0, height = 0;
    int disabled = 0;  // half alpha and no input; on a window: not the active one
    int hidden = 0;
    int state = 0;
    int freed = 0;
    float step = 0, value = 0, min_value = 0, max_value = 0;
    int whole_values = 0;
    float alpha = 1.0f;
    int blend = 0;
    kit::SoundRef sound;
    int sound_played = 0;
    RgbRef color;
    std::shared_ptr<Label> label;
    std::weak_ptr<Gadget> parent;
    int screen_x = 0, screen_y = 0;  // computed by the last update; on a window, its client origin
    int style = 0;
    std::weak_ptr<Gadget> tab_owner;
    std::string tab_page_name;
    int tab_page = 0;
    GadgetList children;

    void add_child(GadgetRef child) { children.append(std::move(child)); }
    // What every kind's create starts with: the given container, or the desktop when none is
    // given, becomes the parent, and the place in it is set. Returns that container, which the
    // new gadget is attached to once it is made.
    GadgetRef place(const GadgetRef& container, int x_in_container, int y_in_container, int place_width,
                    int place_height);
    virtual int kind_code() const = 0;
    // Writes into the existing colour object, so every holder of that colour changes.
    void set_tint(int r, int g, int b);

    // One frame of a child kind, called by its container's child pass: position, alpha, the kind's
    // own input and drawing (unless hidden), then the children, which inherit hidden, disabled and
    // alpha one frame later.
    void update(Gadget& container);
    // Releases the gadget's pictures and sound and marks it freed with its whole subtree; the
    // container's next child pass drops it.
    virtual void free();

    // Windows and menus are top-level; every other kind is a child kind.
    virtual bool is_child_kind() const { return true; }
    // A window showing only its title bar (its children are then off their tab pages too).
    virtual bool is_minimised() const { return false; }
    // The page a tab panel shows (1-based); 0 for every other kind.
    virtual int shown_page() const { return 0; }

protected:
    // The kind's input and drawing at screen position (sx, sy); alpha is already set.
    virtual void run_frame(Gadget& container, int sx, int sy) = 0;
    // What the kind does in a frame in which it is hidden instead.
    virtual void while_hidden() {}
    // The kinds' shared end of a frame: children pass and inherited flags, then reset_draw_state.
    void finish_update();
    // The mouse reaches the gadget's input only through this gate: its container active, no
    // drop-down list or menu open, the gadget itself enabled.
    bool input_allowed(const Gadget& container) const;
    // Plays the gadget's click sound unless it already played for this press or opening (the
    // kind clears sound_played when the press ends) or the toolkit's sounds are off.
    void play_click_once();
};

// Appends the child to the parent's children (nothing when there is no parent).
void attach(const GadgetRef& parent, const GadgetRef& child);

void update_children(GadgetList& children, Gadget& container);
void free_children(GadgetList& children);
void set_children_hidden(GadgetList& children, int flag);
void set_children_disabled(GadgetList& children, int flag);  // spinners keep their own
void set_children_alpha(GadgetList& children, float alpha);  // spinners keep their own
void set_children_color(GadgetList& children, const RgbRef& colour);  // spinners keep their own

// Draws the text in a bevelled box near the pointer, fading in by `fade_step` per frame.
void draw_tooltip(std::string_view text, float fade_step);

// The toolkit frame: desktop picture, mouse snapshot, every window, the open combo list, the menu
// bar and its menus, the pointer.
void gui_frame();

void set_desktop_picture(const std::string& url);
void clear_desktop_picture();

}  // namespace orbel
