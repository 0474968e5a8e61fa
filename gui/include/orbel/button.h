// The four button kinds: they react to the mouse alike and differ in their looks. A click is a
// press and a release over the button; `clicked` reports it once, in the frame it completes.
#pragma once

#include <array>

#include "kit/graphics.h"
#include "orbel/frame_animation.h"
#include "orbel/gadget.h"

namespace orbel {

// The input steps the button kinds share: hover, press (with the click sound), release.
class ButtonBase : public Gadget {
public:
    // 1 once per completed click (state 3), which it then clears.
    int clicked();
    int pressed() const { return state == button_state::pressed ? 1 : 0; }

protected:
    // The new state from this frame's mouse; `press_register` is the toolkit-wide handle of the
    // gadget holding the press.
    void track_mouse(const Gadget& container, int sx, int sy, int& press_register);
    // In every frame the pointer is off the button the tooltip delay starts again.
    void restart_tooltip_delay();
    // The caption label shared by Button and ImageButton.
    void make_caption();
    // Hiding ends the hover, and with it the tooltip.
    void while_hidden() override;

private:
    bool press_began_here_ = false;
};

class Button : public ButtonBase {
public:
    // Pieces per look: normal, hover, pressed.
    struct Pieces {
        kit::ImageRef left, middle, right;
    };
    std::array<Pieces, 3> pieces;
    int end_width = 0;

    // Width at least 35; the height is the skin's.
    static std::shared_ptr<Button> create(const GadgetRef& parent, std::string caption, int x, int y, int width);
    int kind_code() const override { return kind::button; }
    void free() override;

protected:
    void run_frame(Gadget& container, int sx, int sy) override;
};

class ImageButton : public ButtonBase {
public:
    kit::ImageRef hover_picture, normal_picture, pressed_picture;

    // Bevelled 1: a raised border on the normal and hover pictures and a sunken one when pressed.
    static std::shared_ptr<ImageButton> create(const GadgetRef& parent, std::string caption, int x, int y,
                                               int width, int height, const std::string& hover_url,
                                               const std::string& normal_url, const std::string& pressed_url,
                                               int bevelled);
    int kind_code() const override { return kind::image_button; }
    void free() override;

protected:
    void run_frame(Gadget& container, int sx, int sy) override;
};

class StripButton : public ButtonBase {
public:
    kit::ImageRef normal_strip, hover_strip, pressed_strip;
    int frame_style = 0;  // draw_bevel_box style of the frame around the strip
    FrameAnimation animation;

    static std::shared_ptr<StripButton> create(const GadgetRef& parent, const std::string& normal_url,
                                               const std::string& hover_url, const std::string& pressed_url, int x,
                                               int y, int width, int height, int first_frame, int frame_count,
                                               int frame_ms, int frame_style, int blend);
    int kind_code() const override { return kind::strip_button; }
    void free() override;

protected:
    void run_frame(Gadget& container, int sx, int sy) override;
};

class ColorButton : public ButtonBase {
public:
    RgbRef fill;

    static std::shared_ptr<ColorButton> create(const GadgetRef& parent, int x, int y, int width, int height,
                                               RgbRef fill);
    int kind_code() const override { return kind::color_button; }

protected:
    void run_frame(Gadget& container, int sx, int sy) override;
};

}  // namespace orbel
