/// @file
/// A 16 x 16 box followed by its caption; a press on either flips `state` between 1 (checked) and
/// 0. The application reads and may set `state`; a change shows on the next frame.
#pragma once

#include "kit/graphics.h"
#include "orbel/gadget.h"

namespace orbel {

/// A check box with its caption; `state` is 1 while checked.
class CheckBox : public Gadget {
public:
    /// @{
    /// The box's two looks (16 x 16).
    kit::ImageRef unchecked_picture, checked_picture;
    /// @}

    /// A check box at (x, y); `checked` 1 starts it checked. Its width is the caption's.
    static std::shared_ptr<CheckBox> create(const GadgetRef& parent, std::string caption, int x, int y,
                                            int checked);
    int kind_code() const override { return kind::check_box; }
    void free() override;

protected:
    void run_frame(Gadget& container, int sx, int sy) override;
};

}  // namespace orbel
