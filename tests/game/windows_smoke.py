#!/usr/bin/env python3
"""quorvane.exe under Wine on an X server of its own (800 x 600, so screen and game pixels
match): through the loading bar and the intro to the menu (kept as a screenshot), "Exit", exit
code 0 and the score file written into the Windows data folder of the Wine prefix.

Usage: windows_smoke.py <quorvane.exe> <folder for screenshots>"""
import os
import pathlib
import shutil
import subprocess
import sys
import time

SCREEN = "800x600x24"


def wine(*args, **kwargs):
    return subprocess.run(["wine", *args], check=True, capture_output=True, text=True, **kwargs).stdout


def data_folder():
    """The unix path of %APPDATA%\\Quorvane in the Wine prefix."""
    app_data = wine("cmd.exe", "/c", "echo %APPDATA%").strip()
    return pathlib.Path(subprocess.run(["winepath", "-u", app_data], check=True, capture_output=True,
                                       text=True).stdout.strip()) / "Quorvane"


class Screenshot:
    def __init__(self, path):
        subprocess.run(["import", "-window", "root", "-depth", "8", f"ppm:{path}"], check=True)
        data = path.read_bytes()
        # A binary PPM: "P6", width, height, 255, then the pixels.
        fields, offset = [], 0
        while len(fields) < 4:
            while data[offset:offset + 1].isspace():
                offset += 1
            end = offset
            while not data[end:end + 1].isspace():
                end += 1
            fields.append(data[offset:end])
            offset = end
        self.width, self.height = int(fields[1]), int(fields[2])
        self.rgb = data[offset + 1:]

    def bright_pixels(self, x0, y0, x1, y1, at_least):
        count = 0
        for y in range(y0, y1):
            row = self.rgb[(y * self.width + x0) * 3:(y * self.width + x1) * 3]
            count += sum(1 for i in range(0, len(row), 3) if (row[i] + row[i + 1] + row[i + 2]) // 3 >= at_least)
        return count

    def shows_menu(self):
        # Stars in the corner the intro leaves black, the logo and the buttons, and no lives icons.
        return (self.bright_pixels(0, 45, 45, 190, 60) > 0 and self.bright_pixels(80, 60, 720, 290, 200) > 500
                and self.bright_pixels(320, 321, 480, 461, 150) > 100
                and self.bright_pixels(600, 7, 760, 37, 120) == 0)


def main():
    if "--inside" not in sys.argv:
        os.execvp("xvfb-run", ["xvfb-run", "-a", "-s", f"-screen 0 {SCREEN}", sys.executable, __file__, "--inside",
                               *sys.argv[1:]])
    exe, shots = sys.argv[2], pathlib.Path(sys.argv[3])
    shots.mkdir(parents=True, exist_ok=True)
    folder = data_folder()
    shutil.rmtree(folder, ignore_errors=True)  # the game makes it

    env = dict(os.environ, QUORVANE_SCORE_SERVER="127.0.0.1:1")  # no score server answers
    log = open(shots / "wine.log", "w")
    game = subprocess.Popen(["wine", exe], env=env, stdout=log, stderr=subprocess.STDOUT)
    try:
        deadline = time.monotonic() + 120
        while True:
            shot = Screenshot(shots / "menu.ppm")
            if shot.shows_menu():
                break
            if game.poll() is not None or time.monotonic() > deadline:
                sys.exit(f"FAIL: no menu (the game {'ended' if game.poll() is not None else 'still runs'}); "
                         f"last screenshot {shots / 'menu.ppm'}, Wine's output {shots / 'wine.log'}")
            time.sleep(1)
        print(f"menu shown: {shots / 'menu.ppm'}")

        # "Exit"; the press and the release each last longer than a frame.
        subprocess.run(["xdotool", "mousemove", "400", "452"], check=True)
        time.sleep(0.5)
        subprocess.run(["xdotool", "mousedown", "1"], check=True)
        time.sleep(0.5)
        subprocess.run(["xdotool", "mouseup", "1"], check=True)
        status = game.wait(timeout=60)
    finally:
        if game.poll() is None:
            game.kill()
            game.wait()
    if status != 0:
        sys.exit(f"FAIL: exit code {status}")

    # Five placeholder records: score 0, fifteen dashes XOR 15, CR LF, level 0.
    record = bytes(4) + b'"' * 15 + b"\r\n" + bytes(4)
    score_file = folder / "Quorvane.sco"
    if not score_file.is_file() or score_file.read_bytes() != record * 5:
        sys.exit(f"FAIL: no score file or unexpected content in {score_file}")
    print(f"exit code 0, score file written: {score_file}")


if __name__ == "__main__":
    main()
