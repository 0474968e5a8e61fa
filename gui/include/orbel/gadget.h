/// @file
/// The gadget base: every gadget kind and the window extend it. A gadget lives in its container's
/// children (windows in the toolkit's window list) and in the application's hands; `parent` and
/// `tab_owner` point back up without keeping their targets alive.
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
/// A shared handle on a gadget: the application and the container each hold one.
using GadgetRef = std::shared_ptr<Gadget>;
/// A container's children, in drawing order.
using GadgetList = kit::LiveList<Gadget>;

/// Kind codes (Label and ColorButton share 40).
namespace kind {
/// @{
/// What Gadget::kind_code returns for each kind.
inline constexpr int tab_panel = 10, group_box = 20, picture = 30, picture_strip = 31, label = 40;
inline constexpr int color_button = 40, image_button = 50, button = 51, strip_button = 52, progress_bar = 70;
inline constexpr int slider = 80, list_box = 90, input_field = 100, check_box = 110, spinner = 120;
inline constexpr int combo_box = 130, window = 140, menu = 150;
/// @}
}  // namespace kind

/// States of the button kinds.
namespace button_state {
/// @{
/// The `state` of a button: 3 lasts from the release until ButtonBase::clicked reads it.
inline constexpr int normal = 0, hover = 1, pressed = 2, clicked = 3;
/// @}
}

/// The base of every gadget and of Window. Made by each kind's `create`, held by its container
/// and by the application; freed with free(). Its fields may be read and set by the application
/// outside gui_frame (between frames); a change shows in the next frame.
class Gadget : public std::enable_shared_from_this<Gadget> {
public:
    /// Takes a fresh handle and a white colour of its own.
    Gadget();
    /// Gadgets are destroyed when the last holder lets go of them.
    virtual ~Gadget() = default;
    /// Gadgets are never copied.
    Gadget(const Gadget&) = delete;
    /// Gadgets are never copied.
    Gadget& operator=(const Gadget&) = delete;

    int handle = 0;  ///< unique among live gadgets, never 0
    std::string text;  ///< caption or title (UTF-8); the kinds with a label show it through that
    std::string tooltip;  ///< buttons show it near the pointer after 450 ms of hover; "" for none
    CountdownRef tooltip_timer;  ///< the hover delay of the tooltip (button kinds)
    /// @{
    int x = 0, y = 0;  ///< relative to the container's screen_x, screen_y (a window: its screen position)
    /// @}
    /// @{
    /// Size in pixels.
    int width = 0, height = 0;
    /// @}
    int disabled = 0;  ///< half alpha and no input; on a window: not the active one
    int hidden = 0;  ///< 1: neither drawn nor taking input; its children follow one frame later
    int state = 0;  ///< the kind's state (a button: button_state; a check box: checked; an open list: 1)
    int freed = 0;  ///< 1 once free() ran: the container drops it at its next child pass
    /// @{
    /// The number of a slider or spinner, its step and its range.
    float step = 0, value = 0, min_value = 0, max_value = 0;
    /// @}
    int whole_values = 0;  ///< 1: sliders and spinners keep whole numbers
    float alpha = 1.0f;  ///< opacity 0 to 1 the gadget is drawn with (half of it while disabled)
    int blend = 0;  ///< kit blend mode the kind draws with (kit::blend_alpha for most)
    kit::SoundRef sound;  ///< the click sound; empty for none
    int sound_played = 0;  ///< 1 once the click sound played for the current press
    RgbRef color;  ///< tint of the pictures, shared with other holders (see set_tint)
    std::shared_ptr<Label> label;  ///< the caption label of kinds that show one, else empty
    std::weak_ptr<Gadget> parent;  ///< the container; not kept alive by the gadget
    /// @{
    int screen_x = 0, screen_y = 0;  ///< computed by the last update; on a window, its client origin
    /// @}
    int style = 0;  ///< the kind's style (a window: window_style; a menu: menu_style)
    std::weak_ptr<Gadget> tab_owner;  ///< the tab panel whose page holds it (place_on_tab)
    std::string tab_page_name;  ///< title of that page
    int tab_page = 0;  ///< number of that page, from 1; 0 when on no page
    GadgetList children;  ///< the gadgets inside, updated after the gadget itself

