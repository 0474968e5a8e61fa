// The local score table in the high-score window and its file.
#include <fstream>

#include "front_end_fixture.h"
#include "message_boxes.h"

namespace front_end_test {
namespace {

namespace q = quorvane;
namespace fs = std::filesystem;

std::string le(std::uint32_t v) {
    return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
}

std::string record(std::int32_t score, const std::string& name, std::int32_t level) {
    std::string scrambled;
    for (char c : name) scrambled += static_cast<char>(c ^ static_cast<char>(name.size()));
    return le(static_cast<std::uint32_t>(score)) + scrambled + "\r\n" + le(static_cast<std::uint32_t>(level));
}

// A missing file reads as an empty string, so comparing with expected bytes also fails when
// nothing was written.
std::string file_bytes() {
    std::ifstream in(q::score_file_name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void write_file(const std::string& bytes) { std::ofstream(q::score_file_name, std::ios::binary) << bytes; }

class ScoreTable : public FrontEnd {};

TEST_F(ScoreTable, FirstStartCreatesTheFileWithFivePlaceholders) {
    q::load_score_table();
    // Five records of score 0, fifteen dashes XOR 15 ('"'), level 0, made by hand.
    std::string expected;
    // Each placeholder takes 4 + 15 + 2 + 4 = 25 bytes, so the new file has 125.
    for (int i = 0; i < 5; ++i) expected += le(0) + std::string(15, '"') + "\r\n" + le(0);
    EXPECT_EQ(file_bytes(), expected);
    for (const auto& row : q::score_window().local) EXPECT_EQ(row_text(row), "---------------,0,0");
}

TEST_F(ScoreTable, SevenRecordsLoadSortedShowFiveAndAllSevenAreWrittenBack) {
    // The window shows the best five, ending with P0's 70, but the table must hold all seven;
    // otherwise saving would drop P2 and P4 from the file.
    const int scores[] = {70, 700, 7, 7000, 0, 77, 770};
    std::string bytes;
    for (int i = 0; i < 7; ++i) bytes += record(scores[i], "P" + std::to_string(i), i);
    write_file(bytes);
    q::load_score_table();
    EXPECT_EQ(q::score_table().entries.size(), 7u);
    EXPECT_EQ(row_text(q::score_window().local[0]), "P3,7000,3");
    EXPECT_EQ(row_text(q::score_window().local[4]), "P0,70,0");

    q::save_score_table();
    // Indices into scores from best to worst: 7000, 770, 700, 77, 70, 7, 0.
    const int sorted[] = {3, 6, 1, 5, 0, 2, 4};
    std::string expected;
    for (int i : sorted) expected += record(scores[i], "P" + std::to_string(i), i);
    EXPECT_EQ(file_bytes(), expected);
}

TEST_F(ScoreTable, ANewBestScorePushesTheRowsDownAndAnEqualOneDoesNotEnter) {
    std::string bytes;
    for (int i = 5; i >= 1; --i) bytes += record(i * 100, "R" + std::to_string(i), i);
    write_file(bytes);
    q::load_score_table();

    // The comparison is strict: 500 against a best of 500 is no new high score, 501 is.
    q::play().score = 500;  // equal to the best
    EXPECT_FALSE(q::is_new_high_score());
    q::play().score = 501;
    q::play().level = 9;
    q::shell().player_name = "NOVA";
    ASSERT_TRUE(q::is_new_high_score());
    // The new entry is built from the score, level and player name set above, so all three must be
    // in place before this call. NOVA takes the first row and R1, the lowest, leaves the window.
    q::insert_high_score();
    const char* expected[] = {"NOVA,501,9", "R5,500,5", "R4,400,4", "R3,300,3", "R2,200,2"};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(row_text(q::score_window().local[i]), expected[i]);
    EXPECT_EQ(q::score_table().entries[4].name, "R2");
}

TEST_F(ScoreTable, AFileThatCannotBeCreatedLeavesPlaceholdersInMemory) {
    // A folder under the file's name can neither be read as a score file nor be replaced by the
    // renamed temporary.
    fs::create_directory(q::score_file_name);  // nothing can be written under that name
    std::vector<std::string> alerts;
    // The answerer must be hooked in before the load, because the message box appears during that
    // call and needs someone to press its button. It is removed afterwards, before the alerts it
    // fills go out of scope.
    hl::on_flip(test_support::message_box_answerer("Not saved", alerts));
    q::load_score_table();  // must come back, not retry forever
    hl::on_flip(nullptr);
    ASSERT_EQ(alerts.size(), 1u) << "the player is told the table cannot be kept";
    // rfind with position 0 tests for a prefix only; the reason that follows comes from the system
    // and is left open.
    EXPECT_EQ(alerts[0].rfind("The high scores cannot be kept here:|renaming Quorvane.sco.new: ", 0), 0u) << alerts[0];
    EXPECT_EQ(q::score_table().entries.size(), 5u);
    EXPECT_EQ(row_text(q::score_window().local[0]), "---------------,0,0");
    // The placeholders in memory have score 0, so play goes on as usual and 10 already counts as a
    // new best.
    q::play().score = 10;
    EXPECT_TRUE(q::is_new_high_score());
}

TEST_F(ScoreTable, ADamagedFileKeepsItsWholeRecordsAndFillsTheRestWithPlaceholders) {
    // The third record stops after its score and one character of its name. Two whole records
    // remain, and three placeholders bring the table back to five.
    write_file(record(300, "AB", 2) + record(200, "CD", 1) + le(100) + "E");
    q::load_score_table();
    ASSERT_EQ(q::score_table().entries.size(), 5u);
    EXPECT_EQ(row_text(q::score_window().local[1]), "CD,200,1");
    EXPECT_EQ(row_text(q::score_window().local[2]), "---------------,0,0");
}

}  // namespace
}  // namespace front_end_test
