#include "sdl/gl_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <span>
#include <unordered_map>
#include <unordered_set>

namespace kit::detail {
namespace {

constexpr std::size_t max_quads_per_draw = 8192;  // the index buffer's length
constexpr float far = 1e6f;  // a coordinate well outside any back buffer, well inside an int
constexpr int atlas_size = 512;  // one byte per texel: the glyphs of a few fonts' sizes fit with room

// Shader modes; the blend function that goes with each is set in begin().
enum ShaderMode { mode_blend = 0, mode_masked = 1, mode_solid = 2, mode_multiply = 3 };

const char* vertex_source = R"(#version 330 core
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 uv;
layout(location = 2) in vec4 tint;
uniform vec2 screen;
out vec2 frag_uv;
out vec4 frag_tint;
void main() {
    gl_Position = vec4(position.x * 2.0 / screen.x - 1.0, 1.0 - position.y * 2.0 / screen.y, 0.0, 1.0);
    frag_uv = uv;
    frag_tint = tint;
}
)";

// Textures hold premultiplied alpha; the tint carries the colour and the global alpha.
const char* fragment_source = R"(#version 330 core
in vec2 frag_uv;
in vec4 frag_tint;
uniform sampler2D picture;
uniform int mode;
out vec4 colour;
vec3 straight(vec4 texel) { return texel.a > 0.0 ? texel.rgb / texel.a : vec3(0.0); }
void main() {
    vec4 texel = texture(picture, frag_uv);
    if (mode == 0) {
        colour = vec4(texel.rgb * frag_tint.rgb, texel.a) * frag_tint.a;
    } else if (mode == 1) {
        if (texel.a * frag_tint.a < 0.5) discard;
        colour = vec4(straight(texel) * frag_tint.rgb, 1.0);
    } else if (mode == 2) {
        colour = vec4(straight(texel) * frag_tint.rgb, 1.0);
    } else {
        colour = vec4(vec3(1.0 - texel.a * frag_tint.a) + texel.rgb * frag_tint.rgb * frag_tint.a, 1.0);
    }
}
)";

// Bumped whenever a context goes away, so cached textures of the old one are made anew.
int context_generation = 1;

// Textures whose image or font is gone. Quads recorded before that may still use them, so they
// are deleted only once the frame has been drawn (or found the same as the last).
std::vector<GLuint>& textures_to_delete() {
    static std::vector<GLuint> ids;
    return ids;
}

void release_texture(GLuint id, int generation) {
    if (generation == context_generation && id) textures_to_delete().push_back(id);
}

struct GlTexture;

// Every image texture there is, so the pixels held only by textures can be saved before their
// context goes. Never destroyed: images kept in statics release their textures at exit.
std::unordered_set<GlTexture*>& live_textures() {
    static auto* textures = new std::unordered_set<GlTexture*>;
    return *textures;
}

struct GlTexture : GpuResource {
    GLuint id = 0;
    int generation = 0;
    int per_row = 1;
    int texture_width = 0, texture_height = 0;
    Image* owner = nullptr;             // the image whose gpu cache this is
    std::vector<bool> frame_has_alpha;  // what each frame was, for restoring it
    GlTexture() { live_textures().insert(this); }
    ~GlTexture() override {
        live_textures().erase(this);
        release_texture(id, generation);
    }
};

struct AtlasSpot {
    float u0, v0, u1, v1;
};

struct GlyphAtlas : GpuResource {
    GLuint id = 0;
    int generation = 0;
    int pen_x = 0, pen_y = 0, row_height = 0;
    std::unordered_map<char32_t, AtlasSpot> spots;
    ~GlyphAtlas() override { release_texture(id, generation); }
};

std::uint32_t premultiply(std::uint32_t argb) {
    const std::uint32_t a = argb >> 24;
    const auto scale = [a](std::uint32_t c) { return (c * a + 127) / 255; };
    return (a << 24) | (scale((argb >> 16) & 0xFF) << 16) | (scale((argb >> 8) & 0xFF) << 8) | scale(argb & 0xFF);
}

// Undoes premultiply(): premultiplying the result again gives the same texel, so an image whose
// pixels came back from its texture draws exactly as before.
std::uint32_t unpremultiply(std::uint32_t texel) {
    const std::uint32_t a = texel >> 24;
    if (a == 0) return 0;
    const auto scale = [a](std::uint32_t c) { return std::min<std::uint32_t>(255, (c * 255 + a / 2) / a); };
    return (a << 24) | (scale((texel >> 16) & 0xFF) << 16) | (scale((texel >> 8) & 0xFF) << 8) | scale(texel & 0xFF);
}