    /// Appends a child to the children (attach does the same from outside).
    void add_child(GadgetRef child) { children.append(std::move(child)); }
    /// What every kind's create starts with: the given container, or the desktop when none is
    /// given, becomes the parent, and the place in it is set. Returns that container, which the
    /// new gadget is attached to once it is made.
    GadgetRef place(const GadgetRef& container, int x_in_container, int y_in_container, int place_width,
                    int place_height);
    /// The kind, one of the codes in orbel::kind.
    virtual int kind_code() const = 0;
    /// Sets the colour the pictures are tinted with (0 to 255 each; only the low 8 bits are kept).
    /// Writes into the existing colour object, so every holder of that colour changes.
    void set_tint(int r, int g, int b);

    /// One frame of a child kind, called by its container's child pass: position, alpha, the kind's
    /// own input and drawing (unless hidden), then the children, which inherit hidden, disabled and
    /// alpha one frame later.
    /// Called by the toolkit during gui_frame; applications do not call it.
    void update(Gadget& container);
    /// Releases the gadget's pictures and sound and marks it freed with its whole subtree; the
    /// container's next child pass drops it.
    /// Call it outside gui_frame; the application's handle stays valid but the gadget no longer shows.
    virtual void free();

    /// Windows and menus are top-level; every other kind is a child kind.
    virtual bool is_child_kind() const { return true; }
    /// A window showing only its title bar (its children are then off their tab pages too).
    virtual bool is_minimised() const { return false; }
    /// The page a tab panel shows (1-based); 0 for every other kind.
    virtual int shown_page() const { return 0; }

protected:
    /// The kind's input and drawing at screen position (sx, sy); alpha is already set.
    virtual void run_frame(Gadget& container, int sx, int sy) = 0;
    /// What the kind does in a frame in which it is hidden instead.
    virtual void while_hidden() {}
    /// The kinds' shared end of a frame: children pass and inherited flags, then reset_draw_state.
    /// Called at the end of each kind's frame.
    void finish_update();
    /// The mouse reaches the gadget's input only through this gate: its container active, no
    /// drop-down list or menu open, the gadget itself enabled.
    bool input_allowed(const Gadget& container) const;
    /// Plays the gadget's click sound unless it already played for this press or opening (the
    /// kind clears sound_played when the press ends) or the toolkit's sounds are off.
    void play_click_once();
};

/// Appends the child to the parent's children (nothing when there is no parent).
void attach(const GadgetRef& parent, const GadgetRef& child);

/// One frame of each child kind in the list, dropping freed children (a container's child pass).
void update_children(GadgetList& children, Gadget& container);
/// Frees every child kind in the list and removes it.
void free_children(GadgetList& children);
/// Sets the flag on every child kind in the list.
void set_children_hidden(GadgetList& children, int flag);
/// Sets the flag on every child kind in the list.
void set_children_disabled(GadgetList& children, int flag);  ///< spinners keep their own
/// Sets the alpha on every child kind in the list.
void set_children_alpha(GadgetList& children, float alpha);  ///< spinners keep their own
/// Makes every child kind in the list share the colour.
void set_children_color(GadgetList& children, const RgbRef& colour);  ///< spinners keep their own

/// Draws the text in a bevelled box near the pointer, fading in by `fade_step` per frame.
void draw_tooltip(std::string_view text, float fade_step);

/// The toolkit frame: desktop picture, mouse snapshot, every window, the open combo list, the menu
/// bar and its menus, the pointer.
///
/// Call it once per frame between kit::clear_screen and kit::flip_frame; it reads the mouse and
/// keys, so clicks are read from the gadgets after it returns, in the same frame.
void gui_frame();

/// Stretches the picture over the whole screen as the backdrop gui_frame draws first; a url
/// that does not decode leaves no desktop picture, "" changes nothing.
void set_desktop_picture(const std::string& url);
/// No desktop picture from the next frame on.
void clear_desktop_picture();

}  // namespace orbel
