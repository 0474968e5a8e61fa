/// @file
/// The top-level container: a skinned title bar with a centred caption and up to three title
/// buttons (lock, minimise, close), a body with a drop shadow, and child gadgets laid out from its
/// client origin. Only the active window's gadgets take the mouse. Style 10 is the unframed
/// desktop, which draws nothing and carries the gadgets made without a parent.
#pragma once

#include "kit/graphics.h"
#include "orbel/gadget.h"
#include "orbel/toolkit.h"

namespace orbel {

class ImageButton;

/// The `style` of a window.
namespace window_style {
/// @{
/// The unframed desktop; an ordinary framed window.
inline constexpr int desktop = 10, framed = 20;
/// @}
}

/// A top-level window. Made after gui_start, outside gui_frame; the toolkit's window list keeps
/// it until free() (or its close button) takes it out. `x`, `y` are its screen position (of
/// the title bar), `height` the body's, and `screen_x`, `screen_y` its client origin.
class Window : public Gadget {
public:
    int body_clicked = 0;  ///< the last click was below the title bar: no drag can start
    /// @{
    /// The title bar's pieces while active.
    kit::ImageRef title_active_left, title_active_middle, title_active_right;
    /// @}
    /// @{
    /// The title bar's pieces while inactive.
    kit::ImageRef title_inactive_left, title_inactive_middle, title_inactive_right;
    /// @}
    kit::ImageRef body_image;  ///< the body, at its size
    int cap_width = 0;  ///< width of the title bar's end pieces
    int title_height = 20;  ///< height of the title bar in pixels
    int dragging = 0;  ///< 1 while dragged by its title bar
    /// @{
    /// Where in the title bar the drag took hold.
    int grab_x = 0, grab_y = 0;
    /// @}
    int minimised = 0;  ///< 1 while only the title bar shows
    int locked = 0;  ///< 1 while it cannot be dragged
    /// @{
    /// The title buttons asked for at creation (else empty).
    std::shared_ptr<ImageButton> close_button, minimise_button, lock_button;
    /// @}

    /// The height includes the title bar. The new window is active and on top, and holds the
    /// activation request.
    /// `lock`, `minimise` and `close` 1 add those title buttons (the close button frees the
    /// window); `style` is one of window_style.
    static WindowRef create(std::string title, int x, int y, int width, int height, int lock, int minimise,
                            int close, int style);
    /// One frame; called only by gui_frame.
    void update();
    /// Shows only the title bar, or the whole window again (a toggle).
    void minimise();
    /// Keeps the window from being dragged, or lets it be dragged again (a toggle).
    void lock();
    /// Makes this the active window, on top (the desktop stays first), holding the activation request.
    void activate();
    /// Frees the window's gadgets and takes it out of the window list.
    void free() override;

    int kind_code() const override { return kind::window; }
    bool is_child_kind() const override { return false; }
    bool is_minimised() const override { return minimised != 0; }

protected:
    void run_frame(Gadget&, int, int) override {}  ///< windows are updated by gui_frame, not by a container

private:
    void make_pictures();
    void make_title_buttons(int lock, int minimise, int close);
    void test_click();
    void drag();
    void draw();
    void poll_title_buttons();
};

/// Makes every window inactive.
void deactivate_all_windows();

}  // namespace orbel
