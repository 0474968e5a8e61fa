/// @file
/// Drawing on the one 2D screen: images, strips, pixel maps, fonts and the drawing state.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

// Image flags.
inline constexpr int image_masked = 1;    ///< in a picture without alpha, pure black becomes transparent
inline constexpr int image_filtered = 2;  ///< linear filtering (else nearest)
inline constexpr int image_dynamic = 8;   ///< pixels stay editable through lock_image
inline constexpr int image_default = -1;  ///< the current default flags (3 once the screen is open)

// Blend modes.
inline constexpr int blend_masked = 1;    ///< alpha below 0.5 dropped, the rest drawn opaque
inline constexpr int blend_solid = 2;     ///< opaque copy
inline constexpr int blend_alpha = 3;     ///< source-alpha blending
inline constexpr int blend_additive = 4;  ///< source * alpha added to the destination
inline constexpr int blend_multiply = 5;  ///< destination * source colour

/// Font style flags (1 bold and 2 italic are accepted; 4 asks for smoothed glyphs).
/// @{
inline constexpr int font_bold = 1;
inline constexpr int font_italic = 2;
inline constexpr int font_smooth = 4;
/// @}

/// A CPU-side picture; pixels are 32-bit ARGB (0xAARRGGBB), row by row.
/// Pixels in memory, as decoded, locked or made by the program.
struct Pixmap {
    /// @{
    /// Size in pixels.
    int width = 0;
    int height = 0;
    /// @}
    bool has_alpha = true;  ///< false for pictures decoded without an alpha channel (JPEG, RGB PNG)
    std::vector<std::uint32_t> pixels;  ///< width * height pixels, row by row

