// What an image is inside the kit: equal-sized frames of pixels, a handle, flags, and the
// renderer's copy of the pixels.
#pragma once

#include <functional>
#include <future>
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
    int frame_count = 0;
    // The pixels on the CPU. A renderer that has made its own copy empties them, unless the
    // program edits or reads them (keeps_pixels); lock_image and grab_image bring them back.
    std::vector<Pixmap> frames;
    bool edited = false;  // locked or grabbed into
    // Makes the frames again where they came from (an embedded picture, a pixel source); empty
    // for pixels that exist nowhere else. An image that has it can give its pixels away.
    std::function<std::vector<Pixmap>()> remake;
    // Frames being made again on a worker thread (preload_image); the first use takes them.
    std::future<std::vector<Pixmap>> making;
    // The renderer's cache, filled when the image is first drawn.
    std::unique_ptr<detail::GpuResource> gpu;
    bool gpu_stale = true;  // the pixels changed since the renderer copied them

    bool empty() const { return frame_count <= 0 || width <= 0 || height <= 0; }
    bool keeps_pixels() const { return (flags & image_dynamic) != 0 || edited; }
    bool can_remake() const { return remake && !keeps_pixels(); }
    // Frees the CPU pixels once the renderer holds the only copy it needs.
    void release_pixels() {
        if (!keeps_pixels()) std::vector<Pixmap>().swap(frames);
    }
    // Fills empty frames from making or remake; false when there is nothing to fill them from, or
    // what came back does not have the image's size and frame count.
    bool remake_pixels();
};

namespace detail {
// Makes the backend's copies of the images loaded while no screen was open.
void prepare_waiting_images();
}  // namespace detail

}  // namespace kit
