#!/usr/bin/env python3
"""The launcher on the console host under wineconsole, on a private Xvfb,
driven by xdotool; what the console holds is read back with
console_reader.exe (the cells and attribute bytes the host wrote).

  console_e2e.py BUILD_DIR

wine ignores the console's colour table, so colours are checked twice: the
attribute bytes the host wrote, and the screenshot's colours as the table in
force (wine's own or the VGA's) shows those attributes.
"""
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

BUILD = os.path.abspath(sys.argv[1])
# A wine prefix of its own: the unit tests' wineserver, started without a
# display, would leave wineconsole none for its window.
ENV = dict(os.environ, WINEDEBUG="-all", WINEPREFIX=os.path.join(BUILD, "wine-prefix-console"))

# DOOM II's DEFAULT.CFG as it writes it under DOS, and as a Run with the
# given volumes and no control device leaves it (tests/launch/game_folder.h).
DOOM_KEYS = [("mouse_sensitivity", "5"), ("sfx_volume", "8"), ("music_volume", "8"), ("show_messages", "1"),
             ("key_right", "77"), ("key_left", "75"), ("key_up", "72"), ("key_down", "80"),
             ("key_strafeleft", "51"), ("key_straferight", "52"), ("key_fire", "29"), ("key_use", "57"),
             ("key_strafe", "56"), ("key_speed", "54"), ("use_mouse", "1"), ("mouseb_fire", "0"),
             ("mouseb_strafe", "1"), ("mouseb_forward", "2"), ("use_joystick", "0"), ("joyb_fire", "0"),
             ("joyb_strafe", "1"), ("joyb_use", "3"), ("joyb_speed", "2"), ("screenblocks", "9"),
             ("detaillevel", "0"), ("snd_channels", "3"), ("chatmacro0", '"No"')]
DOOM_CONFIG = "".join(f"{k}\t\t{v}\r\n" for k, v in DOOM_KEYS).encode()

# wine's console colours and the VGA's, by attribute nibble.
WINE_TABLE = [0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0xC0C0C0,
              0x808080, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF]
VGA_TABLE = [0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
             0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF]

failures = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what, flush=True)
    if not condition:
        failures.append(what)
    return condition


def launched_config(sfx, music):
    text = []
    for i, line in enumerate(DOOM_CONFIG.decode().splitlines(keepends=True)):
        replaced = {1: f"sfx_volume {sfx} ", 2: f"music_volume {music} ", 14: "use_mouse 0 ", 18: "use_joystick 0 "}
        if i in replaced:
            # The text covers the line's characters and its CR, never its LF.
            room = len(line) - 1
            new = replaced[i]
            line = new + line[len(new):room] + "\n" if len(new) <= room else line
        text.append(line)
    return "".join(text).encode()


SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def fixture_names():
    """The level names of the menu tests' golden screens (menu_fixture.cpp)."""
    with open(os.path.join(SOURCE, "support", "menu_fixture.cpp"), encoding="utf-8") as f:
        text = f.read()
    table = text[text.index("FIXTURE_NAMES[31] = {"):]
    return re.findall(r'"([^"]*)"', table[:table.index("};")])


def golden_screen(name):
    """A golden screen of the menu tests: 25 rows of glyphs and of attribute bytes."""
    rows, attributes = [], []
    with open(os.path.join(SOURCE, "menu", "golden", name + ".txt"), encoding="utf-8") as f:
        for line in f.read().splitlines():
            _, glyphs, foreground, background = line.split("|")
            rows.append(glyphs)
            attributes.append([int(b, 16) << 4 | int(f, 16) for f, b in zip(foreground, background)])
    return rows, attributes


def data_file():
    names = b"".join(name.encode() + b"\r\n" for name in fixture_names())
    head = b"BrkWAD:" + struct.pack("<h", 9 + len(names)) + names
    palette = bytes(i % 256 for i in range(768))
    picture = bytes(i * 7 % 256 for i in range(16800))
    return head + b"x" * 10 + palette + b"y" * 8 + struct.pack("<H", len(picture)) + picture


def game_folder(root, game):
    os.makedirs(root)
    with open(os.path.join(root, "brk2lnch.dat"), "wb") as f:
        f.write(data_file())
    with open(os.path.join(root, "DEFAULT.CFG"), "wb") as f:
        f.write(DOOM_CONFIG)
    shutil.copy(os.path.join(BUILD, "brk2lnch.exe"), root)
    if game:
        shutil.copy(os.path.join(BUILD, "stand_in_game.exe"), os.path.join(root, "doom2.exe"))
    else:
        with open(os.path.join(root, "doom2.exe"), "wb") as f:
            f.write(b"not a program\r\n")


