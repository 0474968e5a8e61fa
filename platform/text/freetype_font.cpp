// Fonts read through FreeType: TrueType/OpenType outlines and Windows .fon/.fnt bitmap fonts.
// Glyphs are rendered when first asked for and kept for the font's life.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <cstdlib>
#include <unordered_map>

#include "text/font.h"

namespace kit::detail {
namespace {

constexpr int largest_size = 512;  // pixels; keeps glyph bitmaps bounded whatever is asked for

// One FreeType library shared by every open font; each font keeps it alive until its face is gone.
std::shared_ptr<FT_LibraryRec_> shared_library() {
    static std::weak_ptr<FT_LibraryRec_> shared;
    if (auto library = shared.lock()) return library;
    FT_Library raw = nullptr;
    if (FT_Init_FreeType(&raw) != 0) return nullptr;
    std::shared_ptr<FT_LibraryRec_> library(raw, [](FT_Library l) { FT_Done_FreeType(l); });
    shared = library;
    return library;
}

int round_26_6(FT_Pos value) { return static_cast<int>((value + 32) >> 6); }

// Bitmap fonts come in fixed sizes: take the one nearest the asked pixel height.
bool select_nearest_fixed_size(FT_Face face, int size) {
    if (face->num_fixed_sizes <= 0) return false;
    int best = 0;
    for (int i = 1; i < face->num_fixed_sizes; ++i) {
        if (std::abs(face->available_sizes[i].height - size) < std::abs(face->available_sizes[best].height - size))
            best = i;
    }
    return FT_Select_Size(face, best) == 0;
}

// Coverage 0-255 from a rendered bitmap (1-bit or grey levels), top row first.
void copy_coverage(const FT_Bitmap& bitmap, Glyph& glyph) {
    if (bitmap.pixel_mode != FT_PIXEL_MODE_MONO && bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return;
    glyph.width = static_cast<int>(bitmap.width);
    glyph.height = static_cast<int>(bitmap.rows);
    glyph.coverage.resize(static_cast<std::size_t>(glyph.width) * glyph.height);
    const int grey_levels = std::max(2, static_cast<int>(bitmap.num_grays));
    const auto stride = static_cast<std::ptrdiff_t>(std::abs(bitmap.pitch));
    for (int y = 0; y < glyph.height; ++y) {
        const int source_row = bitmap.pitch >= 0 ? y : glyph.height - 1 - y;  // negative pitch: bottom-up rows
        const unsigned char* row = bitmap.buffer + source_row * stride;
        std::uint8_t* out = glyph.coverage.data() + static_cast<std::size_t>(y) * glyph.width;
        for (int x = 0; x < glyph.width; ++x) {
            if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO)
                out[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
            else
                out[x] = static_cast<std::uint8_t>(std::min(255, row[x] * 255 / (grey_levels - 1)));
        }
    }
}

class FreeTypeFont final : public Font {
public:
    FreeTypeFont(std::shared_ptr<FT_LibraryRec_> library, std::span<const std::uint8_t> bytes, int style)
        : library_(std::move(library)), data_(bytes.begin(), bytes.end()), style_(style) {}

    bool open(int size) {
        FT_Face face = nullptr;
        if (FT_New_Memory_Face(library_.get(), data_.data(), static_cast<FT_Long>(data_.size()), 0, &face) != 0)
            return false;
        face_.reset(face);
        // Bitmap fonts may carry only a non-Unicode map; their codes are Latin-1 bytes.
        if (!face->charmap && face->num_charmaps > 0) FT_Set_Charmap(face, face->charmaps[0]);
        size = std::clamp(size, 1, largest_size);
        const bool sized = FT_IS_SCALABLE(face) ? FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size)) == 0
                                                : select_nearest_fixed_size(face, size);
        if (!sized) return false;
        smooth_ = (style_ & font_smooth) && FT_IS_SCALABLE(face);
        ascent_ = round_26_6(face->size->metrics.ascender);
        line_height_ = round_26_6(face->size->metrics.height);
        return true;
    }

    const Glyph& glyph(char32_t code_point) override {
        FT_UInt index = FT_Get_Char_Index(face_.get(), code_point);
        if (index == 0) index = FT_Get_Char_Index(face_.get(), '?');  // else glyph 0, the font's own notdef
        const auto cached = glyphs_.find(index);
        if (cached != glyphs_.end()) return cached->second;
        return glyphs_.emplace(index, render(index)).first->second;
    }
    int ascent() const override { return ascent_; }
    int line_height() const override { return line_height_; }
    bool smooth() const override { return smooth_; }

private:
    Glyph render(FT_UInt index) {
        Glyph glyph;
        const FT_Int32 load_flags = smooth_ ? FT_LOAD_TARGET_NORMAL : FT_LOAD_TARGET_MONO;
        if (FT_Load_Glyph(face_.get(), index, load_flags) != 0) return glyph;
        FT_GlyphSlot slot = face_->glyph;
        if (style_ & font_bold) FT_GlyphSlot_Embolden(slot);
        if (style_ & font_italic) FT_GlyphSlot_Oblique(slot);  // outlines only; bitmap fonts stay upright
        if (slot->format != FT_GLYPH_FORMAT_BITMAP &&
            FT_Render_Glyph(slot, smooth_ ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) != 0)
            return glyph;
        copy_coverage(slot->bitmap, glyph);
        glyph.left = slot->bitmap_left;
        glyph.top = slot->bitmap_top;
        glyph.advance = round_26_6(slot->advance.x);
        return glyph;
    }

    struct FaceDeleter {
        void operator()(FT_Face face) const { FT_Done_Face(face); }
    };

    // Destroyed in reverse: the face first, then the bytes it reads, then the library.
    std::shared_ptr<FT_LibraryRec_> library_;
    std::vector<std::uint8_t> data_;
    std::unique_ptr<FT_FaceRec_, FaceDeleter> face_;
    int style_ = 0;
    bool smooth_ = false;
    int ascent_ = 0;
    int line_height_ = 0;
    std::unordered_map<FT_UInt, Glyph> glyphs_;
};

}  // namespace

FontRef load_freetype_font(std::span<const std::uint8_t> bytes, int size, int style) {
    auto library = shared_library();
    if (!library || bytes.empty()) return nullptr;
    auto font = std::make_shared<FreeTypeFont>(std::move(library), bytes, style);
    if (!font->open(size)) return nullptr;
    return font;
}

}  // namespace kit::detail
