// Walks the asset table: every picture, sound and font the game and the toolkit load is embedded,
// decodes with the kit's own decoders and has its exact size, cell layout or plausible length.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "kit/headless.h"
#include "kit/kit.h"
#include "text/font.h"

namespace {

struct Row {
    std::string name, kind;
    int width = 0, height = 0, cell_width = 0, cell_height = 0, cells = 0;
    double min_s = 0, max_s = 0;
};

std::vector<Row> read_table() {
    std::ifstream in(ASSET_TABLE);
    std::vector<Row> rows;
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        Row r;
        std::getline(fields, r.name, '\t');
        std::getline(fields, r.kind, '\t');
        fields >> r.width >> r.height >> r.cell_width >> r.cell_height >> r.cells >> r.min_s >> r.max_s;
        rows.push_back(r);
    }
    return rows;
}

class AssetTable : public ::testing::Test {
protected:
    void SetUp() override {
        kit::headless::init_headless_platform();
        kit::register_embedded_assets();
        kit::open_graphics(800, 600, 32, 75);
        rows = read_table();
        ASSERT_GT(rows.size(), 100u);
    }
    std::vector<Row> rows;
};

TEST_F(AssetTable, EveryEmbeddedFileIsInTheTableAndEveryRowIsEmbedded) {
    std::set<std::string> embedded, listed;
    for (const auto& file : kit::embedded_files()) embedded.emplace(file.name);
    for (const auto& row : rows) listed.insert(row.name);
    EXPECT_EQ(embedded, listed);
}

TEST_F(AssetTable, PicturesDecodeAtTheirSizeAndCellLayout) {
    for (const auto& row : rows) {
        if (row.kind != "png" && row.kind != "jpg") continue;
        const std::string url = "incbin::" + row.name;
        const auto map = kit::load_pixmap(url);
        ASSERT_NE(map, nullptr) << row.name;
        EXPECT_EQ(map->width, row.width) << row.name;
        EXPECT_EQ(map->height, row.height) << row.name;
        if (row.cells > 0) {
            const auto strip = kit::load_anim_image(url, row.cell_width, row.cell_height, 0, row.cells);
            EXPECT_EQ(kit::image_frames(strip), row.cells) << row.name;
            EXPECT_EQ(row.cells * row.cell_width, row.width) << row.name;
        }
    }
}

TEST_F(AssetTable, SoundsDecodeWithPlausibleLengths) {
    for (const auto& row : rows) {
        if (row.kind != "ogg" && row.kind != "wav") continue;
        const double seconds = kit::sound_length_ms(kit::load_sound("incbin::" + row.name)) / 1000.0;
        EXPECT_GE(seconds, row.min_s) << row.name;
        EXPECT_LE(seconds, row.max_s) << row.name;
    }
}

TEST_F(AssetTable, FontsOpenAndDrawTheirOwnGlyphs) {
    for (const auto& row : rows) {
        if (row.kind != "ttf" && row.kind != "fon") continue;
        const auto font = kit::load_font("incbin::" + row.name, row.kind == "fon" ? 13 : 20, kit::font_smooth);
        ASSERT_NE(font, nullptr) << row.name;
        kit::set_font(font);
        EXPECT_GT(kit::text_width("Quorvane"), 0) << row.name;
        EXPECT_GE(kit::text_height(), 10) << row.name;
        // A real glyph, not the stand-in every missing character gets.
        EXPECT_NE(font->glyph(U'A').coverage, font->glyph(U'?').coverage) << row.name;
        EXPECT_NE(font->glyph(U'é').coverage, font->glyph(U'?').coverage) << row.name;
    }
}

}  // namespace
