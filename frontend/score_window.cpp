/*
 * Builds the high-score window with its local and online tables and carries out what its buttons
 * ask for. The label texts serve as data: entry_of turns a row's texts back into a ScoreEntry,
 * which names the replay file and supplies what is sent to the server. Sending a score,
 * downloading the list and fetching a replay each run between open_list_exchange and
 * close_score_exchange. A click passes through choose_score_row, which accepts only a row with a
 * replay to play, and watch_chosen_row then gets that replay's bytes, checks them and plays them.
 */
#include "frontend/score_window.h"

#include <utility>

#include "frontend/online_scores.h"
#include "frontend/replay_store.h"
#include "frontend/score_table.h"
#include "frontend/text_number.h"
#include "game/backgrounds.h"
#include "kit/graphics.h"
#include "kit/stream.h"
#include "orbel/message_box.h"
#include "orbel/mouse_state.h"
#include "orbel/skin.h"
#include "orbel/toolkit.h"
#include "replay/verify.h"
#include "shell/hud.h"
#include "shell/watch_screen.h"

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
        // The first row sits one step below the header: with header_y 10 the rows start at y 30,
        // 50 and 70.
        rows[i].*cell = orbel::Label::create(window, initial, x, header_y + 20 * static_cast<int>(i + 1),
                                             orbel::align::left, orbel::scheme().white);
    }
}

// The online rows' ticks, drawing nothing until a download shows a verified record.
void build_ticks(decltype(ScoreWindow::online)& rows) {
    for (OnlineRow& row : rows) {
        row.tick = orbel::Picture::create(score_window().window, orbel::skin_picture("Menu_Checkmark"), 0, row.name->y,
                                          tick_size, tick_size, 0, kit::blend_alpha);
        // Kept aside because show_verified(false) takes the picture off the gadget, and a later
        // verified record needs it back.
        row.tick_image = row.tick->picture;
        row.show_verified(false);
    }
}

void open_list_exchange() {
    const ScoreService service = score_service();
    open_score_exchange(service.list_name, "http::" + service.address);
}

// The numbers must come back exactly as the table has them, since they form the replay's file
// name: a row showing 4700 and 6 leads to "replays/4700-6.qrp".
ScoreEntry entry_of(const ScoreRow& row) {
    return {parse_leading_int(row.score->text), row.name->text, parse_leading_int(row.level->text)};
}

// Tests only that there is something to fetch: an id for an online row, a regular file for a local
// one. Whether the bytes can be played is found out in watch_chosen_row.
bool can_watch(const RowChoice& choice) {
    const ScoreWindow& w = score_window();
    if (choice.online) return w.online[choice.index].replay_id != 0;
    return kit::file_type(replay_path(entry_of(w.local[choice.index]))) == kit::file_regular;
}

const ScoreRow& row_of(const RowChoice& choice) {
    const ScoreWindow& w = score_window();
    return choice.online ? static_cast<const ScoreRow&>(w.online[choice.index]) : w.local[choice.index];
}

void paint_row(const ScoreRow& row, const orbel::RgbRef& colour) {
    row.name->color = row.score->color = row.level->color = colour;
}

// The row under a click in the window's client area: the band of its labels, across the columns.
std::optional<RowChoice> row_at(int x, int y) {
    const ScoreWindow& w = score_window();
    const int in_x = x - w.window->screen_x, in_y = y - w.window->screen_y;
    // The margins left and right do not count: in a window 500 wide, x from 20 to 479 is accepted.
    if (in_x < name_x || in_x >= w.window->width - name_x) return std::nullopt;
    // The band is 20 pixels high like the row spacing, so neighbouring bands touch without
    // overlapping: a row at y 30 takes 28 to 47, the next at 50 takes 48 to 67.
    const auto within = [in_y](const ScoreRow& row) { return in_y >= row.name->y - 2 && in_y < row.name->y + 18; };
    for (std::size_t i = 0; i < w.local.size(); ++i)
        if (within(w.local[i])) return RowChoice{false, i};
    for (std::size_t i = 0; i < w.online.size(); ++i)
        if (within(w.online[i])) return RowChoice{true, i};
    return std::nullopt;
}

void say(const std::string& text) {
    orbel::message_box("Watch", text, orbel::buttons::ok, orbel::icon::alert);
    score_window().window->activate();
}

// One frame of the menu with the window telling what it waits for, under the busy pointer, before
// a request that holds the frame.
void show_waiting(const std::string& title) {
    ScoreWindow& w = score_window();
    // Title and pointer are swapped for this single frame and put back after the flip; the frame
    // drawn stays on the screen while the request runs.
    const std::string kept = std::exchange(w.window->text, title);
    const int pointer = std::exchange(orbel::toolkit().cursor_kind, orbel::pointer::busy);
    kit::clear_screen();
    draw_level_backgrounds();
    draw_shade_bands(0.5f, 40);
    orbel::gui_frame();
    kit::flip_frame();
    w.window->text = kept;
    orbel::toolkit().cursor_kind = pointer;
}

