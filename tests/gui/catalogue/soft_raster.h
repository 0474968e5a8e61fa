// A software rasteriser of the headless backend's recorded draw calls: it paints them onto a
// pixel map the way the OpenGL renderer does (nearest sampling, the kit's five blend modes, the
// viewport clip, glyph coverage), so that tests can look at what a frame shows without a GPU.
// Rotated images are out of its reach (no gadget draws one) and are refused.
#pragma once

#include <string>
#include <vector>

#include "kit/graphics.h"
#include "kit/headless.h"

namespace orbel_test {

class SoftRaster {
public:
    SoftRaster(int width, int height);

    // Paints the calls in order. A grab copies the painted pixels into the grabbed image's frame,
    // as the real renderer's back buffer would give them.
    void paint(const std::vector<kit::headless::DrawCall>& calls);
    // The painted area at (x, y) of w x h, clipped to the screen; opaque.
    kit::Pixmap crop(int x, int y, int w, int h) const;
    const kit::Pixmap& pixels() const { return canvas_; }

private:
    void clear(const kit::headless::DrawCall& call);
    void image(const kit::headless::DrawCall& call);
    void rect(const kit::headless::DrawCall& call);
    void line(const kit::headless::DrawCall& call);
    void text(const kit::headless::DrawCall& call);
    void grab(const kit::headless::DrawCall& call);
    // Blends one source pixel (ARGB, alpha already scaled) onto (x, y) in the state's blend mode,
    // inside the viewport only.
    void plot(int x, int y, std::uint32_t argb, const kit::headless::DrawState& state);

    kit::Pixmap canvas_;
};

// Writes the pixmap as an 8-bit RGB PNG; false when it cannot.
bool write_png(const kit::Pixmap& map, const std::string& path);

}  // namespace orbel_test
