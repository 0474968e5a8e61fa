// Images: loading, strips, grabbing from the back buffer, handles and editable pixels.
#include <algorithm>
#include <system_error>

#include "core/backend.h"
#include "graphics/decode.h"
#include "graphics/graphics_state.h"
#include "graphics/image.h"
#include "io/asset_url.h"
#include "kit/stream.h"

namespace kit {
namespace {
int resolve_flags(int flags) { return flags == image_default ? detail::graphics_state().default_image_flags : flags; }

// Masking only concerns pictures without alpha: their pure black becomes transparent.
void apply_mask(Pixmap& map, int flags) {
    if (!(flags & image_masked) || map.has_alpha) return;
    for (auto& p : map.pixels) {
        if ((p & 0x00FFFFFFu) == 0) p = 0;
    }
}

ImageRef empty_image(int flags) {
    auto image = std::make_shared<Image>();
    image->flags = flags;
    return image;
}

// Loaded images that wait for a screen to make their textures with.
std::vector<std::weak_ptr<Image>>& waiting_for_screen() {
    static std::vector<std::weak_ptr<Image>> images;
    return images;
}

// A loaded picture goes to the backend at once (or when the screen opens), so its CPU pixels
// need not wait for the first draw to be released. Dynamic images are edited first: they go at
// their first draw.
void hand_to_backend(const ImageRef& image) {
    if (image->keeps_pixels()) return;
    if (detail::graphics_state().open) {
        detail::backend().prepare(*image);
    } else {
        waiting_for_screen().push_back(image);
    }
}

using FrameMaker = std::function<std::vector<Pixmap>()>;

// The masked remake of the frames, as they were when the image was made.
FrameMaker masked(FrameMaker make, int flags) {
    if (!make) return {};
    return [make = std::move(make), flags] {
        auto frames = make();
        for (auto& f : frames) apply_mask(f, flags);
        return frames;
    };
}

ImageRef image_from_frames(std::vector<Pixmap> frames, int width, int height, int flags, FrameMaker remake = {}) {
    auto image = empty_image(flags);
    image->width = width;
    image->height = height;
    for (auto& f : frames) apply_mask(f, flags);
    image->frame_count = static_cast<int>(frames.size());
    image->frames = std::move(frames);
    image->remake = masked(std::move(remake), flags);
    hand_to_backend(image);
    return image;
}

std::optional<Pixmap> decode_url(const std::string& url) {
    if (const auto asset = detail::asset_bytes(url)) return detail::decode_picture(*asset);
    const auto bytes = load_bytes(url);
    if (!bytes) return std::nullopt;
    return detail::decode_picture(*bytes);
}

// Cells are cut left to right, row after row; cells that do not fit whole are not made.
std::vector<Pixmap> cut_cells(const Pixmap& map, int cell_width, int cell_height, int first, int count) {
    const int across = map.width / cell_width;
    const int cells = across * (map.height / cell_height);
    const int last = std::min(first + count, cells);
    std::vector<Pixmap> frames;
    for (int cell = first; cell < last; ++cell) {
        const int ox = (cell % across) * cell_width, oy = (cell / across) * cell_height;
        Pixmap f(cell_width, cell_height, map.has_alpha);
        for (int y = 0; y < cell_height; ++y) {
            std::copy_n(map.pixels.begin() + static_cast<std::ptrdiff_t>(oy + y) * map.width + ox, cell_width, &f.at(0, y));
        }
        frames.push_back(std::move(f));
    }
    return frames;
}

// Embedded pictures never change, so their frames can be decoded again whenever they are needed;
// files on disk might have changed or gone, so their pixels have no remake.
FrameMaker decode_again(const std::string& url, std::function<std::vector<Pixmap>(Pixmap)> frames_of) {
    if (!detail::asset_bytes(url)) return {};
    return [url, frames_of = std::move(frames_of)]() -> std::vector<Pixmap> {
        auto map = decode_url(url);
        return map ? frames_of(std::move(*map)) : std::vector<Pixmap>{};
    };
}

bool valid_frame(const ImageRef& image, int frame) {
    return image && frame >= 0 && frame < image->frame_count;
}

// The program is about to read or write the pixels: they come back from the renderer when it
// holds the only copy, and stay on the CPU from now on.
void edit_pixels(Image& image) {
    if (image.frames.empty() && !image.remake_pixels()) {
        detail::backend().restore_pixels(image);
        // Nothing to bring back (no renderer copy): the frames start out clear.
        if (image.frames.empty()) image.frames.assign(static_cast<std::size_t>(image.frame_count), Pixmap(image.width, image.height));
    }
    image.edited = true;
}
}  // namespace

bool Image::remake_pixels() {
    if (!frames.empty() || (!remake && !making.valid())) return false;
    auto made = making.valid() ? making.get() : remake();
    const bool fits = static_cast<int>(made.size()) == frame_count &&
                      std::ranges::all_of(made, [&](const Pixmap& f) { return f.width == width && f.height == height; });
    if (fits) frames = std::move(made);
    return fits;
}

namespace detail {
void prepare_waiting_images() {
    for (const auto& waiting : waiting_for_screen()) {
        if (const auto image = waiting.lock()) backend().prepare(*image);
    }
    waiting_for_screen().clear();
}
}  // namespace detail

ImageRef load_image(const std::string& url, int flags) {
    flags = resolve_flags(flags);
    auto map = decode_url(url);
    if (!map) return empty_image(flags);
    const int w = map->width, h = map->height;
    const auto whole = [](Pixmap picture) {
        std::vector<Pixmap> frames;
        frames.push_back(std::move(picture));
        return frames;
    };
    return image_from_frames(whole(std::move(*map)), w, h, flags, decode_again(url, whole));
}

ImageRef load_image(const Pixmap& pixmap, int flags) {
    flags = resolve_flags(flags);
    if (pixmap.empty()) return empty_image(flags);
    return image_from_frames({pixmap}, pixmap.width, pixmap.height, flags);
}

ImageRef load_image(std::function<PixmapRef()> source, int width, int height, int flags) {
    flags = resolve_flags(flags);
    if (!source || width <= 0 || height <= 0) return empty_image(flags);
    auto image = empty_image(flags);
    image->width = width;
    image->height = height;
    image->frame_count = 1;
    image->remake = masked(
        [source = std::move(source)] {
            std::vector<Pixmap> frames;
            if (PixmapRef made = source()) frames.push_back(made.use_count() == 1 ? std::move(*made) : *made);
            return frames;
        },
        flags);
    return image;
}

ImageRef load_anim_image(const std::string& url, int cell_width, int cell_height, int first, int count, int flags) {
    flags = resolve_flags(flags);
    auto map = decode_url(url);
    if (!map || cell_width <= 0 || cell_height <= 0 || first < 0 || count <= 0) return empty_image(flags);
    const auto cells = [=](const Pixmap& picture) { return cut_cells(picture, cell_width, cell_height, first, count); };
    auto frames = cells(std::move(*map));
    if (frames.empty()) return empty_image(flags);
    return image_from_frames(std::move(frames), cell_width, cell_height, flags, decode_again(url, cells));
}

void preload_image(const ImageRef& image) {
    if (!image || image->empty()) return;
    // Pixels made again for a renderer are made on a worker thread: the frame goes on meanwhile,
    // and the first draw only uploads them. The headless backend needs no pixels at all.
    const bool renderer_needs_pixels = detail::graphics_state().open && !detail::backend().is_headless();
    if (renderer_needs_pixels && image->frames.empty() && !image->gpu && image->can_remake()) {
        try {
            if (!image->making.valid()) image->making = std::async(std::launch::async, image->remake);
            return;
        } catch (const std::system_error&) {
            // No thread to spare: they are made here and now instead.
        }
    }
    hand_to_backend(image);
}

void unload_image(const ImageRef& image) {
    if (!image || !image->can_remake()) return;
    image->making = {};  // waits for a worker still making them
    std::vector<Pixmap>().swap(image->frames);
    image->gpu.reset();
    image->gpu_stale = true;
}

ImageRef create_image(int width, int height, int frames, int flags) {
    flags = resolve_flags(flags);
    if (width <= 0 || height <= 0 || frames <= 0) return empty_image(flags);
    auto image = empty_image(flags);
    image->width = width;
    image->height = height;
    image->frames.assign(static_cast<std::size_t>(frames), Pixmap(width, height, true));
    image->frame_count = frames;
    return image;
}

void grab_image(const ImageRef& image, int x, int y, int frame) {
    if (!valid_frame(image, frame) || !detail::graphics_state().open) return;
    edit_pixels(*image);
    detail::backend().grab(*image, frame, x, y);
    // The back buffer has no alpha: a masked image treats its black as transparent.
    Pixmap& pixels = image->frames[static_cast<std::size_t>(frame)];
    pixels.has_alpha = false;
    apply_mask(pixels, image->flags);
    image->gpu_stale = true;
}

void set_image_handle(const ImageRef& image, float x, float y) {
    if (!image) return;
    image->handle_x = x;
    image->handle_y = y;
}

void center_image_handle(const ImageRef& image) {
    if (image) set_image_handle(image, image->width / 2.0f, image->height / 2.0f);
}

int image_width(const ImageRef& image) { return image ? image->width : 0; }
int image_height(const ImageRef& image) { return image ? image->height : 0; }
int image_frames(const ImageRef& image) { return image ? image->frame_count : 0; }

Pixmap* lock_image(const ImageRef& image, int frame) {
    if (!valid_frame(image, frame)) return nullptr;
    edit_pixels(*image);
    return &image->frames[static_cast<std::size_t>(frame)];
}

void unlock_image(const ImageRef& image, int frame) {
    if (valid_frame(image, frame)) image->gpu_stale = true;
}

void write_pixel(Pixmap& map, int x, int y, std::uint32_t argb) {
    if (x >= 0 && y >= 0 && x < map.width && y < map.height) map.at(x, y) = argb;
}

std::uint32_t read_pixel(const Pixmap& map, int x, int y) {
    if (x >= 0 && y >= 0 && x < map.width && y < map.height) return map.at(x, y);
    return 0;
}

PixmapRef load_pixmap(const std::string& url) {
    auto map = decode_url(url);
    if (!map) return nullptr;
    return std::make_shared<Pixmap>(std::move(*map));
}

PixmapRef resize_pixmap(const Pixmap& map, int width, int height) {
    if (map.empty() || width <= 0 || height <= 0) return nullptr;
    return std::make_shared<Pixmap>(detail::resize_bilinear(map, width, height));
}

}  // namespace kit