class Screen:
    def __init__(self, text):
        lines = text.split("\n")
        self.cursor = lines[0]
        self.rows = lines[1:26]
        self.attributes = [[int(line[i:i + 2], 16) for i in range(0, 160, 2)] for line in lines[26:51]]

    def has(self, text):
        return any(text in row for row in self.rows)

    def level(self):
        row = self.rows[16]
        at = row.index("Warp to level:") + len("Warp to level:")
        return int(row[at:at + 3])


def read_screen():
    """The console's cells, read through the console of cmd.exe, which
    started the launcher in it and outlives it. Into a file, not a pipe: a
    wineserver that this starts would hold a pipe open."""
    with tempfile.TemporaryFile() as out:
        done = subprocess.run(["wine", os.path.join(BUILD, "console_reader.exe"), "cmd.exe"], env=ENV,
                              stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.DEVNULL, timeout=60)
        out.seek(0)
        text = out.read().decode("utf-8", "replace")
    if done.returncode != 0:
        return None
    return Screen(text) if text.count("\n") >= 51 else None


def wait_for(predicate, what, seconds=60):
    """Readings until one meets the predicate: each starts a wine process,
    which takes seconds on a loaded machine."""
    deadline = time.time() + seconds
    while time.time() < deadline:
        screen = read_screen()
        if screen is not None and predicate(screen):
            return screen
        time.sleep(0.2)
    check(False, what)
    screen = read_screen()
    if screen is not None:
        print("\n".join(screen.rows))
    raise SystemExit(1)


def settled_level(seconds=15):
    """The chosen level once two readings 0.6 s apart agree: the launcher
    may still be taking the last repeats when the key is let go."""
    deadline = time.time() + seconds
    last = None
    while time.time() < deadline:
        time.sleep(0.6)
        screen = read_screen()
        level = screen.level() if screen is not None else None
        if level is not None and level == last:
            return level
        last = level
    return last


def xdotool(display, *words):
    return subprocess.run(["xdotool", *words], env=dict(ENV, DISPLAY=display), stdin=subprocess.DEVNULL,
                          capture_output=True, text=True, timeout=30).stdout


class Console:
    """wineconsole with cmd.exe running the launcher, then saying its exit
    code and waiting for a key."""

    def __init__(self, display, folder, options="-skip"):
        self.display = display
        command = f"brk2lnch.exe {options} & echo exit code %errorlevel% & pause"
        self.process = subprocess.Popen(["wineconsole", "cmd", "/c", command], cwd=folder,
                                        env=dict(ENV, DISPLAY=display), stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                        start_new_session=True)
        self.window = None

    def find_window(self):
        deadline = time.time() + 30
        while time.time() < deadline and self.window is None:
            found = xdotool(self.display, "search", "--name", "cmd.exe").split()
            self.window = found[0] if found else None
            time.sleep(0.2)
        geometry = dict(line.split("=") for line in
                        xdotool(self.display, "getwindowgeometry", "--shell", self.window).split())
        self.x, self.y = int(geometry["X"]), int(geometry["Y"])
        self.cell_width = int(geometry["WIDTH"]) / 80
        self.cell_height = int(geometry["HEIGHT"]) / 25

    def cell_centre(self, column, row):  # from 0
        return (str(int(self.x + (column + 0.5) * self.cell_width)),
                str(int(self.y + (row + 0.5) * self.cell_height)))

    def click(self, column, row):
        xdotool(self.display, "mousemove", *self.cell_centre(column, row), "click", "1")

    def key(self, name):
        xdotool(self.display, "key", name)

    def end(self):
        if self.process.poll() is None:
            os.killpg(self.process.pid, signal.SIGKILL)
        self.process.wait()


