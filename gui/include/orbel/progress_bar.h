/// @file
/// A sunken body with a bar that fills with `value` up to `max_value`, and the caption followed by
/// the percentage centred on it. It takes no input; the application assigns `value` (and may change
/// `max_value`) and the next frame shows it.
#pragma once

#include <string>

#include "kit/graphics.h"
#include "orbel/gadget.h"

namespace orbel {

/// A progress bar; set `value` (0 to `max_value`) between frames.
class ProgressBar : public Gadget {
public:
    /// @{
    /// The body and the bar, at the gadget's size.
    kit::ImageRef body_picture, bar_picture;
    /// @}

    /// A bar of width x height at (x, y) showing value of maximum.
    static std::shared_ptr<ProgressBar> create(const GadgetRef& parent, std::string caption, int x, int y,
                                               int width, int height, int value, int maximum);
    int kind_code() const override { return kind::progress_bar; }
    /// How much of the maximum `value` is, in whole per cent (0 while the maximum is not positive).
    int percent() const;
    void free() override;

protected:
    void run_frame(Gadget& container, int sx, int sy) override;
};

}  // namespace orbel
