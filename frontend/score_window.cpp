#include "frontend/score_window.h"

#include "frontend/online_scores.h"
#include "frontend/score_table.h"
#include "frontend/text_number.h"
#include "kit/graphics.h"
#include "orbel/skin.h"

namespace quorvane {
namespace {

constexpr const char* empty_name = "---------------";
constexpr int name_x = 20, score_x = 200, level_x = 400;
constexpr int tick_size = 15, tick_gap = 5;  // the skin's tick, and its distance from the name

// One column: its header, then one label per row, top to bottom 20 pixels apart.
template <class Row, std::size_t N>
void build_column(std::array<Row, N>& rows, std::shared_ptr<orbel::Label> ScoreRow::*cell, const char* header,
                  const char* initial, int x, int header_y) {
    const auto& window = score_window().window;
    orbel::Label::create(window, header, x, header_y, orbel::align::left, orbel::scheme().yellow);
    for (std::size_t i = 0; i < N; ++i) {
        rows[i].*cell = orbel::Label::create(window, initial, x, header_y + 20 * static_cast<int>(i + 1),
                                             orbel::align::left, orbel::scheme().white);
    }
}

// The online rows' ticks, drawing nothing until a download shows a verified record.
void build_ticks(decltype(ScoreWindow::online)& rows) {
    for (OnlineRow& row : rows) {
        row.tick = orbel::Picture::create(score_window().window, orbel::skin_picture("Menu_Checkmark"), 0, row.name->y,
                                          tick_size, tick_size, 0, kit::blend_alpha);
        row.tick_image = row.tick->picture;
        row.show_verified(false);
    }
}

void open_list_exchange() {
    const ScoreService service = score_service();
    open_score_exchange(service.list_name, "http::" + service.address);
}

}  // namespace

void ScoreRow::show(const std::string& name_text, const std::string& score_text, const std::string& level_text) const {
    name->text = name_text;
    score->text = score_text;
    level->text = level_text;
}

void OnlineRow::show_verified(bool verified) const {
    tick->picture = verified ? tick_image : nullptr;
    if (!verified) return;
    // Just after the name, centred on its line; a name that leaves no room before the score column
    // has it in the margin in front.
    kit::set_font(orbel::fonts().text_font);
    const int after_name = name->x + kit::text_width(name->text) + tick_gap;
    tick->x = after_name + tick_size + tick_gap <= score_x ? after_name : name->x - tick_size - 2;
    tick->y = name->y + (orbel::fonts().line_height - tick_size) / 2;
}

ScoreWindow& score_window() {
    static ScoreWindow window;
    return window;
}

void build_score_window() {
    ScoreWindow& w = score_window();
    const int width = 500, height = 460;
    w.window = orbel::Window::create("", kit::screen_width() / 2 - width / 2, kit::screen_height() / 2 - 230, width,
                                     height, 0, 0, 0, orbel::window_style::framed);
    w.window->text = "High Scores : Game was launched " + std::to_string(fetch_launch_count()) + " times in the world";
    w.ok = orbel::Button::create(w.window, "Ok", 10, height - 55, 85);
    w.send_best = orbel::Button::create(w.window, "Send your best score", width / 2 - 70, height - 55, 140);
    w.get_online = orbel::Button::create(w.window, "Get online scores", width - 130, height - 55, 120);
    build_column(w.local, &ScoreRow::name, "PLAYER NAME :", empty_name, name_x, 10);
    build_column(w.local, &ScoreRow::score, "PLAYER SCORE :", "0", score_x, 10);
    build_column(w.local, &ScoreRow::level, "LEVEL :", "0", level_x, 10);
    build_column(w.online, &ScoreRow::name, "ONLINE NAME :", empty_name, name_x, 160);
    build_column(w.online, &ScoreRow::score, "ONLINE SCORE :", "0", score_x, 160);
    build_column(w.online, &ScoreRow::level, "LEVEL :", "0", level_x, 160);
    build_ticks(w.online);
    w.window->hidden = 1;
}

void send_best_score() {
    const ScoreRow& best = score_window().local[0];
    const ScoreEntry entry{parse_leading_int(best.score->text), best.name->text, parse_leading_int(best.level->text)};
    open_list_exchange();
    post_score(entry.name, entry.score, entry.level);
    // The game behind the score goes too, for the server to play it again; placeholders and games
    // of older versions have none.
    if (const auto replay = replay_of_entry(entry)) post_replay(entry.name, entry.score, entry.level, *replay);
    close_score_exchange();
}

void show_online_scores() {
    open_list_exchange();
    fetch_online_list();
    const auto& list = online_scores().online_list;
    auto& rows = score_window().online;
    for (std::size_t i = 0; i < list.size() && i < rows.size(); ++i) {
        const OnlineEntry& e = list[i];
        rows[i].show(e.name.empty() ? empty_name : e.name, e.score.empty() ? "0" : e.score,
                     e.level.empty() ? "0" : e.level);
        rows[i].show_verified(e.verified);
    }
    close_score_exchange();
}

}  // namespace quorvane