std::uint32_t pack_tint(const DrawState& s) {
    const auto alpha = static_cast<std::uint32_t>(std::lround(std::clamp(s.alpha, 0.0f, 1.0f) * 255.0f));
    // Bytes in memory: r, g, b, a (read as GL_UNSIGNED_BYTE x 4).
    return static_cast<std::uint32_t>(s.r) | (static_cast<std::uint32_t>(s.g) << 8) |
           (static_cast<std::uint32_t>(s.b) << 16) | (alpha << 24);
}

GLuint compile(GLenum kind, const char* source, std::string& error) {
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        error = log;
    }
    return shader;
}

void set_filter(bool filtered) {
    const GLint filter = filtered ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

GLuint make_texture(int width, int height, bool filtered, const void* pixels) {
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    set_filter(filtered);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels);
    return id;
}

// Glyph coverage, one byte per texel, read by the shader as premultiplied white (c, c, c, c).
GLuint make_coverage_texture(int size, bool filtered) {
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    set_filter(filtered);
    const GLint swizzle[] = {GL_RED, GL_RED, GL_RED, GL_RED};
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    const std::vector<std::uint8_t> blank(static_cast<std::size_t>(size) * size, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, size, size, 0, GL_RED, GL_UNSIGNED_BYTE, blank.data());
    return id;
}

// Frames go into cells with a one-pixel border copied from their edges, so filtering never
// reaches into a neighbouring frame.
std::vector<std::uint32_t> layout_frames(const Image& image, int per_row, int texture_width, int texture_height) {
    std::vector<std::uint32_t> texels(static_cast<std::size_t>(texture_width) * texture_height, 0);
    const int cw = image.width + 2, ch = image.height + 2;
    for (std::size_t f = 0; f < image.frames.size(); ++f) {
        const Pixmap& frame = image.frames[f];
        const int ox = static_cast<int>(f) % per_row * cw, oy = static_cast<int>(f) / per_row * ch;
        for (int y = -1; y <= image.height; ++y) {
            const int sy = std::clamp(y, 0, image.height - 1);
            std::uint32_t* row = &texels[static_cast<std::size_t>(oy + y + 1) * texture_width + ox + 1];
            for (int x = -1; x <= image.width; ++x) {
                row[x] = premultiply(frame.at(std::clamp(x, 0, image.width - 1), sy));
            }
        }
    }
    return texels;
}

}  // namespace

std::string GlRenderer::init(int width, int height) {
    width_ = width;
    height_ = height;
    std::string error;
    const GLuint vs = compile(GL_VERTEX_SHADER, vertex_source, error);
    const GLuint fs = compile(GL_FRAGMENT_SHADER, fragment_source, error);
    if (!error.empty()) return "shader: " + error;
    program_ = glCreateProgram();
    glAttachShader(program_, vs);
    glAttachShader(program_, fs);
    glLinkProgram(program_);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint linked = 0;
    glGetProgramiv(program_, GL_LINK_STATUS, &linked);
    if (!linked) return "shader program does not link";
    glUseProgram(program_);
    glUniform2f(glGetUniformLocation(program_, "screen"), static_cast<float>(width), static_cast<float>(height));
    glUniform1i(glGetUniformLocation(program_, "picture"), 0);
    alpha_test_uniform_ = glGetUniformLocation(program_, "mode");

    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &vbo_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, x)));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, u)));
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, rgba)));
    for (GLuint i = 0; i < 3; ++i) glEnableVertexAttribArray(i);

    std::vector<GLuint> indices(max_quads_per_draw * 6);
    for (GLuint q = 0; q < max_quads_per_draw; ++q) {
        const GLuint base = q * 4, quad[6] = {base, base + 1, base + 2, base, base + 2, base + 3};
        std::copy(quad, quad + 6, &indices[q * 6]);
    }
    glGenBuffers(1, &ibo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLuint)), indices.data(), GL_STATIC_DRAW);

    const std::uint32_t white = 0xFFFFFFFFu;
    white_texture_ = make_texture(1, 1, false, &white);
    back_texture_ = make_texture(width, height, false, nullptr);
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, back_texture_, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return "back buffer incomplete";
    glViewport(0, 0, width, height);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);  // glyph rows are as wide as the glyph
    glEnable(GL_SCISSOR_TEST);
    clear(0, 0, 0);
    return glGetError() == GL_NO_ERROR ? "" : "OpenGL error while starting";
}

