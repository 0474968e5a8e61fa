// What an image is inside the kit: equal-sized frames of pixels, a handle, flags, and the
// renderer's copy of the pixels.
#pragma once

#include <memory>
#include <vector>

#include "kit/graphics.h"

namespace kit {

namespace detail {
// A renderer-owned copy of pixels (textures); it releases itself.
struct GpuResource {
    virtual ~GpuResource() = default;
};
}  // namespace detail

struct Image {
    int width = 0;   // size of one frame
    int height = 0;
    int flags = 0;
    float handle_x = 0.0f;
    float handle_y = 0.0f;
    std::vector<Pixmap> frames;
    // The renderer's cache, filled when the image is first drawn.
    mutable std::unique_ptr<detail::GpuResource> gpu;
    mutable bool gpu_stale = true;  // the pixels changed since the renderer copied them

    bool empty() const { return frames.empty() || width <= 0 || height <= 0; }
};

}  // namespace kit
