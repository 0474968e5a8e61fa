/// @file
/// A text of one or more "|"-separated lines, aligned at a point; no input.
#pragma once

#include "orbel/gadget.h"

namespace orbel {

/// Text alignment of labels and text blocks.
namespace align {
/// @{
inline constexpr int left = 1, centre = 2, right = 3;  ///< any other value draws nothing
/// @}
}

/// A static text; the application may assign `text` (and `align`) at any time between frames.
class Label : public Gadget {
public:
    int align = align::left;  ///< one of orbel::align

    /// The colour is shared, not copied.
    static std::shared_ptr<Label> create(const GadgetRef& parent, std::string text, int x, int y, int align,
                                         RgbRef colour);
    int kind_code() const override { return kind::label; }

protected:
    void run_frame(Gadget& container, int sx, int sy) override;
};

/// Lines of the text from (x, y), each line_height - 1 below the previous one: align 1 starts
/// them at x, 2 centres them on x, 3 ends them at x + width.
void draw_text_block(std::string_view text, int x, int y, int align, int width, const RgbRef& colour);

}  // namespace orbel
