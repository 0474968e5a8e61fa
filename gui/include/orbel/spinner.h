/// @file
/// A number between a minimum and a maximum: an input field shows it, arrow buttons to its right
/// step it (repeating while held), the wheel over the field steps it too, and the caption stands
/// to the left. Its parts are ordinary child gadgets; the spinner draws nothing of its own.
///
/// The application reads `value` and may call increase and decrease; to set a number it assigns
/// the field's text (an assigned `value` is overwritten from the field on the next frame). A
/// spinner does not follow its container's disabled flag, alpha or colour: set its own.
#pragma once

#include "orbel/button.h"
#include "orbel/countdown.h"
#include "orbel/gadget.h"
#include "orbel/input_field.h"
#include "orbel/label.h"

namespace orbel {

/// A number field with arrow buttons; read `value` after gui_frame.
class Spinner : public Gadget {
public:
    std::shared_ptr<InputField> field;  ///< the number as text
    std::shared_ptr<Label> caption_label;  ///< the caption left of the field
    /// @{
    /// The arrows.
    std::shared_ptr<ImageButton> up_button, down_button;
    /// @}
    CountdownRef repeat_timer;  ///< held arrows step once per 150 ms

    /// A spinner at (x, y), the field `visible_chars` wide, from `min` to `max` in steps of `step`.
    static std::shared_ptr<Spinner> create(const GadgetRef& parent, std::string caption, int x, int y,
                                           int visible_chars, float value, float step, float min, float max,
                                           int whole_values);
    int kind_code() const override { return kind::spinner; }
    /// One step up (capped at the maximum) or down (raised to the minimum), shown in the field.
    void increase();
    /// One step down, raised to the minimum, shown in the field.
    void decrease();
    void free() override;

protected:
    void run_frame(Gadget& container, int sx, int sy) override;
};

}  // namespace orbel
