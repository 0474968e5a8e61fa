/// @file
/// Pictures without input: one stretched picture, or an animated strip of frames.
#pragma once

#include "kit/graphics.h"
#include "orbel/frame_animation.h"
#include "orbel/gadget.h"

namespace orbel {

/// A picture stretched to the gadget's size; no input.
class Picture : public Gadget {
public:
    kit::ImageRef picture;  ///< the stretched picture; empty when the url did not decode
    int bevel_style = 0;  ///< burnt into the picture: 0 none, 1 raised, 2 sunken

    /// The picture at `url` stretched to width x height at (x, y), drawn in the kit blend mode.
    static std::shared_ptr<Picture> create(const GadgetRef& parent, const std::string& url, int x, int y, int width,
                                           int height, int bevel_style, int blend);
    /// Another picture at the same size and bevel.
    void set_picture(const std::string& url);
    int kind_code() const override { return kind::picture; }
    void free() override;

protected:
    void run_frame(Gadget& container, int sx, int sy) override;
};

/// An animated strip: the picture at `url` cut into width x height cells, played from
/// `first_frame` for `frame_count` frames, one every `frame_ms` milliseconds; no input.
class PictureStrip : public Gadget {
public:
    kit::ImageRef strip;  ///< the cells
    int frame_style = 0;  ///< draw_bevel_box style of the frame around the strip
    float scale = 1.0f;  ///< drawing scale of the strip
    FrameAnimation animation;  ///< the frame shown and its timing

    /// `frame_style` as in draw_bevel_box, `blend` the kit blend mode.
    static std::shared_ptr<PictureStrip> create(const GadgetRef& parent, const std::string& url, int x, int y,
                                                int width, int height, int first_frame, int frame_count,
                                                int frame_ms, int frame_style, int blend);
    int kind_code() const override { return kind::picture_strip; }
    void free() override;

protected:
    void run_frame(Gadget& container, int sx, int sy) override;
};

}  // namespace orbel
