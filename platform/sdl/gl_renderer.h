// Draws the kit's 2D calls with OpenGL 3.3 core: one shader, textured quads batched until the
// texture, blend mode or clip changes, into an off-screen back buffer that present() shows scaled.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/draw_state.h"
#include "graphics/image.h"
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
    // Shows the back buffer scaled into the window's drawable area, aspect kept, black bars.
    void present(int drawable_width, int drawable_height);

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
    struct Quad {
        float x0, y0, x1, y1;  // untransformed corners relative to the origin
        float u0, v0, u1, v1;
    };

    void flush();
    void begin(GLuint texture, int blend, const DrawState& state);
    void add_quad(const Quad& q, float origin_x, float origin_y, const DrawState& state, bool transform);
    GLuint texture_of(Image& image);

    int width_ = 0, height_ = 0;
    GLuint program_ = 0, vao_ = 0, vbo_ = 0, ibo_ = 0;
    GLint projection_uniform_ = -1, alpha_test_uniform_ = -1;
    GLuint framebuffer_ = 0, back_texture_ = 0, white_texture_ = 0;
    std::vector<Vertex> vertices_;
    Batch batch_;
    bool batch_open_ = false;
};

}  // namespace kit::detail
