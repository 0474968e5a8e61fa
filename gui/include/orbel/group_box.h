/// @file
/// A one-pixel frame with its title set into the top edge, grouping other gadgets visually. The
/// frame is drawn once, at creation, into a picture; the title is drawn over it every frame.
#pragma once

#include <string>
#include <string_view>

#include "kit/graphics.h"
#include "orbel/gadget.h"

namespace orbel {

/// A titled frame around other gadgets; it takes no input.
class GroupBox : public Gadget {
public:
    kit::ImageRef frame_picture;  ///< the frame, made at creation

    /// Drawing the frame picture uses and then clears the back buffer, so a group box is made
    /// before a frame is drawn, and (x, y) taken as screen coordinates must lie on the screen.
    /// Unlike the other kinds it needs a parent: without one it is never drawn.
    static std::shared_ptr<GroupBox> create(const GadgetRef& parent, std::string title, int x, int y, int width,
                                            int height);
    int kind_code() const override { return kind::group_box; }
    void free() override;

protected:
    void run_frame(Gadget& container, int sx, int sy) override;
};

/// The frame of a w x h group box at (x, y), with a gap for the title in its top edge, grabbed from
/// the back buffer from half the title's height above the top edge.
kit::ImageRef make_group_frame(int x, int y, int w, int h, std::string_view title);

}  // namespace orbel
