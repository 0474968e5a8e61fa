/// @file
/// The four button kinds: they react to the mouse alike and differ in their looks. A click is a
/// press and a release over the button; `clicked` reports it once, in the frame it completes.
#pragma once

#include <array>

#include "kit/graphics.h"
#include "orbel/frame_animation.h"
#include "orbel/gadget.h"

namespace orbel {

/// The input steps the button kinds share: hover, press (with the click sound), release.
/// The mouse handling of the four button kinds; not made on its own.
class ButtonBase : public Gadget {
public:
    /// 1 once per completed click (state 3), which it then clears.
    /// Read it after gui_frame in every frame: the next gui_frame forgets an unread click.
    int clicked();
    /// 1 while the left button holds the button down, else 0.
    int pressed() const { return state == button_state::pressed ? 1 : 0; }

protected:
    /// The new state from this frame's mouse; `press_register` is the toolkit-wide handle of the
    /// gadget holding the press.
    void track_mouse(const Gadget& container, int sx, int sy, int& press_register);
    /// In every frame the pointer is off the button the tooltip delay starts again.
    void restart_tooltip_delay();
    /// The caption label shared by Button and ImageButton.
    void make_caption();
    /// Hiding ends the hover, and with it the tooltip.
    void while_hidden() override;

private:
    bool press_began_here_ = false;
};

/// A skinned push button with a centred caption, drawn from three pieces (left end, a
/// stretched middle, right end) per look.
class Button : public ButtonBase {
public:
    /// Pieces per look: normal, hover, pressed.
    /// The three pictures of one look.
    struct Pieces {
        /// @{
        /// Left end, the middle stretched to the width, right end.
        kit::ImageRef left, middle, right;
        /// @}
    };
    std::array<Pieces, 3> pieces;  ///< indexed by button_state: normal, hover, pressed
    int end_width = 0;  ///< width of the end pieces, from the skin

    /// Width at least 35; the height is the skin's.
    /// A button at (x, y) in the parent (the desktop for none), its caption centred.
    static std::shared_ptr<Button> create(const GadgetRef& parent, std::string caption, int x, int y, int width);
    /// kind::button.
    int kind_code() const override { return kind::button; }
    /// Releases the pieces too.
    void free() override;

protected:
    /// Tracks the mouse and draws the look of the state (nothing in the frame of a click).
    void run_frame(Gadget& container, int sx, int sy) override;
};

/// A button drawn from three pictures of the application (normal, hover, pressed), each
/// stretched to the button's size, with the caption centred on it.
class ImageButton : public ButtonBase {
public:
    /// @{
    /// The pictures of the three looks, at the button's size.
    kit::ImageRef hover_picture, normal_picture, pressed_picture;
    /// @}

    /// Bevelled 1: a raised border on the normal and hover pictures and a sunken one when pressed.
    /// The urls name pictures (files or "incbin::" assets); one that does not decode draws nothing.
    static std::shared_ptr<ImageButton> create(const GadgetRef& parent, std::string caption, int x, int y,
                                               int width, int height, const std::string& hover_url,
                                               const std::string& normal_url, const std::string& pressed_url,
                                               int bevelled);
    /// kind::image_button.
    int kind_code() const override { return kind::image_button; }
    /// Releases the pictures too.
    void free() override;

protected:
    /// Tracks the mouse and draws the picture of the state.
    void run_frame(Gadget& container, int sx, int sy) override;
};

/// A button whose looks are animated strips: each url is a picture of width x height cells,
/// played from `first_frame` for `frame_count` frames, one every `frame_ms` milliseconds.
class StripButton : public ButtonBase {
public:
    /// @{
    /// The strips of the three looks.
    kit::ImageRef normal_strip, hover_strip, pressed_strip;
    /// @}
    int frame_style = 0;  ///< draw_bevel_box style of the frame around the strip
    FrameAnimation animation;  ///< the frame shown and its timing (looping)

    /// `blend` is the kit blend mode the strip is drawn with; `frame_style` as in draw_bevel_box.
    static std::shared_ptr<StripButton> create(const GadgetRef& parent, const std::string& normal_url,
                                               const std::string& hover_url, const std::string& pressed_url, int x,
                                               int y, int width, int height, int first_frame, int frame_count,
                                               int frame_ms, int frame_style, int blend);
    /// kind::strip_button.
    int kind_code() const override { return kind::strip_button; }
    /// Releases the strips too.
    void free() override;

protected:
    /// Tracks the mouse, draws the frame and the strip of the state, steps the animation.
    void run_frame(Gadget& container, int sx, int sy) override;
};

/// A bevelled box filled with a colour (raised, sunken while pressed), as in the colour requester.
class ColorButton : public ButtonBase {
public:
    RgbRef fill;  ///< the colour shown, shared with the application: a change shows at once

    /// A colour button of width x height at (x, y).
    static std::shared_ptr<ColorButton> create(const GadgetRef& parent, int x, int y, int width, int height,
                                               RgbRef fill);
    /// kind::color_button (the same code as kind::label).
    int kind_code() const override { return kind::color_button; }

protected:
    /// Tracks the mouse and draws the box.
    void run_frame(Gadget& container, int sx, int sy) override;
};

}  // namespace orbel