void GlRenderer::save_texture_pixels() {
    for (GlTexture* texture : live_textures()) {
        // Pictures that can be made again where they came from wait for their next draw.
        if (texture->generation == context_generation && !texture->owner->can_remake()) {
            restore_pixels(*texture->owner);
        }
    }
}

GlRenderer::~GlRenderer() {
    if (program_) {
        glDeleteFramebuffers(1, &framebuffer_);
        const GLuint textures[] = {back_texture_, white_texture_};
        glDeleteTextures(2, textures);
        glDeleteBuffers(1, &vbo_);
        glDeleteBuffers(1, &ibo_);
        glDeleteVertexArrays(1, &vao_);
        glDeleteProgram(program_);
    }
    textures_to_delete().clear();  // they go with the context
    ++context_generation;
}

// A clear makes the picture independent of what the back buffer held; so do draws that write
// their colour without reading the one beneath (alpha test and opaque copy). Blended draws over
// an uncleared buffer pile up, and such a frame must be drawn every time.
bool GlRenderer::Frame::repeats_itself() const {
    return std::ranges::any_of(steps, &Step::is_clear) || std::ranges::all_of(steps, [](const Step& step) {
               return step.batch.blend == blend_masked || step.batch.blend == blend_solid;
           });
}

GlRenderer::Area GlRenderer::Area::operator&(const Area& other) const {
    return {std::max(x0, other.x0), std::max(y0, other.y0), std::min(x1, other.x1), std::min(y1, other.y1)};
}

GlRenderer::Area GlRenderer::Area::operator|(const Area& other) const {
    if (empty()) return other;
    if (other.empty()) return *this;
    return {std::min(x0, other.x0), std::min(y0, other.y0), std::max(x1, other.x1), std::max(y1, other.y1)};
}

// The pixels a quad can touch, with a pixel to spare for rounding; everywhere for a quad whose
// corners are not numbers.
GlRenderer::Area GlRenderer::quad_area(const Vertex* quad) {
    float x0 = far, y0 = far, x1 = -far, y1 = -far;
    for (int i = 0; i < 4; ++i) {
        if (!std::isfinite(quad[i].x) || !std::isfinite(quad[i].y)) return {-1, -1, static_cast<int>(far), static_cast<int>(far)};
        x0 = std::min(x0, quad[i].x);
        y0 = std::min(y0, quad[i].y);
        x1 = std::max(x1, quad[i].x);
        y1 = std::max(y1, quad[i].y);
    }
    const auto pixel = [](float v) { return static_cast<int>(std::clamp(v, -far, far)); };
    return {pixel(std::floor(x0)) - 1, pixel(std::floor(y0)) - 1, pixel(std::ceil(x1)) + 1, pixel(std::ceil(y1)) + 1};
}

// Quads that are the same in both frames draw the same pixels outside the changed ones' area, in
// the same order; so inside that area lies all that differs.
std::optional<GlRenderer::Area> GlRenderer::Frame::changed_area(const Frame& before) const {
    static_assert(sizeof(Vertex) == 5 * 4, "vertices are compared byte for byte");
    if (steps != before.steps) return std::nullopt;
    Area changed;
    for (std::size_t v = 0; v + 4 <= vertices.size(); v += 4) {
        if (std::memcmp(&vertices[v], &before.vertices[v], 4 * sizeof(Vertex)) != 0) {
            changed = changed | quad_area(&vertices[v]) | quad_area(&before.vertices[v]);
        }
    }
    return changed;
}

GlRenderer::Area GlRenderer::Frame::area_of(const Step& step) const {
    Area area;
    for (std::size_t v = step.first_vertex; v < step.first_vertex + step.vertex_count; v += 4) {
        area = area | quad_area(&vertices[v]);
    }
    return area & clip_of(step.batch);
}

void GlRenderer::Frame::clear() {
    steps.clear();
    vertices.clear();
}

