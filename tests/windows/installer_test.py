#!/usr/bin/env python3
"""quorvane-setup.exe under Wine, in a fresh Wine prefix on an X server of its own: a silent
install puts the programs (each with its icon and version information), the Start-menu shortcuts
and the "Apps" entry in place; the installed game starts, reaches its menu and exits, leaving
its score file in %APPDATA%\\Quorvane; a silent uninstall removes the program, its shortcuts and
its entry, and keeps %APPDATA%\\Quorvane.

Usage: installer_test.py <quorvane-setup.exe> <version> <windres> <work folder>"""
import os
import pathlib
import shutil
import subprocess
import sys

from wine_game import EMPTY_SCORE_FILE, Game, fail, start_own_display, unix_path, windows_folder


UNINSTALL_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quorvane"
PROGRAMS = ["quorvane.exe", "orbel-gallery.exe"]


def run_to_end(*command):
    """Runs a Windows program and waits until it and every process it started have ended (the
    uninstaller runs on from a copy of itself)."""
    status = subprocess.run(["wine", *command], capture_output=True, text=True).returncode
    subprocess.run(["wineserver", "--wait"], check=True)
    return status


def uninstall_entry():
    """The values of the "Apps" entry, or None when there is none."""
    found = subprocess.run(["wine", "reg", "query", UNINSTALL_KEY], capture_output=True, text=True)
    if found.returncode != 0:
        return None
    values = {}
    for line in found.stdout.splitlines():
        parts = line.split(None, 2)
        if len(parts) == 3 and parts[1].startswith("REG_"):
            values[parts[0]] = parts[2]
    return values


def check_resources(exe, version, windres):
    """The program carries an icon and version information with this version."""
    rc = subprocess.run([windres, "-i", str(exe), "-O", "rc"], check=True, capture_output=True, text=True).stdout
    if "RT_GROUP_ICON" not in rc:
        fail(f"{exe.name} has no icon")
    for value in ['"FileDescription", "', f'"ProductVersion", "{version}"', f'"OriginalFilename", "{exe.name}"']:
        if value not in rc:
            fail(f"{exe.name}'s version information lacks {value}")


def main():
    setup, version, windres, work = sys.argv[1], sys.argv[2], sys.argv[3], pathlib.Path(sys.argv[4])
    shutil.rmtree(work, ignore_errors=True)
    work.mkdir(parents=True)
    start_own_display("800x600x24")
    os.environ["WINEPREFIX"] = str(work / "wine")
    subprocess.run(["wineboot", "--init"], check=True, capture_output=True)
    subprocess.run(["wineserver", "--wait"], check=True)

    status = run_to_end(setup, "/S")
    if status != 0:
        fail(f"the silent install ended with {status}")
    installed = windows_folder("LOCALAPPDATA") / "Programs" / "Quorvane"
    for name in [*PROGRAMS, "README.txt", "uninstall.exe"]:
        if not (installed / name).is_file():
            fail(f"{name} is not installed in {installed}")
    for name in PROGRAMS:
        check_resources(installed / name, version, windres)
    start_menu = windows_folder("APPDATA") / "Microsoft" / "Windows" / "Start Menu" / "Programs" / "Quorvane"
    shortcuts = {"Quorvane.lnk": "quorvane.exe", "Orbel gallery.lnk": "orbel-gallery.exe"}
    for shortcut, target in shortcuts.items():
        path = start_menu / shortcut
        link = path.read_bytes() if path.is_file() else b""
        if target.encode("utf-16-le") not in link and target.encode() not in link:
            fail(f"no shortcut {path} to {target}")
    entry = uninstall_entry()
    if entry is None:
        fail("no uninstall entry under Apps")
    install_dir = unix_path(entry.get("InstallLocation", ""))
    expected = {"DisplayName": "Quorvane", "DisplayVersion": version, "Publisher": "The Quorvane developers"}
    if any(entry.get(k) != v for k, v in expected.items()) or install_dir != installed or \
            int(entry.get("EstimatedSize", "0"), 16) < 1000 or "uninstall.exe" not in entry.get("UninstallString", "") \
            or "quorvane.exe" not in entry.get("DisplayIcon", ""):
        fail(f"the uninstall entry is incomplete: {entry}")
    print(f"installed into {installed}, shortcuts in {start_menu}, uninstall entry {entry}")

    with Game(installed / "quorvane.exe", work / "shots") as game:
        game.wait_for_menu()
        game.exit_from_menu()
    data = windows_folder("APPDATA") / "Quorvane"
    if (data / "Quorvane.sco").read_bytes() != EMPTY_SCORE_FILE:
        fail(f"unexpected score file in {data}")
    print("the installed game reached its menu and exited")

    status = run_to_end(installed / "uninstall.exe", "/S")
    if status != 0:
        fail(f"the silent uninstall ended with {status}")
    if installed.exists():
        fail(f"left behind: {sorted(p.name for p in installed.iterdir())}")
    if start_menu.exists():
        fail(f"shortcuts left behind in {start_menu}")
    if uninstall_entry() is not None:
        fail("the uninstall entry is still there")
    if (data / "Quorvane.sco").read_bytes() != EMPTY_SCORE_FILE:
        fail(f"the uninstaller did not keep the scores in {data}")
    print(f"uninstalled; the scores stay in {data}")
    shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