// The chosen row's replay bytes; nothing (and the player told why) when there are none.
std::optional<std::string> replay_bytes_of(const RowChoice& choice) {
    const ScoreWindow& w = score_window();
    if (!choice.online) {
        // The file was there when the row was chosen but may have gone since, so its absence is
        // handled here again.
        auto bytes = stored_replay(entry_of(w.local[choice.index]));
        if (!bytes) say("The replay of this game is no longer kept.");
        return bytes;
    }
    const OnlineRow& row = w.online[choice.index];
    show_waiting("High Scores : fetching the game of " + row.name->text + " ...");
    open_list_exchange();
    auto bytes = fetch_replay(row.replay_id);
    // Closed whether or not the replay arrived, and before a message box can come up.
    close_score_exchange();
    if (!bytes) say("The score server could not be reached,|or no longer has this game.");
    return bytes;
}

}  // namespace

void ScoreRow::show(const std::string& name_text, const std::string& score_text, const std::string& level_text) const {
    name->text = name_text;
    score->text = score_text;
    level->text = level_text;
}

// Call it after show: the tick's place is measured from the name the label holds at that moment.
void OnlineRow::show_verified(bool verified) const {
    tick->picture = verified ? tick_image : nullptr;
    if (!verified) return;
    // Just after the name, centred on its line; a name that leaves no room before the score column
    // has it in the margin in front.
    kit::set_font(orbel::fonts().text_font);
    const int after_name = name->x + kit::text_width(name->text) + tick_gap;
    // With the name at 20, a name 155 pixels wide puts the tick at 180, and 180 + 15 + 5 just
    // reaches the score column at 200. One pixel more and the tick goes to x 3, in the margin.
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
    // The count is requested while the window is being built, so building waits for the server;
    // without an answer the title says 0 times.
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
    // Has to follow the online name column, because each tick takes its height from its row's name
    // label.
    build_ticks(w.online);
    w.watch = orbel::Button::create(w.window, "Watch", 102, height - 55, 70);
    w.watch->disabled = 1;
    w.chosen_colour = orbel::Rgb::create(120, 220, 255);
    w.window->hidden = 1;
}

void send_best_score() {
    // The best score is read from the first local row as the window shows it, so the row must be
    // filled before this is called.
    const ScoreEntry entry = entry_of(score_window().local[0]);
    open_list_exchange();
    post_score(entry.name, entry.score, entry.level);
    // The game behind the score goes too, for the server to play it again; placeholders and games
    // of older versions have none.
    if (const auto replay = replay_of_entry(entry)) post_replay(entry.name, entry.score, entry.level, *replay);
    close_score_exchange();
}

void show_online_scores() {
    // The online rows are about to receive other records, and the chosen index would then stand
    // for a different game. A local choice is not affected and stays.
    if (score_window().chosen && score_window().chosen->online) forget_row_choice();
    open_list_exchange();
    fetch_online_list();
    // A reference into the exchange's own state, so the rows are filled before the exchange is
    // closed. With an empty list the loop does not run and the rows keep their texts.
    const auto& list = online_scores().online_list;
    auto& rows = score_window().online;
    for (std::size_t i = 0; i < list.size() && i < rows.size(); ++i) {
        const OnlineEntry& e = list[i];
        rows[i].show(e.name.empty() ? empty_name : e.name, e.score.empty() ? "0" : e.score,
                     e.level.empty() ? "0" : e.level);
        rows[i].show_verified(e.verified);
        // An id is kept only for a verified record; 0 makes can_watch refuse the row.
        rows[i].replay_id = e.verified ? e.replay_id : 0;
    }
    close_score_exchange();
}

// Works without a choice too: then no row is repainted and the button is simply disabled.
void forget_row_choice() {
    ScoreWindow& w = score_window();
    if (w.chosen) paint_row(row_of(*w.chosen), orbel::scheme().white);
    w.chosen.reset();
    w.watch->disabled = 1;
}

void choose_score_row() {
    ScoreWindow& w = score_window();
    const bool clicked_in_window = orbel::MouseState::left_hit && !w.window->hidden && !w.window->disabled &&
                                   !orbel::mouse_taken_by_popup();
    if (!clicked_in_window) return;
    const auto row = row_at(orbel::MouseState::x, orbel::MouseState::y);
    if (!row) return;  // a click on a button or between the tables keeps the choice
    // The old choice goes before the new row is tested, so a click on a row without a replay
    // leaves nothing chosen and "Watch" disabled.
    forget_row_choice();
    if (!can_watch(*row)) return;
    w.chosen = row;
    paint_row(row_of(*row), w.chosen_colour);
    w.watch->disabled = 0;
}

void watch_chosen_row() {
    const ScoreWindow& w = score_window();
    if (!w.chosen) return;
    const RowChoice choice = *w.chosen;
    const std::string whose = row_of(choice).name->text;
    const auto bytes = replay_bytes_of(choice);
    // replay_bytes_of has already told the player why there is nothing to play.
    if (!bytes) return;
    const CheckedReplay checked = check_replay(*bytes);
    // Tested ahead of the missing replay below, so that a game from another gameplay version is
    // not reported as damaged. Only after both tests is the replay dereferenced.
    if (checked.verdict.kind == Verdict::unverifiable) {
        return say("This game was recorded by another version of Quorvane|(gameplay version " +
                   std::to_string(checked.verdict.gameplay_version) + ") and cannot be played by this one.");
    }
    if (!checked.replay) return say("This replay is damaged and cannot be played:|" + checked.verdict.detail + ".");
    const WatchResult watched = watch_replay(*checked.replay, whose);
    // Only a replay that diverged gets a message; any other result leads straight back to the
    // score window.
    if (watched.kind == WatchResult::diverged) say("This replay did not play as it was recorded:|" + watched.detail + ".");
    score_window().window->activate();
}

}  // namespace quorvane
