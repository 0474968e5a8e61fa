"""What the Windows tests share: an X server of their own, Wine's folders, screenshots read back
in the game's own 800 x 600 coordinates, and the game driven like a player with the mouse and the
keys. Every wait has a deadline in seconds and decides by what the screen shows or the files hold:
under Wine on a busy machine the game draws a few frames a second."""
import atexit
import os
import pathlib
import subprocess
import sys
import time

GAME_WIDTH, GAME_HEIGHT = 800, 600


def start_own_display(screen):
    """Starts an X server of the test's own (width x height x depth) for the rest of the test. The
    server picks a free display number itself and reports it once it accepts clients, so tests
    started at the same moment never share one. It never resets: by default the server resets when
    its last client leaves and drops any client still connecting then (a screenshot ending just as
    the game connects)."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", screen, "-nolisten", "tcp", "-noreset"],
                              pass_fds=[write_end], stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as reported:
        number = reported.readline().strip()
    if not number:
        fail("Xvfb did not start")
    os.environ["DISPLAY"] = f":{number}"
    atexit.register(server.terminate)


def wine(*args):
    return subprocess.run(["wine", *args], check=True, capture_output=True, text=True).stdout


def unix_path(windows_path):
    return pathlib.Path(subprocess.run(["winepath", "-u", windows_path], check=True, capture_output=True,
                                       text=True).stdout.strip())


def windows_folder(variable):
    """The unix path of a folder Windows names by an environment variable (APPDATA, LOCALAPPDATA)."""
    return unix_path(wine("cmd.exe", "/c", f"echo %{variable}%").strip())


def within(seconds, ready, pause=1.0):
    """True once ready() is, trying again until the deadline."""
    end = time.monotonic() + seconds
    while True:
        if ready():
            return True
        if time.monotonic() > end:
            return False
        time.sleep(pause)


def fail(message):
    sys.exit(f"FAIL: {message}")


def xdotool(*args):
    return subprocess.run(["xdotool", *map(str, args)], check=True, capture_output=True, text=True).stdout


class View:
    """Where the game's 800 x 600 picture is on the display: full screen it is scaled to fit and
    centred between black bars; in a window it is the window's client area."""

    def __init__(self, x, y, scale):
        self.x, self.y, self.scale = x, y, scale

    @staticmethod
    def full_screen(width, height):
        scale = min(width / GAME_WIDTH, height / GAME_HEIGHT)
        return View((width - int(GAME_WIDTH * scale)) // 2, (height - int(GAME_HEIGHT * scale)) // 2, scale)

    def on_display(self, game_x, game_y):
        return self.x + int(game_x * self.scale), self.y + int(game_y * self.scale)


class Screenshot:
    def __init__(self, path, view=None):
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
        self.view = view or View.full_screen(self.width, self.height)

    def pixels_where(self, x0, y0, x1, y1, test):
        """Game pixels of a box whose colour on the display passes the test."""
        count = 0
        for gy in range(y0, y1):
            for gx in range(x0, x1):
                x, y = self.view.on_display(gx, gy)
                if 0 <= x < self.width and 0 <= y < self.height:
                    i = (y * self.width + x) * 3
                    count += test(self.rgb[i], self.rgb[i + 1], self.rgb[i + 2])
        return count

    def bright_pixels(self, x0, y0, x1, y1, at_least):
        return self.pixels_where(x0, y0, x1, y1, lambda r, g, b: (r + g + b) // 3 >= at_least)

    def yellow_pixels(self, x0, y0, x1, y1):
        return self.pixels_where(x0, y0, x1, y1, lambda r, g, b: r > 180 and g > 180 and b < 90)

    def orange_pixels(self, x0, y0, x1, y1):
        """The skin's check marks are orange."""
        return self.pixels_where(x0, y0, x1, y1, lambda r, g, b: r > 180 and 70 < g < 170 and b < 80)

    def in_play(self):
        """The HUD's lives icons at the top right."""
        return self.bright_pixels(600, 7, 760, 37, 120) > 50

    def shows_menu(self):
        # Stars in the corner the intro leaves black, the logo and the buttons, and no lives icons.
        return (self.bright_pixels(0, 45, 45, 190, 60) > 0 and self.bright_pixels(80, 60, 720, 290, 200) > 500
                and self.bright_pixels(320, 321, 480, 461, 150) > 100
                and self.bright_pixels(600, 7, 760, 37, 120) == 0)


class Game:
    """quorvane.exe under Wine, its screenshots kept in a folder."""

    def __init__(self, exe, shots):
        self.shots = pathlib.Path(shots)
        self.shots.mkdir(parents=True, exist_ok=True)
        self.view = None  # full screen until the game shows in a window
        env = dict(os.environ, QUORVANE_SCORE_SERVER="127.0.0.1:1")  # no score server answers
        self.log = open(self.shots / "wine.log", "w")
        self.process = subprocess.Popen(["wine", str(exe)], env=env, stdout=self.log, stderr=subprocess.STDOUT)

    def __enter__(self):
        return self

    def __exit__(self, *_):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.log.close()

    def screenshot(self, name):
        return Screenshot(self.shots / f"{name}.ppm", self.view)

    def shows(self, name, seen, seconds=120):
        """Waits for a screenshot that shows what seen() looks for; fails the test without one."""
        if not within(seconds, lambda: self.process.poll() is None and seen(self.screenshot(name))):
            state = "ended" if self.process.poll() is not None else "still runs"
            fail(f"no {name} within {seconds} s (the game {state}); last screenshot {self.shots / name}.ppm, "
                 f"Wine's output {self.shots / 'wine.log'}")

    def wait_for_menu(self):
        # Through the loading bar and the intro; software drawing under Wine is slow.
        self.shows("menu", Screenshot.shows_menu, seconds=300)

    def point_at(self, game_x, game_y):
        view = self.view or View.full_screen(*self.display_size())
        xdotool("mousemove", *view.on_display(game_x, game_y))
        time.sleep(0.5)

    def click(self, game_x, game_y):
        """A held click: the press and the release each last longer than a frame."""
        self.point_at(game_x, game_y)
        xdotool("mousedown", 1)
        time.sleep(0.5)
        xdotool("mouseup", 1)
        time.sleep(0.5)

    @staticmethod
    def display_size():
        width, height = xdotool("getdisplaygeometry").split()
        return int(width), int(height)

    def window_geometry(self):
        """Position and size of the game's visible window, or None."""
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Quorvane$"], capture_output=True,
                               text=True).stdout.split()
        if not found:
            return None
        fields = dict(line.split("=", 1) for line in xdotool("getwindowgeometry", "--shell", found[-1]).split())
        return int(fields["X"]), int(fields["Y"]), int(fields["WIDTH"]), int(fields["HEIGHT"])

    def exit_from_menu(self):
        """Clicks the menu's "Exit" and expects the game to end with exit code 0."""
        self.click(400, 452)
        try:
            status = self.process.wait(timeout=120)
        except subprocess.TimeoutExpired:
            fail("Exit did not end the game")
        if status != 0:
            fail(f"exit code {status}")


# Five placeholder records: score 0, fifteen dashes XOR 15, CR LF, level 0.
EMPTY_SCORE_FILE = (bytes(4) + b'"' * 15 + b"\r\n" + bytes(4)) * 5