def screenshot_colours(display, console):
    """How many pixels of each colour the console window shows."""
    dump = subprocess.run(["xwd", "-root", "-silent"], env=dict(ENV, DISPLAY=display), capture_output=True,
                          timeout=30).stdout
    header_size, _, _, _, width, height = struct.unpack(">6I", dump[:24])
    colour_entries = struct.unpack(">I", dump[76:80])[0]
    pixels = dump[header_size + colour_entries * 12:]
    # Xvfb's 24-bit dump: 3 bytes a pixel in practice, whatever bytes_per_line says.
    bytes_per_pixel = len(pixels) // (width * height)
    counts = {}
    left, top = int(console.x), int(console.y)
    right, bottom = int(console.x + 80 * console.cell_width), int(console.y + 25 * console.cell_height)
    for y in range(top, bottom):
        row = y * width * bytes_per_pixel
        for x in range(left, right):
            at = row + x * bytes_per_pixel
            b, g, r = pixels[at], pixels[at + 1], pixels[at + 2]
            colour = r << 16 | g << 8 | b
            counts[colour] = counts.get(colour, 0) + 1
    return counts


def check_colours(display, console, screen):
    """The cells the host wrote are the golden first menu's, attribute bytes
    included (the mouse pointer's cell inverted); the screenshot shows those
    attributes through a colour table, wine's own or the VGA's."""
    rows, attributes = golden_screen("first_menu")
    check(screen.rows == rows, "the menu's characters are the Linux golden screen's")
    differing = [(r, c) for r in range(25) for c in range(80) if screen.attributes[r][c] != attributes[r][c]]
    pointer = all(screen.attributes[r][c] == (attributes[r][c] & 0x77) ^ 0x77 for r, c in differing)
    check(len(differing) <= 1 and pointer,
          f"the attribute bytes written are the golden screen's VGA attributes (beside the pointer): {differing[:8]}")
    used, inked = {}, set()
    for glyphs, row in zip(rows, attributes):
        for glyph, attribute in zip(glyphs, row):
            used[attribute] = used.get(attribute, 0) + 1
            if glyph != " ":
                inked.add(attribute & 0x0F)  # a blank shows no foreground
    counts = screenshot_colours(display, console)
    total = sum(counts.values())
    for name, table in (("wine's own", WINE_TABLE), ("the VGA's", VGA_TABLE)):
        colours = {table[a >> 4] for a in used} | {table[f] for f in inked}
        if all(counts.get(colour, 0) > 0 for colour in colours):
            main = table[max(used, key=used.get) >> 4]
            check(counts.get(main, 0) > total // 3,
                  f"the screenshot shows the attributes through {name} colour table (most cells {main:06X})")
            return
    check(False, "the screenshot shows the attributes through neither wine's nor the VGA's colour table: "
          + ", ".join(f"{c:06X}" for c in sorted(counts, key=counts.get, reverse=True)[:8]))


def menu_run(display, root):
    folder = os.path.join(root, "game")
    game_folder(folder, game=True)
    console = Console(display, folder)
    try:
        # The drawing's last pauses, then the menu stands still.
        golden_rows = golden_screen("first_menu")[0]
        screen = wait_for(lambda s: s.rows == golden_rows, "the menu is drawn as the Linux golden screen")
        console.find_window()
        check(True, "the menu is drawn")
        check_colours(display, console, screen)
        # A click on a blank cell inside the frame gives the window the focus.
        console.click(40, 1)
        time.sleep(0.5)
        check(read_screen().level() == 1, "level 1 is chosen at the start")

        xdotool(display, "keydown", "Down")
        held_at = time.time()
        time.sleep(1.0)
        xdotool(display, "keyup", "Down")
        held = time.time() - held_at
        level = settled_level()
        # One level at the press, then one each 150 ms pass while held; a
        # loaded machine runs fewer passes, never more.
        most = 1 + 1 + int(held * 1000 / 150) + 1
        least = 1 + 1 + int(held * 1000 / 300)
        check(least <= level <= most, f"Down held {held * 1000:.0f} ms moves one level per 150 ms: "
              f"level {level}, from {least} to {most}")
        time.sleep(0.6)
        check(read_screen().level() == level, "after the release the level stays")

        minus = screen.rows[4].index("-", 36)
        knob = screen.rows[4].index("\u25a0")
        console.click(minus, 4)
        screen = wait_for(lambda s: "\u25a0" in s.rows[4] and s.rows[4].index("\u25a0") == knob - 1,
                          "a click on Sound Volume's \"-\" moves its knob one cell", 60)
        check(True, "a click on Sound Volume's \"-\" moves its knob one cell")

        skill = screen.rows[12][screen.rows[12].index("Difficulty:") + len("Difficulty:")]
        console.key("r")
        wait_for(lambda s: s.has("Press any key continue..."), "R runs the game and comes back")
        with open(os.path.join(folder, "game-arguments.txt"), "rb") as f:
            words = f.read().decode().split("\n")[:-1]
        check(words == ["-file", "brakmoo2.wad", "-warp", str(level), "-skill", skill],
              f"the game gets the Linux launcher's words: {words}")
        with open(os.path.join(folder, "game-config.txt"), "rb") as f:
            seen = f.read()
        check(seen == launched_config(14, 15), "the game sees DEFAULT.CFG updated (sfx_volume 14)")
        console.key("space")
        wait_for(lambda s: s.has("[Run]"), "a key after the game gives the menu back", 60)

        console.key("Escape")
        wait_for(lambda s: s.has("Quit Brakmoor? [Y/N]"), "Esc asks whether to quit", 60)
        console.key("y")
        screen = wait_for(lambda s: s.has("exit code"), "Y ends the launcher", 60)
        check(screen.has("QKM Brakmoor Launcher") and screen.has("DRX Brakmoor for id Software's DOOM"),
              "the farewell banner is left on the console")
        check(screen.has("exit code 0"), "the launcher ends with 0")
    finally:
        console.end()


