// A sunken body with a bar that fills with `value` up to `max_value`, and the caption followed by
// the percentage centred on it. It takes no input; the application assigns `value` (and may change
// `max_value`) and the next frame shows it.
#pragma once

#include <string>

#include "kit/graphics.h"
#include "orbel/gadget.h"

namespace orbel {

class ProgressBar : public Gadget {
public:
    kit::ImageRef body_picture, bar_picture;

    static std::shared_ptr<ProgressBar> create(const GadgetRef& parent, std::string caption, int x, int y,
                                               int width, int height, int value, int maximum);
    int kind_code() const override { return kind::progress_bar; }
    // How much of the maximum `value` is, in whole per cent (0 while the maximum is not positive).
    int percent() const;
    void free() override;

protected:
    void run_frame(Gadget& container, int sx, int sy) override;
};

}  // namespace orbel
