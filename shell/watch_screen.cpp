#include "shell/watch_screen.h"

#include "game/backgrounds.h"
#include "game/world.h"
#include "kit/graphics.h"
#include "kit/input.h"
#include "replay/playback.h"
#include "shell/controls.h"
#include "shell/hud.h"
#include "shell/shell_state.h"
#include "shell/sound_bank.h"
#include "shell/timer.h"

namespace quorvane {
namespace {

// How long the last picture stays after the game ended, unless the watcher leaves sooner.
constexpr int end_hold_frames = 2 * frame_slots_per_second;

bool leave_pressed() { return escape_hits() + pad_hits(kit::pad::b) > 0; }
bool pause_pressed() { return kit::key_hit(kit::vk::space) + pad_hits(kit::pad::a) > 0; }
bool fast_held() { return kit::key_down(kit::vk::right) || pad_held(kit::pad::right_shoulder); }

// At the bottom right, clear of the HUD's frame-rate line at the left.
void draw_watch_line(const std::string& text) {
    kit::set_font(hud().font);
    const int w = kit::screen_width(), h = kit::screen_height();
    kit::draw_text(text, static_cast<float>(w - 10 - kit::text_width(text)), static_cast<float>(h - 30));
}

// One recorded frame: the field as update_game draws it, or for a frame the player spent in the
// menu, the menu's backdrop without the menu.
void draw_recorded_frame(ReplayPlayback& playback) {
    kit::clear_screen();
    const bool played = playback.next_frame_played();
    playback.step();
    if (!played) {
        draw_level_backgrounds();
        draw_shade_bands(0.5f, 40);
    }
}

// The picture on the screen now, kept to be shown again while nothing moves.
kit::ImageRef still_of_screen() {
    kit::ImageRef still = kit::create_image(kit::screen_width(), kit::screen_height(), 1, 0);
    kit::grab_image(still, 0, 0);
    return still;
}

void show_frame() {
    pace_ticker(shell().frame_ticker);
    kit::flip_frame();
}

}  // namespace

void play_shown_frame(ReplayPlayback& playback, int speed) {
    for (int i = 0; i < speed && playback.status() == ReplayPlayback::Status::playing; ++i) {
        draw_recorded_frame(playback);
    }
}

std::string watch_line(const std::string& whose, bool paused, bool fast) {
    std::string line = "REPLAY OF " + whose;
    if (paused) return line + "  -  PAUSED";
    if (fast) return line + "  -  FAST x" + std::to_string(fast_watch_speed);
    return line;
}

WatchResult watch_replay(const Replay& replay, const std::string& whose) {
    WatchResult result;
    stop_all_sounds();
    kit::flush_keys();
    let_pad_drive_pointer(false);  // the pad's buttons are the watcher's keys
    {
        ReplayPlayback playback(replay, true);
        kit::ImageRef still;  // while paused: the picture paused on
        bool pause_next = false;
        while (playback.status() == ReplayPlayback::Status::playing) {
            if (kit::close_requested()) quit_game();
            if (leave_pressed()) break;
            if (pause_pressed()) {
                if (still) {
                    still.reset();
                } else {
                    pause_next = true;  // after this frame, which is the one kept
                }
            }
            const bool fast = fast_held();
            if (still) {
                kit::clear_screen();
                kit::draw_image(still, 0, 0, 0);
            } else {
                play_shown_frame(playback, fast ? fast_watch_speed : 1);
                // The picture paused on, or the game's last one, which stays a moment.
                if (pause_next || playback.status() == ReplayPlayback::Status::ended) {
                    still = still_of_screen();
                    pause_next = false;
                }
            }
            const bool paused = still && playback.status() == ReplayPlayback::Status::playing;
            draw_watch_line(watch_line(whose, paused, fast && !paused));
            show_frame();
        }
        result.frames = playback.frames_played();
        switch (playback.status()) {
            case ReplayPlayback::Status::playing: result.kind = WatchResult::left; break;
            case ReplayPlayback::Status::diverged:
                result.kind = WatchResult::diverged;
                result.detail = "check " + std::to_string(playback.failed_check()) + ": " + playback.detail();
                break;
            case ReplayPlayback::Status::ended:
                result.kind = WatchResult::ended;
                result.score = playback.end_score();
                result.level = playback.end_level();
                result.hash = playback.end_hash();
                break;
        }
        if (result.kind == WatchResult::ended) {
            for (int i = 0; i < end_hold_frames && !leave_pressed() && !pause_pressed(); ++i) {
                if (kit::close_requested()) quit_game();
                kit::clear_screen();
                kit::draw_image(still, 0, 0, 0);
                draw_watch_line("GAME OVER  -  " + std::to_string(result.score) + " POINTS ON LEVEL " +
                                std::to_string(result.level));
                show_frame();
            }
        }
    }
    stop_all_sounds();
    kit::flush_keys();
    let_pad_drive_pointer(true);
    return result;
}

}  // namespace quorvane