    Pixmap() = default;
    /// A w x h pixmap of transparent black.
    Pixmap(int w, int h, bool alpha = true)
        : width(w), height(h), has_alpha(alpha), pixels(static_cast<std::size_t>(w) * h) {}
    /// No pixels.
    bool empty() const { return width <= 0 || height <= 0; }
    /// @{
    /// The pixel at (x, y), unchecked: (x, y) must lie inside (write_pixel and read_pixel check).
    std::uint32_t& at(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    /// @}
};
/// A shared pixmap; null for none.
using PixmapRef = std::shared_ptr<Pixmap>;

struct Image;  ///< frames of equal size, a handle and flags; drawn by the backend
using ImageRef = std::shared_ptr<Image>;

struct Font;
/// A shared font; null stands for the built-in font.
using FontRef = std::shared_ptr<Font>;

// --- screen -----------------------------------------------------------------
/// Graphics flags OR-ed into every open_graphics (2 = back buffer).
void set_graphics_flags(int flags);
/// Opens the screen with a back buffer of width x height pixels, closing one already open.
/// refresh: rate in bits 0-15, sync flags in bits 16-19 (65536 = no synchronisation).
/// depth 0 opens a window, 16, 24 or 32 the full screen.
/// Ends the program with a message when the mode cannot be opened.
void open_graphics(int width, int height, int depth = 0, int refresh = 60, int flags = 0);
/// Closes the screen (nothing when none is open).
void close_graphics();
void set_window_title(const std::string& title);  ///< the title the system shows for the screen
/// A screen is open.
bool graphics_open();
/// The display offers the mode (0 for depth or hertz: any).
bool mode_exists(int width, int height, int depth = 0, int hertz = 0);
/// @{
/// The back buffer's size in pixels; 0 while no screen is open.
int screen_width();
int screen_height();
/// @}
/// Fills the back buffer with the clear colour; the first call of every frame.
void clear_screen();
/// The colour clear_screen fills with (0 to 255 each, clamped).
void set_clear_color(int r, int g, int b);
/// Shows the back buffer, waits for the frame's time at the refresh rate of open_graphics
/// (unless set_swap_interval(0)), then reads the events of the next frame: the last call of
/// every frame.
void flip_frame();
/// 0 no waiting in flip_frame; 1 one frame per display refresh.
void set_swap_interval(int n);
/// Shows or hides the system's mouse pointer over the screen.
void show_system_pointer(bool show);
/// Full screen (the desktop covered) or a window, switched while the screen is open; the back
/// buffer is shown scaled to fit either way.
void set_full_screen(bool on);
/// The screen covers the desktop.
bool full_screen();

// --- drawing state ------------------------------------------------------------
/// The tint of what is drawn next (0 to 255 each).
void set_color(int r, int g, int b);
/// The opacity of what is drawn next, 0 to 1 (clamped).
void set_alpha(float alpha);
/// The blend mode of what is drawn next; a mode outside 1 to 5 is ignored.
void set_blend(int mode);
/// The rotation in degrees of images drawn next, about their handle.
void set_rotation(float degrees);
/// The scale of images drawn next (1 = natural size).
void set_scale(float x, float y);
/// Drawing is clipped to this rectangle of the back buffer.
void set_viewport(int x, int y, int w, int h);
/// @{
/// The current blend mode, alpha and rotation.
int get_blend();
float get_alpha();
float get_rotation();
/// @}

// --- drawing ----------------------------------------------------------------
/// Draws the frame of the image with its handle at (x, y), in the drawing state; a null image
/// or a frame outside it draws nothing.
void draw_image(const ImageRef& image, float x, float y, int frame = 0);
/// A filled rectangle in the drawing colour.
void draw_rect(float x, float y, float w, float h);
/// A one-pixel line, both ends included.
void draw_line(float x1, float y1, float x2, float y2);
/// The text in the current font, its top left at (x, y); malformed UTF-8 shows U+FFFD.
void draw_text(std::string_view utf8, float x, float y);

// --- images -------------------------------------------------------------------
/// The picture at the url (PNG or JPEG; a file or "incbin::" asset); an empty image that
/// draws nothing when it cannot be decoded.
ImageRef load_image(const std::string& url, int flags = image_default);
/// An image of a copy of the pixels.
ImageRef load_image(const Pixmap& pixmap, int flags = image_default);
/// A picture of width x height whose pixels the source makes when they are first needed (to draw,
/// lock or grab into), and again after unload_image. The source must give the same picture of
/// that size every time; when it gives none, or one of another size, the image draws nothing.
ImageRef load_image(std::function<PixmapRef()> source, int width, int height, int flags = image_default);
/// The picture cut into cells of cell_width x cell_height: `count` frames from cell `first`;
/// an empty image when it cannot be decoded or the cells do not fit.
ImageRef load_anim_image(const std::string& url, int cell_width, int cell_height, int first, int count,
                         int flags = image_default);
/// A blank (transparent) image to draw into with grab_image or lock_image.
ImageRef create_image(int width, int height, int frames = 1, int flags = image_default);
/// Copies the back buffer area at (x, y) of the image's size into the frame.
void grab_image(const ImageRef& image, int x, int y, int frame = 0);
/// The point of the image that draw_image places at its x, y (0, 0 by default).
void set_image_handle(const ImageRef& image, float x, float y);
/// Puts the handle in the image's centre.
void center_image_handle(const ImageRef& image);
/// @{
/// Frame size and frame count; 0 for a null image.
int image_width(const ImageRef& image);
int image_height(const ImageRef& image);
int image_frames(const ImageRef& image);
/// @}
/// Makes the image ready to draw now (pixels and texture) rather than at its first draw.
void preload_image(const ImageRef& image);
/// Frees a picture's pixels and texture until it is needed again, when they are made anew from
/// where they came from (an embedded picture or a pixel source). Images that cannot be made again
/// (made from pixels in memory or from a file, dynamic, locked or grabbed into) keep theirs.
void unload_image(const ImageRef& image);
/// Gives the frame's pixels for reading and writing; unlock_image uploads the changes.
Pixmap* lock_image(const ImageRef& image, int frame = 0);
/// The changes to a locked frame show from the next draw on.
void unlock_image(const ImageRef& image, int frame = 0);
/// Sets a pixel; outside the map it does nothing.
void write_pixel(Pixmap& map, int x, int y, std::uint32_t argb);
/// A pixel; 0 outside the map.
std::uint32_t read_pixel(const Pixmap& map, int x, int y);

PixmapRef load_pixmap(const std::string& url);  ///< null when the picture does not decode
PixmapRef resize_pixmap(const Pixmap& map, int width, int height);  ///< bilinear

// --- text ----------------------------------------------------------------------
FontRef load_font(const std::string& url, int size, int style = 0);  ///< null on failure
void set_font(const FontRef& font);  ///< null selects the built-in font
/// The current font (null: the built-in one).
FontRef current_font();
/// Width of the text in pixels in the current font.
int text_width(std::string_view utf8);
/// Height of a line in pixels in the current font (the text is not looked at).
int text_height(std::string_view utf8 = {});

}  // namespace kit
