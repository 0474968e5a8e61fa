#!/usr/bin/env python3
"""quorvane.exe under Wine on an X server of its own, played as a Windows player does first:
through the loading bar and the intro to the menu; "New Game" and a few seconds of play with the
keys held (the HUD shows); Esc back to the menu; "Options", the display switched to "Window" and
kept with "Ok" (the game then shows in an 800 x 600 window); "High Scores", the kept game of its top
row watched a moment (the replay line shows) and Esc back, and its "Ok"; "Exit" with exit code 0.
The score file and quorvane.cfg are then in %APPDATA%\\Quorvane.

Usage: windows_smoke.py <quorvane.exe> <folder for screenshots> <replay of a game of 5 points on level 1>"""
import shutil
import struct
import sys
import time

from wine_game import Game, View, fail, start_own_display, windows_folder, within, xdotool



def hold_keys(keys, seconds):
    for key in keys:
        xdotool("keydown", key)
    time.sleep(seconds)
    for key in keys:
        xdotool("keyup", key)


def score_record(score, name, level):
    raw = name.encode("latin-1")
    return struct.pack("<i", score) + bytes(b ^ len(raw) for b in raw) + b"\r\n" + struct.pack("<i", level)


# A table whose best game, 5 points on level 1, has its replay kept beside the score file.
KEPT_GAME_TABLE = score_record(5, "ACE", 1) + score_record(0, "-" * 15, 0) * 4


def main():
    exe, shots, replay = sys.argv[1], sys.argv[2], sys.argv[3]
    start_own_display("1024x768x24")  # larger than the game's 800 x 600: full screen and a window differ
    data = windows_folder("APPDATA") / "Quorvane"
    shutil.rmtree(data, ignore_errors=True)
    (data / "replays").mkdir(parents=True)
    shutil.copyfile(replay, data / "replays" / "5-1.qrp")
    (data / "Quorvane.sco").write_bytes(KEPT_GAME_TABLE)

    with Game(exe, shots) as game:
        game.wait_for_menu()

        game.click(400, 332)  # "New Game"
        game.shows("play", lambda s: s.in_play())
        game.point_at(400, 580)  # the pointer on the game, so its window has the keys
        hold_keys(["Up", "space"], 4)
        game.shows("still_playing", lambda s: s.in_play())
        xdotool("key", "Escape")
        game.shows("paused", lambda s: s.shows_menu())

        # "Options"; its combo box "Display" (at 330, 269 in the window centred on the screen)
        # opens a list of "Full screen" and "Window", one 15-pixel row each below the box.
        game.click(400, 392)
        gamepad_mark = (228, 341, 248, 361)
        game.shows("options", lambda s: s.orange_pixels(*gamepad_mark) > 10)
        game.click(450, 277)
        game.click(450, 309)  # "Window"
        if not within(120, lambda: (game.window_geometry() or (0, 0, 0, 0))[2:] == (800, 600)):
            fail(f"the game did not become an 800 x 600 window: {game.window_geometry()}")
        x, y, _, _ = game.window_geometry()
        game.view = View(x, y, 1)
        game.shows("windowed_options", lambda s: s.orange_pixels(*gamepad_mark) > 10)
        game.click(262, 410)  # "Ok"
        game.shows("options_closed", lambda s: s.orange_pixels(*gamepad_mark) == 0 and s.shows_menu())

        game.click(400, 362)  # "High Scores": the window's yellow headers
        game.shows("scores", lambda s: s.yellow_pixels(160, 95, 640, 115) > 50)
        game.click(200, 128)  # the top row's name chooses its game
        game.click(287, 507)  # "Watch": the replay line at the bottom, the window gone
        game.shows("watching", lambda s: s.bright_pixels(450, 568, 790, 594, 200) > 30
                   and s.yellow_pixels(160, 95, 640, 115) == 0)
        xdotool("key", "Escape")
        game.shows("watched", lambda s: s.yellow_pixels(160, 95, 640, 115) > 50)
        game.click(202, 507)  # its "Ok"
        game.shows("scores_closed", lambda s: s.yellow_pixels(160, 95, 640, 115) == 0 and s.shows_menu())

        game.exit_from_menu()
    print(f"played, options and high scores shown, a kept game watched, exit code 0; screenshots in {shots}")

    score_file = data / "Quorvane.sco"
    if not score_file.is_file() or score_file.read_bytes() != KEPT_GAME_TABLE:
        fail(f"no score file or unexpected content in {score_file}")
    settings = data / "quorvane.cfg"
    if not settings.is_file() or b"display=window\r\n" not in settings.read_bytes():
        fail(f"no settings file, or not the window chosen, in {settings}")
    print(f"score file and settings written in {data}")


if __name__ == "__main__":
    main()