void GlRenderer::apply(const Batch& batch, const Batch* applied, const Area& area) {
    if (!applied || batch.texture != applied->texture) glBindTexture(GL_TEXTURE_2D, batch.texture);
    if (!applied || batch.blend != applied->blend) {
        int mode = mode_blend;
        switch (batch.blend) {
            case blend_masked: mode = mode_masked; glDisable(GL_BLEND); break;
            case blend_solid: mode = mode_solid; glDisable(GL_BLEND); break;
            case blend_additive: glEnable(GL_BLEND); glBlendFunc(GL_ONE, GL_ONE); break;
            case blend_multiply: mode = mode_multiply; glEnable(GL_BLEND); glBlendFunc(GL_DST_COLOR, GL_ZERO); break;
            default: glEnable(GL_BLEND); glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA); break;
        }
        glUniform1i(alpha_test_uniform_, mode);
    }
    if (!applied || batch.clip_x != applied->clip_x || batch.clip_y != applied->clip_y ||
        batch.clip_w != applied->clip_w || batch.clip_h != applied->clip_h) {
        scissor(clip_of(batch) & area);
    }
}

// The area is in screen rows from the top; the back buffer counts rows from the bottom.
void GlRenderer::scissor(const Area& area) {
    glScissor(area.x0, height_ - area.y1, std::max(0, area.x1 - area.x0), std::max(0, area.y1 - area.y0));
}

// The vertices of all the steps go up in one buffer upload: uploading per batch makes the driver
// allocate and free a buffer each time, which costs a software renderer more than the drawing.
void GlRenderer::submit(const Area& area) {
    const std::span<const Step> steps = std::span(frame_.steps).subspan(submitted_steps_);
    if (!steps.empty()) {
        frame_submitted_ = true;
        const std::size_t base = steps.front().first_vertex;
        const std::size_t count = frame_.vertices.size() - base;
        if (count > 0) {
            glBindBuffer(GL_ARRAY_BUFFER, vbo_);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(count * sizeof(Vertex)), &frame_.vertices[base],
                         GL_STREAM_DRAW);
        }
        const bool part = area != whole_screen();
        const Batch* applied = nullptr;
        for (const Step& step : steps) {
            if (step.is_clear) {
                scissor(area);
                glClearColor(step.r / 255.0f, step.g / 255.0f, step.b / 255.0f, 1.0f);
                glClear(GL_COLOR_BUFFER_BIT);
                applied = nullptr;  // the scissor moved
                continue;
            }
            // A step that draws nowhere in the area is left out, so that a frame that changed in a
            // small area costs the few draws there rather than all of the frame's.
            if ((clip_of(step.batch) & area).empty() || (part && (frame_.area_of(step) & area).empty())) continue;
            apply(step.batch, applied, area);
            applied = &step.batch;
            for (std::size_t done = 0; done < step.vertex_count; done += max_quads_per_draw * 4) {
                const std::size_t quads = std::min(max_quads_per_draw, (step.vertex_count - done) / 4);
                glDrawElementsBaseVertex(GL_TRIANGLES, static_cast<GLsizei>(quads * 6), GL_UNSIGNED_INT, nullptr,
                                         static_cast<GLint>(step.first_vertex + done - base));
            }
        }
        submitted_steps_ = frame_.steps.size();
    }
    delete_dead_textures();
}

void GlRenderer::delete_dead_textures() {
    auto& dead = textures_to_delete();
    if (!dead.empty()) {
        glDeleteTextures(static_cast<GLsizei>(dead.size()), dead.data());
        dead.clear();
    }
}

// Consecutive quads with the same state share one step.
void GlRenderer::begin(GLuint texture, int blend, const DrawState& state) {
    const Batch next{texture, blend, state.viewport_x, state.viewport_y, state.viewport_w, state.viewport_h};
    auto& steps = frame_.steps;
    if (steps.size() > submitted_steps_ && !steps.back().is_clear && steps.back().batch == next) return;
    steps.push_back({.is_clear = false, .r = 0, .g = 0, .b = 0, .batch = next, .first_vertex = frame_.vertices.size(),
                     .vertex_count = 0});
}

