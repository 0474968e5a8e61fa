/// @file
/// A horizontal or vertical bar with a knob that is dragged to set a value between a minimum and a
/// maximum; the mouse wheel over the bar steps it. A horizontal slider shows its caption and value
/// centred on the bar, a vertical one no text. The value lives in the base fields `value`,
/// `min_value`, `max_value`, `step` and `whole_values`; `state` is 1 while the knob is dragged.
#pragma once

#include "kit/graphics.h"
#include "orbel/gadget.h"

namespace orbel {

/// A slider; read `value` after gui_frame.
class Slider : public Gadget {
public:
    int knob_size = 0;      ///< knob length along the bar, a quarter of the bar at creation
    float knob_pos = 0;     ///< knob centre in pixels from the start of the bar
    float knob_valid = 0;   ///< 0 makes the next update place the knob from `value`
    int show_value = 1;     ///< a horizontal slider's label shows the caption and the value
    int vertical = 0;  ///< 1 for a vertical bar
    kit::ImageRef body_picture;  ///< the bar's background

    /// A slider of width x height at (x, y) from `min` to `max` in steps of `step`, at `value`;
    /// `whole_values` 1 keeps whole numbers.
    static std::shared_ptr<Slider> create(const GadgetRef& parent, std::string caption, int x, int y, int width,
                                          int height, float value, float min, float max, float step, int vertical,
                                          int whole_values);
    int kind_code() const override { return kind::slider; }

    /// The value the knob centre at `position` stands for on a bar `length` pixels long.
    float value_at(int position, int length) const;
    /// The knob centre that stands for `value` on a bar `length` pixels long.
    float knob_pos_for(float value, float length) const;
    /// One step up or down; the next update clamps the value and moves the knob.
    void increase();
    /// One step down; the next update clamps the value and moves the knob.
    void decrease();
    void free() override;

protected:
    void run_frame(Gadget& container, int sx, int sy) override;
};

}  // namespace orbel
