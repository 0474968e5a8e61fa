// Walks the asset table: every picture, sound and font the game and the toolkit load is embedded,
// decodes with the kit's own decoders and has its exact size, cell layout or plausible length;
// every sound is as loud as its class asks, measured over the samples the kit decodes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <numbers>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "assets/loudness.h"
#include "audio/sound.h"
#include "kit/headless.h"
#include "kit/kit.h"
#include "text/font.h"

namespace {

struct Row {
    std::string name, kind;
    int width = 0, height = 0, cell_width = 0, cell_height = 0, cells = 0;
    double min_s = 0, max_s = 0;
    // Sounds only: the loudness class, its band in LUFS, the highest true peak in dBTP and the
    // sound this one may not be louder than ("-" for none).
    std::string loudness_class;
    double quietest = 0, loudest = 0, max_true_peak = 0;
    std::string no_louder_than;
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
        fields >> r.loudness_class >> r.quietest >> r.loudest >> r.max_true_peak >> r.no_louder_than;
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

// The sound as the kit decodes it, both sides averaged, in -1..1.
std::vector<double> decoded_samples(const kit::Sound& sound) {
    std::vector<double> samples(sound.frames());
    for (std::size_t frame = 0; frame < samples.size(); ++frame) {
        double sum = 0;
        for (int side = 0; side < sound.channels; ++side) sum += sound.sample(frame, side);
        samples[frame] = sum / sound.channels / 32768.0;
    }
    return samples;
}

TEST_F(AssetTable, SoundsSitInTheirLoudnessBands) {
    std::map<std::string, double> measured;
    std::printf("%-34s %-8s %9s %13s %8s\n", "sound", "class", "LUFS", "band", "dBTP");
    for (const auto& row : rows) {
        if (row.kind != "ogg" && row.kind != "wav") continue;
        const kit::SoundRef sound = kit::load_sound("incbin::" + row.name);
        ASSERT_TRUE(sound && !sound->empty()) << row.name;
        const std::vector<double> samples = decoded_samples(*sound);
        const double lufs = loudness::integrated(samples, sound->rate);
        const double peak = loudness::true_peak(samples);
        measured[row.name] = lufs;
        std::printf("%-34s %-8s %9.2f %6.1f..%-6.1f %8.2f\n", row.name.c_str(), row.loudness_class.c_str(), lufs,
                    row.quietest, row.loudest, peak);
        EXPECT_GE(lufs, row.quietest) << row.name << " is too quiet for a " << row.loudness_class << " sound";
        EXPECT_LE(lufs, row.loudest) << row.name << " is too loud for a " << row.loudness_class << " sound";
        EXPECT_LE(peak, row.max_true_peak) << row.name << ": true peak";
    }
    for (const auto& row : rows) {
        if (row.no_louder_than.empty() || row.no_louder_than == "-") continue;
        ASSERT_TRUE(measured.contains(row.no_louder_than)) << row.no_louder_than;
        EXPECT_LE(measured[row.name], measured[row.no_louder_than]) << row.name << " is louder than " << row.no_louder_than;
    }
}

// The meter reads the reference signals as the standard gives them: a 997 Hz tone of amplitude
// 0.1 at -23 LUFS whatever the rate, a tone's level scaled by its gain, nothing for silence, and a
// tone at a quarter of the rate sampled between its crests at its true peak, not its sample peak.
TEST(LoudnessMeter, ReadsReferenceSignals) {
    const auto tone = [](int rate, double hz, double amplitude, double phase, double seconds) {
        std::vector<double> samples(static_cast<std::size_t>(rate * seconds));
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = amplitude * std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / rate + phase);
        return samples;
    };
    struct Case {
        int rate;
        double hz, amplitude, seconds, lufs;
    };
    for (const Case& c : {Case{48000, 997, 0.1, 3, -23.0}, Case{44100, 997, 0.1, 3, -23.0},
                          Case{48000, 997, 0.01, 3, -43.0}, Case{48000, 997, 0.1, 0.2, -23.0}}) {
        EXPECT_NEAR(loudness::integrated(tone(c.rate, c.hz, c.amplitude, 0, c.seconds), c.rate), c.lufs, 0.05)
            << c.rate << " Hz, amplitude " << c.amplitude << ", " << c.seconds << " s";
    }
    EXPECT_EQ(loudness::integrated(std::vector<double>(48000, 0.0), 48000), -INFINITY);
    EXPECT_EQ(loudness::integrated(tone(48000, 997, 1e-5, 0, 1), 48000), -INFINITY);  // under the absolute gate
    // One second at -23 LUFS, then three at -43: the quiet blocks fall under the relative gate,
    // leaving the loud second and the blocks across its end (-23.7; -29.3 without the gate).
    std::vector<double> gated = tone(48000, 997, 0.01, 0, 4);
    const std::vector<double> loud = tone(48000, 997, 0.1, 0, 1);
    std::copy(loud.begin(), loud.end(), gated.begin());
    EXPECT_NEAR(loudness::integrated(gated, 48000), -23.7, 0.05);

    const std::vector<double> between_crests = tone(48000, 12000, 0.5, std::numbers::pi / 4, 1);
    EXPECT_NEAR(loudness::true_peak(between_crests), -6.02, 0.2);  // its samples peak at -9.03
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