// Corners are scaled and rotated about the origin (the image handle lands there).
void GlRenderer::add_quad(const Quad& q, float ox, float oy, const DrawState& s, bool transform) {
    const std::uint32_t tint = pack_tint(s);
    const float xs[4] = {q.x0, q.x1, q.x1, q.x0}, ys[4] = {q.y0, q.y0, q.y1, q.y1};
    const float us[4] = {q.u0, q.u1, q.u1, q.u0}, vs[4] = {q.v0, q.v0, q.v1, q.v1};
    if (!transform || (s.rotation == 0.0f && s.scale_x == 1.0f && s.scale_y == 1.0f)) {
        for (int i = 0; i < 4; ++i) frame_.vertices.push_back({ox + xs[i], oy + ys[i], us[i], vs[i], tint});
        frame_.steps.back().vertex_count += 4;
        return;
    }
    const double radians = s.rotation * std::numbers::pi / 180.0;
    const float c = static_cast<float>(std::cos(radians)), sn = static_cast<float>(std::sin(radians));
    for (int i = 0; i < 4; ++i) {
        const float x = xs[i] * s.scale_x, y = ys[i] * s.scale_y;
        frame_.vertices.push_back({ox + x * c - y * sn, oy + x * sn + y * c, us[i], vs[i], tint});
    }
    frame_.steps.back().vertex_count += 4;
}

GLuint GlRenderer::texture_of(Image& image) {
    auto* tex = dynamic_cast<GlTexture*>(image.gpu.get());
    if (tex && tex->generation == context_generation && !image.gpu_stale) return tex->id;
    if (image.frames.empty() && !image.remake_pixels()) return 0;

    GLint max_size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_size);
    const int cw = image.width + 2, ch = image.height + 2;
    const int frames = image.frame_count;
    const int per_row = std::max(1, std::min(frames, max_size / cw));
    const int rows = (frames + per_row - 1) / per_row;
    if (cw > max_size || rows * ch > max_size) return 0;

    // Quads recorded with the old texture keep it: it is deleted only after they are drawn.
    auto fresh = std::make_unique<GlTexture>();
    fresh->generation = context_generation;
    fresh->per_row = per_row;
    fresh->texture_width = per_row * cw;
    fresh->texture_height = rows * ch;
    const auto texels = layout_frames(image, per_row, fresh->texture_width, fresh->texture_height);
    fresh->id = make_texture(fresh->texture_width, fresh->texture_height, (image.flags & image_filtered) != 0, texels.data());
    fresh->owner = &image;
    for (const Pixmap& frame : image.frames) fresh->frame_has_alpha.push_back(frame.has_alpha);
    textures_changed_ = true;
    const GLuint id = fresh->id;
    image.gpu = std::move(fresh);
    image.gpu_stale = false;
    image.release_pixels();
    return id;
}

void GlRenderer::restore_pixels(Image& image) {
    const auto* tex = dynamic_cast<const GlTexture*>(image.gpu.get());
    if (!tex || tex->generation != context_generation || !image.frames.empty()) return;
    std::vector<std::uint32_t> texels(static_cast<std::size_t>(tex->texture_width) * tex->texture_height);
    glBindTexture(GL_TEXTURE_2D, tex->id);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, texels.data());
    const int cw = image.width + 2, ch = image.height + 2;
    for (int f = 0; f < image.frame_count; ++f) {
        Pixmap frame(image.width, image.height, tex->frame_has_alpha[static_cast<std::size_t>(f)]);
        const int ox = f % tex->per_row * cw + 1, oy = f / tex->per_row * ch + 1;
        for (int y = 0; y < image.height; ++y) {
            const std::uint32_t* row = &texels[static_cast<std::size_t>(oy + y) * tex->texture_width + ox];
            for (int x = 0; x < image.width; ++x) frame.at(x, y) = unpremultiply(row[x]);
        }
        image.frames.push_back(std::move(frame));
    }
}

// What was recorded before a clear cannot show, unless it is in the back buffer already.
void GlRenderer::clear(int r, int g, int b) {
    if (submitted_steps_ == 0) frame_.clear();
    frame_.steps.push_back({.is_clear = true, .r = r, .g = g, .b = b, .batch = {}, .first_vertex = 0, .vertex_count = 0});
}

void GlRenderer::draw_image(Image& image, int frame, float x, float y, const DrawState& state) {
    const GLuint id = texture_of(image);
    if (!id) return;
    const auto& tex = static_cast<const GlTexture&>(*image.gpu);
    begin(id, state.blend, state);
    const float tw = static_cast<float>(tex.texture_width), th = static_cast<float>(tex.texture_height);
    const float px = static_cast<float>(frame % tex.per_row * (image.width + 2) + 1);
    const float py = static_cast<float>(frame / tex.per_row * (image.height + 2) + 1);
    const float w = static_cast<float>(image.width), h = static_cast<float>(image.height);
    add_quad({-image.handle_x, -image.handle_y, w - image.handle_x, h - image.handle_y, px / tw, py / th,
              (px + w) / tw, (py + h) / th},
             x, y, state, true);
}

