// Draws the kit's 2D calls with OpenGL 3.3 core: one shader, textured quads batched until the
// texture, blend mode or clip changes, into an off-screen back buffer that present() shows scaled.
//
// A frame is recorded, not drawn as it comes: present() compares it with the frame before, and a
// frame that would draw the same picture again is neither drawn nor shown (the window keeps
// showing it), so a program that redraws an unchanged screen every frame costs next to nothing.
// A frame that differs from the last only in where some quads land or what they show is drawn
// only inside the area those quads cover, before and now. Reading the back buffer draws what was
// recorded so far first.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/draw_state.h"
#include "graphics/image.h"
#include "sdl/frame_counts.h"
#include "sdl/sub_buffer_copy.h"
#include "text/font.h"

namespace kit::detail {

class GlRenderer {
public:
    // Needs a current OpenGL 3.3 core context; returns "" or what failed.
    std::string init(int width, int height);
    ~GlRenderer();

    void clear(int r, int g, int b);
    void draw_image(Image& image, int frame, float x, float y, const DrawState& state);
    void draw_rect(float x, float y, float w, float h, const DrawState& state);
    void draw_line(float x1, float y1, float x2, float y2, const DrawState& state);
    void draw_text(Font& font, std::string_view utf8, float x, float y, const DrawState& state);
    void read_back_buffer(int x, int y, Pixmap& out);
    // Makes the image's texture now rather than at its first draw.
    void prepare(Image& image) { texture_of(image); }
    // Gives an image drawn before its CPU pixels back from its texture.
    void restore_pixels(Image& image);
    // Gives every image whose pixels only a texture holds its pixels back (before the context goes).
    void save_texture_pixels();
    // Ends the frame: draws it unless it repeats the last one, and draws the back buffer scaled
    // into the window's drawable area (aspect kept, black bars) when the picture there changed or
    // was lost. Returns the part of the window it drew on, to be shown; nothing when the window
    // shows the frame already. That is the whole window, unless `partial`: then, when the window's
    // buffer still holds the last frame shown, only the part where the picture changed is drawn.
    std::optional<WindowArea> present(int drawable_width, int drawable_height, bool partial);
    // The window lost its picture (uncovered, restored, resized): the next present() shows it again.
    void picture_lost() { picture_lost_ = true; }
    // Clears all of the window's buffer to black, at whatever size the driver holds it, and counts
    // the picture lost.
    void blank_window();
    // Since the renderer started.
    FrameCounts counts() const { return counts_; }

private:
    struct Vertex {
        float x, y, u, v;
        std::uint32_t rgba;  // tint with alpha, premultiplied
    };
    struct Batch {
        GLuint texture = 0;
        int blend = 0;
        int clip_x = 0, clip_y = 0, clip_w = 0, clip_h = 0;
        bool operator==(const Batch&) const = default;
    };
    // A rectangle of back-buffer pixels, rows from the top, x1 and y1 excluded.
    struct Area {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        bool empty() const { return x0 >= x1 || y0 >= y1; }
        bool operator==(const Area&) const = default;
        Area operator&(const Area& other) const;
        Area operator|(const Area& other) const;
    };
    // One recorded step of a frame: a clear of the whole back buffer, or quads drawn with one batch
    // state from a run of the frame's vertices.
    struct Step {
        bool is_clear = false;
        int r = 0, g = 0, b = 0;  // clear colour
        Batch batch;
        std::size_t first_vertex = 0, vertex_count = 0;
        bool operator==(const Step&) const = default;
    };
    struct Frame {
        std::vector<Step> steps;
        std::vector<Vertex> vertices;
        // Whether drawing it twice gives what drawing it once gave.
        bool repeats_itself() const;
        // Where this frame's picture can differ from that of one with the same steps; nothing when
        // the steps differ.
        std::optional<Area> changed_area(const Frame& before) const;
        // Where the quads of one of its drawing steps can draw.
        Area area_of(const Step& step) const;
        void clear();
    };
    struct Quad {
        float x0, y0, x1, y1;  // untransformed corners relative to the origin
        float u0, v0, u1, v1;
    };

    // Draws the steps recorded since the last submit into the back buffer, inside the area.
    void submit(const Area& area);
    void submit() { submit(whole_screen()); }
    void delete_dead_textures();
    void apply(const Batch& batch, const Batch* applied, const Area& area);
    void scissor(const Area& area);
    static Area quad_area(const Vertex* quad);
    static Area clip_of(const Batch& b) { return {b.clip_x, b.clip_y, b.clip_x + b.clip_w, b.clip_y + b.clip_h}; }
    Area whole_screen() const { return {0, 0, width_, height_}; }
    void begin(GLuint texture, int blend, const DrawState& state);
    void add_quad(const Quad& q, float origin_x, float origin_y, const DrawState& state, bool transform);
    GLuint texture_of(Image& image);

    int width_ = 0, height_ = 0;
    GLuint program_ = 0, vao_ = 0, vbo_ = 0, ibo_ = 0;
    GLint alpha_test_uniform_ = -1;
    GLuint framebuffer_ = 0, back_texture_ = 0, white_texture_ = 0;
    Frame frame_, last_frame_;
    std::size_t submitted_steps_ = 0;  // steps of frame_ already in the back buffer
    bool frame_submitted_ = false;     // any part of frame_ is in the back buffer
    bool textures_changed_ = false;    // a texture was made or written since the last present
    bool picture_lost_ = true;
    int shown_width_ = 0, shown_height_ = 0;
    FrameCounts counts_;
};

}  // namespace kit::detail