def title_run(display, root):
    """The title picture as half blocks, its prompt as text over it."""
    folder = os.path.join(root, "title")
    game_folder(folder, game=True)
    console = Console(display, folder, options="")
    try:
        screen = wait_for(lambda s: s.has("Press A Key..."), "the title's prompt shows as text")
        blocks = sum(row.count("\u2580") for row in screen.rows)
        check(blocks >= 1000, f"the title picture shows as half blocks ({blocks} cells)")
        check(screen.rows[23][11:25] == "Press A Key...",
              f"the prompt stands where the program wrote it, over the picture: {screen.rows[23][8:28]}")
        console.find_window()
        console.click(70, 1)
        console.key("space")
        wait_for(lambda s: s.has("Warp to level:"), "a key after the title gives the menu", 60)
        check(True, "a key after the title gives the menu")
    finally:
        console.end()


def not_a_program_run(display, root):
    folder = os.path.join(root, "bad-game")
    game_folder(folder, game=False)
    console = Console(display, folder)
    try:
        wait_for(lambda s: s.has("Warp to level:") and s.has("Difficulty:"),
                 "the menu is drawn (doom2.exe not a program)")
        time.sleep(1.0)
        console.find_window()
        console.click(40, 1)
        time.sleep(0.5)
        console.key("r")
        screen = wait_for(lambda s: s.has("exit code"), "R with a doom2.exe that is not a program ends", 60)
        check(screen.has("error running doom2.exe!"), "the usual start failure: \"error running doom2.exe!\"")
        check(screen.has("exit code 1"), "and exit 1")
    finally:
        console.end()


def no_console_run(display, root):
    folder = os.path.join(root, "no-console")
    game_folder(folder, game=True)
    with tempfile.TemporaryFile() as err:
        done = subprocess.run(["wine", "brk2lnch.exe"], cwd=folder, env=ENV, stdin=subprocess.DEVNULL,
                              stdout=subprocess.DEVNULL, stderr=err, timeout=60)
        err.seek(0)
        errors = err.read().decode()
    # wine's own notes (a prefix being made, wine32 missing) are not the launcher's.
    lines = [l for l in errors.splitlines() if not l.startswith(("wine:", "it looks like", "wine32"))
             and "wine32" not in l and l.strip()]
    check(done.returncode == 1, f"no console: exit 1 ({done.returncode})")
    check(lines == ["brk2lnch: standard input is not a console"], f"no console: one line: {lines}")


def main():
    root = tempfile.mkdtemp(prefix="brk2lnch-wine-")
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24", "-nolisten",
                             "tcp"], pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    display = ":" + os.read(read_end, 16).decode().strip()
    os.close(read_end)
    # Every wine program gets the display: the first one started makes the
    # wineserver's desktop for all the others.
    ENV["DISPLAY"] = display
    # The prefix made (the first time: seconds) before anything is timed.
    subprocess.run(["wine", "cmd", "/c", "exit"], env=ENV, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=180)
    try:
        menu_run(display, root)
        title_run(display, root)
        not_a_program_run(display, root)
        no_console_run(display, root)
    finally:
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(root, ignore_errors=True)
    print(f"{len(failures)} failed" if failures else "all passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