void GlRenderer::draw_rect(float x, float y, float w, float h, const DrawState& state) {
    begin(white_texture_, state.blend, state);
    add_quad({0, 0, w, h, 0, 0, 1, 1}, x, y, state, true);
}

// A one-pixel-wide quad through the pixel centres, reaching half a pixel past both ends so the
// first and the last pixel are both drawn.
void GlRenderer::draw_line(float x1, float y1, float x2, float y2, const DrawState& state) {
    begin(white_texture_, state.blend, state);
    const float dx = x2 - x1, dy = y2 - y1;
    const float length = std::sqrt(dx * dx + dy * dy);
    DrawState along = state;
    along.scale_x = along.scale_y = 1.0f;
    along.rotation = length > 0 ? static_cast<float>(std::atan2(dy, dx) * 180.0 / std::numbers::pi) : 0.0f;
    // Rotation turns about the first pixel's centre.
    add_quad({-0.5f, -0.5f, length + 0.5f, 0.5f, 0, 0, 1, 1}, x1 + 0.5f, y1 + 0.5f, along, true);
}

void GlRenderer::draw_text(Font& font, std::string_view utf8, float x, float y, const DrawState& state) {
    auto* atlas = dynamic_cast<GlyphAtlas*>(font.gpu.get());
    if (!atlas || atlas->generation != context_generation) {
        auto fresh = std::make_unique<GlyphAtlas>();
        fresh->generation = context_generation;
        fresh->id = make_coverage_texture(atlas_size, font.smooth());
        textures_changed_ = true;
        atlas = fresh.get();
        font.gpu = std::move(fresh);
    }
    // Hard-edged text never fills its glyph boxes, even in the solid mode.
    const int blend = state.blend == blend_solid ? blend_masked : state.blend;
    const float ascent = static_cast<float>(font.ascent());
    float pen = 0;
    for (std::size_t pos = 0; pos < utf8.size();) {
        const char32_t cp = next_code_point(utf8, pos);
        const Glyph& g = font.glyph(cp);
        if (g.width > 0 && g.height > 0) {
            auto spot = atlas->spots.find(cp);
            if (spot == atlas->spots.end()) {
                if (atlas->pen_x + g.width + 1 > atlas_size) {
                    atlas->pen_x = 0;
                    atlas->pen_y += atlas->row_height + 1;
                    atlas->row_height = 0;
                }
                if (atlas->pen_y + g.height > atlas_size) {  // full: start the atlas over
                    submit();  // the glyphs recorded so far are drawn before theirs are overwritten
                    atlas->spots.clear();
                    atlas->pen_x = atlas->pen_y = atlas->row_height = 0;
                }
                glBindTexture(GL_TEXTURE_2D, atlas->id);
                glTexSubImage2D(GL_TEXTURE_2D, 0, atlas->pen_x, atlas->pen_y, g.width, g.height, GL_RED,
                                GL_UNSIGNED_BYTE, g.coverage.data());
                textures_changed_ = true;
                const float s = atlas_size;
                spot = atlas->spots
                           .emplace(cp, AtlasSpot{atlas->pen_x / s, atlas->pen_y / s, (atlas->pen_x + g.width) / s,
                                                  (atlas->pen_y + g.height) / s})
                           .first;
                atlas->pen_x += g.width + 1;
                atlas->row_height = std::max(atlas->row_height, g.height);
            }
            begin(atlas->id, blend, state);
            const float gx = pen + g.left, gy = ascent - g.top;
            add_quad({gx, gy, gx + g.width, gy + g.height, spot->second.u0, spot->second.v0, spot->second.u1,
                      spot->second.v1},
                     x, y, state, true);
        }
        pen += g.advance;
    }
}

void GlRenderer::read_back_buffer(int x, int y, Pixmap& out) {
    submit();
    std::fill(out.pixels.begin(), out.pixels.end(), 0xFF000000u);
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int x1 = std::min(x + out.width, width_), y1 = std::min(y + out.height, height_);
    if (x0 >= x1 || y0 >= y1) return;
    std::vector<std::uint32_t> rows(static_cast<std::size_t>(x1 - x0) * (y1 - y0));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(x0, height_ - y1, x1 - x0, y1 - y0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, rows.data());
    for (int sy = y0; sy < y1; ++sy) {
        const std::uint32_t* src = &rows[static_cast<std::size_t>(y1 - 1 - sy) * (x1 - x0)];
        for (int sx = x0; sx < x1; ++sx) out.at(sx - x, sy - y) = src[sx - x0] | 0xFF000000u;
    }
}

void GlRenderer::blank_window() {
    GLint largest[2] = {};
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, largest);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glScissor(0, 0, largest[0], largest[1]);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    picture_lost_ = true;
}

std::optional<WindowArea> GlRenderer::present(int drawable_width, int drawable_height, bool partial) {
    // The back buffer already holds the picture of a frame that repeats the last one.
    // Otherwise it is drawn whole, or only where it changed when that is all that differs.
    std::optional<Area> changed;
    if (!frame_submitted_ && !textures_changed_ && frame_.repeats_itself()) changed = frame_.changed_area(last_frame_);
    if (changed) *changed = *changed & whole_screen();
    const bool repeated = changed && changed->empty();
    if (repeated) {
        delete_dead_textures();
    } else {
        submit(changed ? *changed : whole_screen());
        ++counts_.drawn;
    }
    std::swap(frame_, last_frame_);
    frame_.clear();
    submitted_steps_ = 0;
    frame_submitted_ = textures_changed_ = false;

    const bool same_window = drawable_width == shown_width_ && drawable_height == shown_height_;
    if (repeated && same_window && !picture_lost_) return std::nullopt;
    // When the window's buffer holds the last frame shown, only the picture's changed part needs
    // drawing; otherwise all of the window, black bars included.
    const bool whole = !partial || !same_window || picture_lost_;
    picture_lost_ = false;
    shown_width_ = drawable_width;
    shown_height_ = drawable_height;
    ++counts_.shown;

    const double scale = std::min(static_cast<double>(drawable_width) / width_, static_cast<double>(drawable_height) / height_);
    const int w = static_cast<int>(width_ * scale), h = static_cast<int>(height_ * scale);
    const int ox = (drawable_width - w) / 2, oy = (drawable_height - h) / 2;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    WindowArea shown{0, 0, drawable_width, drawable_height};
    if (whole) {
        // Only the bars beside the picture are cleared: the picture covers the rest, and clearing a
        // whole desktop-sized window every frame is a large share of a software renderer's frame.
        glClearColor(0, 0, 0, 1);
        const int bars[4][4] = {{0, 0, ox, drawable_height},
                                {ox + w, 0, drawable_width - ox - w, drawable_height},
                                {ox, 0, w, oy},
                                {ox, oy + h, w, drawable_height - oy - h}};
        for (const auto& bar : bars) {
            if (bar[2] <= 0 || bar[3] <= 0) continue;
            glScissor(bar[0], bar[1], bar[2], bar[3]);
            glClear(GL_COLOR_BUFFER_BIT);
        }
    } else if (!changed) {
        shown = {ox, oy, w, h};
    } else {
        // The window pixels the changed area lands on, and one more for rounding. A scaled window
        // pixel blends the back-buffer pixels within half a pixel of where it lands, which the
        // pixel the changed area keeps to spare around each quad covers. The copy below is the
        // whole picture's, cut down by the scissor, so it draws exactly the pixels it would.
        const double sx = static_cast<double>(w) / width_, sy = static_cast<double>(h) / height_;
        const int x0 = std::max(ox, static_cast<int>(std::floor(ox + changed->x0 * sx)) - 1);
        const int x1 = std::min(ox + w, static_cast<int>(std::ceil(ox + changed->x1 * sx)) + 1);
        const int y0 = std::max(oy, static_cast<int>(std::floor(oy + (height_ - changed->y1) * sy)) - 1);
        const int y1 = std::min(oy + h, static_cast<int>(std::ceil(oy + (height_ - changed->y0) * sy)) + 1);
        shown = {x0, y0, x1 - x0, y1 - y0};
    }
    glScissor(shown.x, shown.y, shown.width, shown.height);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    const GLenum filter = (w == width_ && h == height_) ? GL_NEAREST : GL_LINEAR;
    glBlitFramebuffer(0, 0, width_, height_, ox, oy, ox + w, oy + h, GL_COLOR_BUFFER_BIT, filter);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);  // the next frame's first step sets its own clip
    return shown;
}

}  // namespace kit::detail
