#!/usr/bin/env python3
"""The program as its users run it: the built hxclient on a virtual X display
of its own (so that flows run side by side), against the local demo server
started the way "./setup.sh run" starts it, driven through its windows with the keyboard (xdotool), found by their
captions. What each flow sent is read from the demo server's request log, and
each step leaves a screenshot of the display in the build folder. A flow
logs on as a user does, from the File menu: the program opens no logon by
itself.

    hx_e2e.py --build BUILD_DIR FLOW

Flows: logon-<login> (each demo login opens every tab of the main window, then
quits through the File menu), logon-expired (the login whose password has
expired changes it at logon, then logs on with the new one), logon-refused
(a wrong password opens no session),
launch-preview-send (the demo's launch action run with preview for two
entities, the preview sent on, the campaign listed), answers-validate (an
answer validated with a comment from the viewer, another invalidated, the
questionnaire sent viewed), viewer-export (XLSX, print preview and PDF from
the viewer), viewer-inputs (the list, the calendar and the check box of an
answer in the viewer, their values exported, its comment replaced),
polling (the inbox's answer brought and opened), english (the
interface switched, and kept at the next start), close-campaigns (a
statement date to come and a past one), rights (gestion made a developer
by the administrator manages the users at its next logon), walk-<login> (every entry of the
main window's menus, main tool bar and tab context menus), report-run (a
spreadsheet report run with preview, a report opened and read back, the
reports sent), models-export-import (two models exported to a file, one
deleted, the file imported back: over the one kept, as new for the other),
reminder (a follow-up from the answers window to the
entity that has not answered), desktop-open (questionnaires handed to the
desktop, through the program's registered entry, open in its viewer),
typed-dates-<fr|en>-<c|fr> (dates typed and text pasted into an answer in the
viewer, in either language, under C.UTF-8 or fr_FR.UTF-8),
typed-numbers-<fr|en>-<c|fr> (decimals typed into an answer in the viewer,
shown and exported, in either language, under C.UTF-8 or fr_FR.UTF-8),
small-screen-<fr|en> (the answers window, the viewer's calendar and print
preview, the closing's and the launch's run forms, each whole on the screen).
"""

import argparse
import datetime
import ctypes
import json
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
SOURCE = HERE.parent.parent
DEMO_SCRIPT = SOURCE / "tools" / "fakeserver" / "demo" / "demo-server.sh"

LOGIN_CAPTION = "Connexion à HXServer"
PASSWORD_CHANGE_CAPTION = "Changez votre mot de passe"
MAIN_CAPTION = "Hexwell HXClient"
PROFILE = "Démo locale / Local demo (127.0.0.1)"
PASSWORDS = {"admin": "Admin#2026", "dev": "Dev#2026", "gestion": "Gestion#2026", "expire": "Expire#2026"}

# How long a window, a request or the answer to a step may take to come
# under the sanitizers on a loaded machine, every core busy with other work;
# how often a wait looks again, and how many looks in a row must find the
# program idle.
WAIT_SECONDS = 120
POLL_SECONDS = 0.05
QUIET_LOOKS = 3
# A viewer window is at least this wide; the progress window of its load,
# which bears the same caption, is narrower.
VIEWER_MIN_WIDTH = 500
# The display of the smallest screen the program is made for: a laptop's.
SCREEN = "1366x768x24"
# The display numbers the runs take theirs from (xvfb-run's own start at 99).
DISPLAY_FIRST, DISPLAY_SPAN = 200, 800


class Failure(Exception):
    pass


def die_with_parent():
    """In a child before it runs: it gets SIGTERM when the flow ends, however
    the flow ends (even killed by the test driver's timeout)."""
    PR_SET_PDEATHSIG = 1
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGTERM)


class Run:
    """One run: a fresh home, the demo server with its request log, the program."""

    def __init__(self, build: Path, name: str):
        self.build = build
        self.name = name
        self.root = build / "e2e" / name
        shutil.rmtree(self.root, ignore_errors=True)
        self.home = self.root / "home"
        self.home.mkdir(parents=True)
        self.shots = build / "e2e-shots"
        self.shots.mkdir(exist_ok=True)
        for old in self.shots.glob(f"{name}-*.png"):
            old.unlink()
        self.request_log = self.root / "requests.log"
        self.runtime = self.root / "runtime"
        self.runtime.mkdir(mode=0o700)
        self.tmp = self.root / "tmp"
        self.tmp.mkdir()
        self.outputs = self.root / "out"
        self.outputs.mkdir()
        self.bin = self.root / "bin"
        self.bin.mkdir()
        self.opened_log = self.root / "opened.log"
        launcher = self.bin / "xdg-open"
        launcher.write_text(f'#!/bin/sh\nprintf "%s\\n" "$*" >> "{self.opened_log}"\n')
        launcher.chmod(0o755)
        self.env = dict(os.environ)
        self.env.update({
            "HOME": str(self.home),
            "XDG_DATA_HOME": str(self.home / ".local" / "share"),
            "XDG_CONFIG_HOME": str(self.home / ".config"),
            "XDG_CACHE_HOME": str(self.home / ".cache"),
            "QT_QPA_PLATFORM": "xcb",
            # Qt's, LibreOffice's and the tools' temporary files in the run.
            "TMPDIR": str(self.tmp),
            "DEMO_SERVER_REQUEST_LOG": str(self.request_log),
            "DEMO_SERVER_LOG": str(self.root / "demo-server.log"),
            # The program's log and temporary files in a folder of the run:
            # each flow reads the log it left.
            "XDG_RUNTIME_DIR": str(self.runtime),
            # The desktop's launcher: a stand-in that notes what the program
            # hands it, so that a flow sees a document opened.
            "PATH": f"{self.bin}:{os.environ.get('PATH', '/usr/bin:/bin')}",
        })
        # The display is the run's own (start_display): none of the caller's.
        for name in ("DISPLAY", "XAUTHORITY", "WAYLAND_DISPLAY"):
            self.env.pop(name, None)
        self.display = None
        self.display_number = None
        self.server = None
        self.program = None
        # Programs the flow started besides the program (the desktop's
        # launcher), ended with the run.
        self.others = []
        self.shot_count = 0

    # -- the virtual display ---------------------------------------------
    def start_display(self):
        """A fresh X server for this run alone: windows, keyboard focus and the
        clipboard the flow reads message boxes through are nobody else's. No
        window manager: none of the flows relies on one. Access is local only,
        without a cookie.

        The run names the display number itself, from a random start: X then
        takes its lock file, so that no other server starts on that number
        while this one lives. A server left to pick a free number itself
        (-displayfd) takes no lock, and one starting on a number whose server
        is shutting down can lose its socket file to that shutdown: programs
        started after that cannot reach the display.

        The server never resets (-noreset): by default X starts a new
        generation each time its last client leaves, and the flow's own
        checks (each xdotool call a client of its own) leave it so again and
        again before the program connects. On a loaded machine such a reset
        takes seconds, and a client that connects meanwhile is refused: the
        program then ends with "could not connect to display" although the
        server lives on."""
        first = random.randrange(DISPLAY_SPAN)
        for step in range(DISPLAY_SPAN):
            number = DISPLAY_FIRST + (first + step) % DISPLAY_SPAN
            if self.try_display(number):
                self.env["DISPLAY"] = f":{number}"
                print(f"X display {self.env['DISPLAY']}")
                return
        raise Failure(f"no display number free from {DISPLAY_FIRST} to {DISPLAY_FIRST + DISPLAY_SPAN - 1}")

    def try_display(self, number):
        """Starts X on `number`; False when another server holds it."""
        log = self.root / "xvfb.log"
        try:
            self.display = subprocess.Popen(
                ["Xvfb", f":{number}", "-screen", "0", self.screen_size(), "-nolisten", "tcp", "-noreset"],
                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                stderr=open(log, "w"), preexec_fn=die_with_parent)
            self.display_number = number
        except OSError as e:
            raise Failure(f"Xvfb did not start: {e}")
        env = {"DISPLAY": f":{number}", "PATH": self.env["PATH"]}
        deadline = time.monotonic() + WAIT_SECONDS
        while time.monotonic() < deadline:
            if self.display.poll() is not None:
                self.display = None
                # Held by a server with its lock, or by one without (its
                # sockets in the way).
                said = log.read_text(errors="replace")
                if "already active" in said or "already running" in said:
                    return False
                raise Failure(f"Xvfb ended at start on :{number}; see {log}")
            # A client that gets through may reach another run's server on
            # this number while ours is still finding the lock taken: the
            # display is ours only once the lock names our server.
            if self.lock_holder(number) == self.display.pid and subprocess.run(
                    ["xdotool", "getdisplaygeometry"], env=env, capture_output=True).returncode == 0:
                return True
            time.sleep(0.1)
        raise Failure(f"Xvfb did not take connections on :{number}; see {log}")

    @staticmethod
    def lock_holder(number):
        """The process id X wrote in the display's lock file, or None."""
        try:
            return int(Path(f"/tmp/.X{number}-lock").read_text().strip())
        except (OSError, ValueError):
            return None

    def screen_size(self):
        """Every flow runs on a laptop's screen, where windows must fit."""
        return SCREEN

    def display_state(self):
        """Whether the run's X server still lives and takes clients, for the
        report of a failed flow."""
        if not self.display:
            return "no X server of the run's is running"
        rc = self.display.poll()
        where = f"X server :{self.display_number} (pid {self.display.pid})"
        if rc is not None:
            return f"{where} has ended with {self.exit_text(rc)}; see {self.root / 'xvfb.log'}"
        socket = Path(f"/tmp/.X11-unix/X{self.display_number}")
        r = subprocess.run(["xdotool", "getdisplaygeometry"], env={"DISPLAY": self.env["DISPLAY"]},
                           capture_output=True, text=True)
        return (f"{where} is still running; its socket file {'is there' if socket.exists() else 'is gone'}; "
                f"a client {'connects' if r.returncode == 0 else 'is refused: ' + r.stderr.strip()}")

    @staticmethod
    def exit_text(rc):
        return f"signal {-rc}" if rc < 0 else f"exit status {rc}"

    def stop_display(self):
        """Ends the run's X server and writes how it ended beside its log
        (xvfb.exit), whatever ended the flow."""
        if self.display:
            ended_before = self.display.poll()
            if ended_before is None:
                self.display.terminate()
                try:
                    self.display.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    self.display.kill()
                    self.display.wait()
            how = (f"ended by itself before the flow's end, with {self.exit_text(ended_before)}"
                   if ended_before is not None else
                   f"running at the flow's end; stopped, {self.exit_text(self.display.returncode)}")
            (self.root / "xvfb.exit").write_text(f":{self.display_number} pid {self.display.pid}: {how}\n")
            self.display = None

    # -- the demo server -------------------------------------------------
    def start_server(self):
        # Port 0: a free one, so that runs side by side do not meet.
        self.server = subprocess.Popen(["bash", str(DEMO_SCRIPT), "serve", str(self.build), "0"],
                                       stdin=subprocess.PIPE, stdout=subprocess.PIPE, env=self.env, text=True)
        line = self.server.stdout.readline().split(" ", 2)
        if len(line) < 3 or line[0] != "READY":
            raise Failure(f"the demo server did not start: {line!r}")
        self.port = int(line[1])
        print(f"demo server on 127.0.0.1:{self.port}, profile {line[2].strip()}")

    def stop_server(self):
        if self.server:
            self.server.stdin.close()
            self.server.wait(timeout=WAIT_SECONDS)
            self.server = None

    def requests(self):
        """The requests served so far, each as its list of fields."""
        if not self.request_log.exists():
            return []
        return [line.split("\t") for line in self.request_log.read_text(encoding="utf-8").splitlines()]

    def codes(self):
        return [r[0] for r in self.requests()]

    def wait_request(self, code, after=0, why=""):
        """Waits until request `code` comes after the first `after` requests; returns its index."""
        deadline = time.monotonic() + WAIT_SECONDS
        while time.monotonic() < deadline:
            codes = self.codes()
            for i in range(after, len(codes)):
                if codes[i] == str(code):
                    return i
            time.sleep(0.1)
        self.shot("timeout")
        raise Failure(f"no request {code} came ({why}); requests: {self.codes()}")

    # -- the program -----------------------------------------------------
    def start_program(self):
        exe = self.build / "src" / "program" / "hxclient"
        self.program_log = open(self.root / "hxclient.log", "a")
        self.program = subprocess.Popen([str(exe)], env=self.env, stdout=self.program_log,
                                        stderr=subprocess.STDOUT)

    def wait_program_end(self):
        try:
            rc = self.program.wait(timeout=WAIT_SECONDS)
        except subprocess.TimeoutExpired:
            self.shot("still-running")
            raise Failure("the program did not end")
        self.program = None
        self.program_log.close()
        if rc != 0:
            raise Failure(f"the program ended with {rc}; see {self.root / 'hxclient.log'}")

    def kill_program(self):
        if self.program and self.program.poll() is None:
            self.program.send_signal(signal.SIGTERM)
            try:
                self.program.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.program.kill()
                self.program.wait()

    # -- the display -----------------------------------------------------
    def xdotool(self, *args, check=True):
        r = subprocess.run(["xdotool", *args], capture_output=True, text=True, env=self.env)
        if check and r.returncode != 0:
            raise Failure(f"xdotool {' '.join(args)}: {r.stderr.strip()}")
        return r.stdout

    def find_window(self, caption_regex):
        """The visible windows whose caption matches, newest last."""
        r = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", caption_regex],
                           capture_output=True, text=True, env=self.env)
        return r.stdout.split()

    def wide_enough(self, windows, min_width):
        """Those of `windows` at least `min_width` pixels wide: a viewer's
        load that takes a while shows a small progress window under the
        viewer's own caption, which goes when the load ends."""
        return [w for w in windows if not min_width or self.window_geometry(w)[2] >= min_width]

    def wait_window(self, caption_regex, why="", min_width=0):
        deadline = time.monotonic() + WAIT_SECONDS
        while time.monotonic() < deadline:
            windows = self.wide_enough(self.find_window(caption_regex), min_width)
            if windows:
                # There is no window manager on the virtual display: the
                # window gets the keyboard from the test.
                self.xdotool("windowfocus", "--sync", windows[-1], check=False)
                self.quiet(f"the window '{caption_regex}' drawn")
                return windows[-1]
            if self.program and self.program.poll() is not None:
                raise Failure(f"the program ended while waiting for '{caption_regex}'")
            time.sleep(0.1)
        self.shot("timeout")
        raise Failure(f"no window '{caption_regex}' came ({why})")

    def program_windows(self):
        """The program's visible windows, whatever their captions."""
        r = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(self.program.pid)],
                           capture_output=True, text=True, env=self.env)
        return set(r.stdout.split())

    def wait_new_window(self, known, why="", min_width=0):
        """Waits for a window of the program not among `known` (at least
        `min_width` wide) and gives it the keyboard."""
        deadline = time.monotonic() + WAIT_SECONDS
        while time.monotonic() < deadline:
            new = set(self.wide_enough(self.program_windows() - known, min_width))
            if new:
                window = max(new, key=int)
                self.xdotool("windowfocus", "--sync", window, check=False)
                self.quiet(f"the new window drawn ({why})")
                return window
            time.sleep(0.1)
        self.shot("timeout")
        raise Failure(f"no new window came ({why})")

    def wait_no_window_of(self, window):
        deadline = time.monotonic() + WAIT_SECONDS
        while time.monotonic() < deadline:
            if window not in self.program_windows():
                self.quiet(f"the window {window} closed")
                return
            time.sleep(POLL_SECONDS)
        self.shot("timeout")
        raise Failure(f"the window {window} stayed")

    def key(self, *keys):
        if not keys:
            return
        self.xdotool("key", "--delay", "60", *keys)
        self.quiet(f"the keys {' '.join(keys)}")

    def type(self, text):
        if text.isascii():
            self.xdotool("type", "--delay", "30", text)
            self.quiet(f"{text!r} typed")
            return
        # xdotool types a letter the keyboard map lacks by binding a spare key
        # for one stroke, which races with the program reading the map again
        # (a letter was lost now and then): such texts go through the
        # clipboard instead, as a user pasting them would.
        self.put_on_clipboard(text)
        self.key("ctrl+v")

    # -- the clipboard ---------------------------------------------------
    def clipboard_pids(self):
        """The xclip processes that keep this run's clipboard (they leave
        for the background to own it): a paste is only done once they have
        handed it over, so the steps wait for them as for the program."""
        display = f"DISPLAY={self.env.get('DISPLAY', '')}".encode()
        pids = []
        for entry in Path("/proc").iterdir():
            if not entry.name.isdigit():
                continue
            try:
                if (entry / "comm").read_text().strip() == "xclip" and \
                        display in (entry / "environ").read_bytes().split(b"\0"):
                    pids.append(int(entry.name))
            except OSError:
                continue
        return pids

    def put_on_clipboard(self, text):
        """`text` on the clipboard as another program puts it there (xclip keeps it)."""
        subprocess.run(["xclip", "-selection", "clipboard", "-i"], input=text.encode(), env=self.env, check=True,
                       timeout=10, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def clipboard_text(self):
        r = subprocess.run(["xclip", "-selection", "clipboard", "-o"], capture_output=True, text=True,
                           env=self.env, check=False, timeout=10)
        return r.stdout if r.returncode == 0 else ""

    def copied_box_text(self, window):
        """The text of a message box (Qt copies it on Ctrl+C); empty for other windows."""
        self.put_on_clipboard("")
        self.xdotool("windowfocus", "--sync", window, check=False)
        self.key("ctrl+c")
        return self.clipboard_text().strip()

    def shot(self, step):
        self.shot_count += 1
        path = self.shots / f"{self.name}-{self.shot_count:02d}-{step}.png"
        subprocess.run(["import", "-window", "root", str(path)], env=self.env, check=False)
        print(f"screenshot {path}")

    def click(self, window, x, y, button="1"):
        """A click at (x, y) from the window's top left corner."""
        self.xdotool("mousemove", "--window", window, str(x), str(y), "click", button)
        self.quiet(f"a click at {x},{y}")

    def window_name(self, window):
        return self.xdotool("getwindowname", window, check=False).strip()

    def window_geometry(self, window):
        """(x, y, width, height) of the window on the display."""
        fields = {}
        for line in self.xdotool("getwindowgeometry", "--shell", window, check=False).splitlines():
            name, _, value = line.partition("=")
            fields[name] = int(value) if value.isdigit() else value
        return fields.get("X", 0), fields.get("Y", 0), fields.get("WIDTH", 0), fields.get("HEIGHT", 0)

    # -- waiting for the program's answer -----------------------------------
    def watched_pids(self):
        """The processes whose work a step waits for: the program (and the
        viewers the desktop started), its X server, which draws for it, and
        the demo server, which answers it."""
        pids = [p.pid for p in (self.program, self.display) if p and p.poll() is None]
        pids += [pid for pid in self.others if Path(f"/proc/{pid}").exists()]
        pids += self.clipboard_pids()
        if self.server and self.server.poll() is None:
            pids.append(self.server.pid)
            try:
                pids += [int(c) for c in Path(f"/proc/{self.server.pid}/task/{self.server.pid}/children")
                         .read_text().split()]
            except OSError:
                pass
        return pids

    @staticmethod
    def cpu_state(pids):
        """(CPU ticks used so far, whether a thread runs or waits for a disk)
        of the threads of `pids`."""
        ticks, running = 0, False
        for pid in pids:
            for task in Path(f"/proc/{pid}/task").glob("*"):
                try:
                    stat = (task / "stat").read_text()
                except OSError:
                    continue
                fields = stat[stat.rindex(")") + 2:].split()
                running |= fields[0] in ("R", "D")
                ticks += int(fields[11]) + int(fields[12])
        return ticks, running

    def quiet(self, why=""):
        """Waits until the program has answered what the flow did: it, its X
        server and the demo server all asleep, no thread of theirs running
        nor having used the processor over the last three looks. Each step
        wakes the next one before it sleeps (a key wakes the X server, which
        wakes the program, whose request wakes the server...), so a chain of
        work always shows one of them busy until it has all been done; what
        waits on a timer instead is waited for by what it shows."""
        deadline = time.monotonic() + WAIT_SECONDS
        calm, last = 0, None
        while time.monotonic() < deadline:
            state = self.cpu_state(self.watched_pids())
            calm = calm + 1 if not state[1] and state[0] == last else 0
            if calm >= QUIET_LOOKS:
                return
            last = state[0]
            time.sleep(POLL_SECONDS)
        self.shot("busy")
        raise Failure(f"the program was still busy after {WAIT_SECONDS} s ({why})")

    def picture(self, window="root", region=None):
        """What the display (or `window`, or the `region` (x, y, width,
        height) of it from its top left corner) shows, to tell when it has
        changed; empty when the window is gone."""
        crop = ["-crop", "{2}x{3}+{0}+{1}".format(*region), "+repage"] if region else []
        return subprocess.run(["import", "-window", window, *crop, "rgb:-"], env=self.env, capture_output=True,
                              check=False, timeout=WAIT_SECONDS).stdout

    def changes(self, act, why, window, region, before=None):
        """Does `act` and waits until the `region` of `window` that the step
        must change (where no hover or focus frame is drawn) differs from
        `before` (its picture before `act` when not given), then until the
        program is done drawing; fails with `why` when nothing changed there,
        and at once when the window closed."""
        if before is None:
            before = self.picture(window, region)
        if not before:
            raise Failure(f"no picture of the window before the step: {why}")
        act()
        deadline = time.monotonic() + WAIT_SECONDS
        while True:
            now = self.picture(window, region)
            if not now:
                self.shot("closed")
                raise Failure(f"the window closed: {why}")
            if now != before:
                break
            if time.monotonic() > deadline:
                self.shot("unchanged")
                raise Failure(f"nothing changed on the screen after {WAIT_SECONDS} s: {why}")
            time.sleep(POLL_SECONDS)
        self.quiet(why)

    def close_windows_since(self, known, why=""):
        """Escape on each window of the program not among `known`, newest first,
        until none is left; returns their captions."""
        captions = []
        deadline = time.monotonic() + WAIT_SECONDS
        while time.monotonic() < deadline:
            new = self.program_windows() - known
            if not new:
                return captions
            window = max(new, key=int)
            name = self.window_name(window)
            if name not in captions:
                captions.append(name)
            self.xdotool("windowfocus", "--sync", window, check=False)
            self.key("Escape")
        self.shot("stayed")
        raise Failure(f"windows stayed open ({why}): {[self.window_name(w) for w in self.program_windows() - known]}")

    def opened(self):
        """The documents the program handed to the desktop's launcher."""
        if not self.opened_log.exists():
            return []
        return self.opened_log.read_text(encoding="utf-8").splitlines()

    def wait_file(self, path, why=""):
        deadline = time.monotonic() + WAIT_SECONDS
        while time.monotonic() < deadline:
            # Whole once the program is done with it.
            if path.exists() and path.stat().st_size > 0:
                self.quiet(f"the file {path} written ({why})")
                return
            time.sleep(0.1)
        self.shot("timeout")
        raise Failure(f"no file {path} ({why})")

    # -- the program's log ---------------------------------------------
    def program_log_lines(self):
        """The lines of the program's log (its temporary folder is the run's)."""
        lines = []
        for log in self.runtime.glob("Ombrel/*.log"):
            lines += log.read_text(encoding="utf-8-sig", errors="replace").splitlines()
        return lines

    def log_errors(self):
        return [line for line in self.program_log_lines() if "\t[ERR]\t" in line]

    def assert_no_log_error(self, why=""):
        errors = self.log_errors()
        if errors:
            raise Failure(f"the program logged errors ({why}): {errors}")

    def print_program_tail(self, lines=40):
        """The program's last output, so that a failed run's report shows why it ended."""
        log = self.root / "hxclient.log"
        if log.exists():
            tail = log.read_text(encoding="utf-8", errors="replace").splitlines()[-lines:]
            print(f"the last lines of {log}:")
            for line in tail:
                print(f"| {line}")
        own = self.program_log_lines()[-15:]
        if own:
            print("the last lines of the program's own log:")
            for line in own:
                print(f"| {line}")

    def close(self):
        try:
            self.kill_program()
            for pid in self.others:
                try:
                    os.kill(pid, signal.SIGTERM)
                except ProcessLookupError:
                    pass
            self.stop_server()
        finally:
            self.stop_display()


# -- steps ---------------------------------------------------------------
def open_logon_from_file_menu(run):
    """Opens the logon dialog as a user does: the program opens none by
    itself, so the File menu's first entry ("Connexion à HXServer...") does."""
    run.wait_window(f"^{MAIN_CAPTION}$", "the main window, not connected")
    if run.find_window(LOGIN_CAPTION):
        raise Failure("the program opened the logon dialog by itself")
    run.shot("not-connected-at-start")
    # A menu opened from the bar shows its first entry on.
    run.key("alt+f")
    run.shot("file-menu-connect")
    run.key("Return")
    run.wait_window(LOGIN_CAPTION, "the logon dialog opened from the File menu")


def log_on(run, login, password):
    """Opens the logon dialog from the File menu, fills it and confirms it;
    returns the program's windows before the confirmation."""
    open_logon_from_file_menu(run)
    run.shot("logon-dialog")
    # The dialog opens on the password when it remembers a login: back to
    # the login field, which the keyboard fills whatever it held.
    run.key("shift+Tab", "ctrl+a", "BackSpace")
    run.type(login)
    run.key("Tab", "ctrl+a", "BackSpace")
    run.type(password)
    run.shot("logon-filled")
    known = run.program_windows()
    run.key("Return")
    return known


def quit_through_file_menu(run):
    # The keyboard back on the main window: a window that closed before
    # leaves it nowhere, with no window manager to hand it on.
    run.wait_window(f"^{MAIN_CAPTION}", "the main window")
    run.key("alt+f")
    run.shot("file-menu")
    # "Quitter" is the menu's last entry.
    run.key("Up", "Return")


# The lists each tab loads, in the order of the tabs: models, actions,
# campaigns, history, messages.
TAB_LISTS = ["1028", "1024", "1039", "1029", "1092"]
LOGON, LOGOUT, PASSWORD_CHANGE = "100", "1", "1101"


def session_token(run, login, after=0):
    """The token of the session `login` opened with the first request after `after`."""
    requests = run.requests()[after:]
    if not requests or requests[0][0] != LOGON or requests[0][2:3] != [login]:
        raise Failure(f"the request is not the logon of {login}: {requests[:1]}")
    if len(requests) < 2 or len(requests[1]) < 2:
        raise Failure(f"no request followed the logon: {requests}")
    return requests[1][1]


def connect(run, login, password, after=0, first_list=TAB_LISTS[0]):
    """Logs on from the File menu; the main window shows connected with the list of its
    first tab (the models, unless the last run left another). Returns the session's token."""
    log_on(run, login, password)
    run.wait_window(rf"{MAIN_CAPTION} - \[.*:{login}\]$", "the main window connected")
    run.wait_request(first_list, after, "the first tab's list")
    run.shot("connected")
    return session_token(run, login, after)


def assert_logout_last(run, token, before_quit):
    requests = run.requests()
    if len(requests) <= before_quit or requests[-1] != [LOGOUT, token]:
        raise Failure(f"quitting did not end with the logout of the session: {requests[before_quit:]}")


def quit_and_check_logout(run, token, stop_server=True):
    """Quits through the File menu; the session's logout must be the last request."""
    before_quit = len(run.requests())
    quit_through_file_menu(run)
    run.wait_program_end()
    if stop_server:
        run.stop_server()
    print("requests:", run.codes())
    assert_logout_last(run, token, before_quit)


def flow_logon(run, login):
    run.start_server()
    run.start_program()
    token = connect(run, login, PASSWORDS[login])
    # Each tab of the main window, the keyboard moving from one to the next:
    # each loads its list with the session's token when it first shows.
    for tab, code in enumerate(TAB_LISTS[1:], start=1):
        after = len(run.requests())
        run.key("ctrl+Tab")
        i = run.wait_request(code, after, f"the list of tab {tab}")
        if run.requests()[i][1] != token:
            raise Failure(f"tab {tab} loaded its list outside the session: {run.requests()[i]}")
        run.quiet(f"the list of tab {tab} shown")
        run.shot(f"tab{tab}")
    quit_and_check_logout(run, token)


def flow_logon_expired(run):
    new_password = "Nouveau#2027"
    run.start_server()
    run.start_program()
    log_on(run, "expire", PASSWORDS["expire"])
    run.wait_window(PASSWORD_CHANGE_CAPTION, "the password change the expired password asks for")
    run.shot("password-change")
    # The current password, then the new one twice; OK is the default button.
    run.type(PASSWORDS["expire"])
    run.key("Tab")
    run.type(new_password)
    run.key("Tab")
    run.type(new_password)
    run.shot("password-change-filled")
    known = run.program_windows()
    after = len(run.requests())
    run.key("Return")
    run.wait_request(PASSWORD_CHANGE, after, "the change of the expired password")
    # The program says the password changed, in a box of its own.
    run.wait_new_window(known, "the box that says the password changed")
    run.shot("password-changed")
    run.key("Return")
    run.wait_window(rf"{MAIN_CAPTION} - \[.*:expire\]$", "the main window connected after the change")
    run.shot("connected")
    token = session_token(run, "expire")
    quit_and_check_logout(run, token, stop_server=False)
    requests = run.requests()
    change = [r for r in requests if r[0] == PASSWORD_CHANGE]
    if len(change) != 1 or change[0][1] != token:
        raise Failure(f"the password was not changed once in the session: {requests}")
    # The server took the new password: the next run logs on with it and
    # nothing asks for a change.
    after = len(requests)
    run.start_program()
    token = connect(run, "expire", new_password, after)
    quit_and_check_logout(run, token)
    codes = run.codes()[after:]
    if PASSWORD_CHANGE in codes:
        raise Failure(f"the new password was asked to change again: {codes}")


def flow_logon_refused(run):
    """A wrong password: the program says so and opens no session."""
    run.start_server()
    run.start_program()
    known = log_on(run, "gestion", "Faux#2026")
    run.wait_request(LOGON, why="the logon")
    # The refusal comes in a box of its own over the logon dialog.
    run.wait_new_window(known, "the refusal")
    run.shot("refused")
    run.key("Return")
    run.wait_window(LOGIN_CAPTION, "the logon dialog again")
    run.key("Escape")
    run.wait_window(f"^{MAIN_CAPTION}$", "the main window, not connected")
    run.shot("not-connected")
    quit_through_file_menu(run)
    run.wait_program_end()
    run.stop_server()
    codes = run.codes()
    print("requests:", codes)
    if codes != [LOGON]:
        raise Failure(f"a refused logon sent more than the logon: {codes}")


LAUNCH_CAPTION = "Sélectionnez les valeurs de diffusion"
# Where the launch dialog's entity check boxes are, from its top left corner
# (it opens at a fixed size), the first entities in order.
ENTITY_BOXES = [(22, 206), (22, 236)]
# The preview's "Envoyer" button, from the preview window's top left corner.
SEND_BUTTON = (47, 25)
# The launch run: sent, then polled until the server prepared it, its
# preview listed, then sent on.
ACTION_PARAMS, LAUNCH, POLL, PREVIEW_LIST, SEND = "1034", "1026", "1053", "1058", "1056"


def flow_launch(run):
    """The demo's launch action run with preview to two entities, then sent."""
    run.start_server()
    run.start_program()
    token = connect(run, "admin", PASSWORDS["admin"])
    preview, listed, run_id = run_launch_with_preview(run)
    known = run.program_windows()
    run.xdotool("mousemove", "--window", preview, str(SEND_BUTTON[0]), str(SEND_BUTTON[1]), "click", "1")
    sent = run.wait_request(SEND, listed, "the send of the previewed run")
    if run.requests()[sent][1:3] != [token, run_id]:
        raise Failure(f"the send is not of the previewed run {run_id}: {run.requests()[sent]}")
    run.wait_no_window_of(preview)
    run.shot("sent")
    # The campaign the run made shows in the campaigns tab.
    after = len(run.requests())
    run.key("ctrl+Tab")
    run.wait_request(TAB_LISTS[2], after, "the campaigns list after the send")
    run.quiet("the campaigns list shown")
    run.shot("campaigns")
    quit_and_check_logout(run, token)


def run_launch_with_preview(run):
    """From the models tab of a connected main window: the demo's launch
    action run with preview to two entities, until its preview shows.
    Returns the preview window, the index of its list's request and the run's id."""
    run.key("ctrl+Tab")
    run.wait_request(TAB_LISTS[1], why="the actions list")
    run.quiet("the actions list shown")
    # Into the list, on its first action ("Lancement budget"), run with F9.
    run.key("Tab", "Down")
    run.shot("action-selected")
    run.key("F9")
    dialog = run.wait_window(LAUNCH_CAPTION, "the launch dialog")
    for x, y in ENTITY_BOXES:
        # The middle of the box, where its check mark shows (a hover only lights its edge).
        run.changes(lambda: run.click(dialog, x, y), f"the entity's box at {x},{y} checked", dialog,
                    (x - 3, y - 3, 6, 6))
    run.shot("launch-dialog")
    known = run.program_windows()
    # "Prévisualiser" is checked by default; Return runs ("Exécuter").
    run.key("Return")
    launch = run.wait_request(LAUNCH, why="the launch")
    request = run.requests()[launch]
    xml = request[-1]
    for part in ("<Preview>1</Preview>", "E01", "E02"):
        if part not in xml:
            raise Failure(f"the launch did not carry {part}: {request}")
    if "E03" in xml:
        raise Failure(f"the launch carried the entity left unchecked: {request}")
    run.wait_request(POLL, launch, "the wait for the run")
    listed = run.wait_request(PREVIEW_LIST, launch, "the preview's list")
    run_id = run.requests()[listed][2]
    preview = run.wait_new_window(known, "the preview window")
    run.shot("preview")
    return preview, listed, run_id


# -- questionnaires handed to the desktop ---------------------------------
DESKTOP_SCRIPT = SOURCE / "tools" / "desktop" / "desktop-entry.sh"


def use_the_desktop(run):
    """The program's entry and the questionnaire type registered the way
    "./setup.sh run" registers them, in the run's own home; the real desktop
    launcher instead of the stand-in, with no desktop environment named:
    xdg-open's generic way, as under the Xvfb that "./setup.sh run" starts."""
    program = run.build / "src" / "program" / "hxclient"
    r = subprocess.run(["bash", str(DESKTOP_SCRIPT), "register", str(program)], env=run.env,
                       capture_output=True, text=True, timeout=60)
    if r.returncode != 0:
        raise Failure(f"the desktop entry was not registered: {r.stderr.strip()}")
    run.env["PATH"] = os.pathsep.join(p for p in run.env["PATH"].split(os.pathsep) if p != str(run.bin))
    for name in ("XDG_CURRENT_DESKTOP", "XDG_SESSION_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
                 "GNOME_DESKTOP_SESSION_ID", "MATE_DESKTOP_SESSION_ID", "LXQT_SESSION_CONFIG", "BROWSER"):
        run.env.pop(name, None)
    if not shutil.which("xdg-open", path=run.env["PATH"]):
        raise Failure("xdg-open (xdg-utils) is not installed")


def wait_desktop_viewer(run, caption_regex, why):
    """The viewer window that the desktop's "open" of a questionnaire
    brought: a window of another process of this build's program, which the
    run ends with it. Returns the window."""
    window = run.wait_window(caption_regex, why, min_width=VIEWER_MIN_WIDTH)
    pid = int(run.xdotool("getwindowpid", window).strip())
    if run.program and pid == run.program.pid:
        raise Failure(f"the questionnaire opened in the program itself, not through the desktop ({why})")
    run.others.append(pid)
    exe = Path(os.readlink(f"/proc/{pid}/exe"))
    if exe != run.build / "src" / "program" / "hxclient":
        raise Failure(f"the questionnaire opened in {exe}, not in the program's viewer ({why})")
    run.quiet(f"the viewer drawn ({why})")
    return window


def close_desktop_viewer(run, viewer):
    run.xdotool("windowfocus", "--sync", viewer, check=False)
    # A questionnaire's viewer without an answer: no validation menus.
    run.click(viewer, *VIEWER_BUTTONS["document-close"])
    deadline = time.monotonic() + WAIT_SECONDS
    while viewer in run.find_window(VIEWER_CAPTION) and time.monotonic() < deadline:
        time.sleep(0.1)
    if viewer in run.find_window(VIEWER_CAPTION):
        run.shot("viewer-stayed")
        raise Failure("the viewer stayed open")


def flow_desktop_open(run):
    """Questionnaires handed to the desktop reach the program's viewer: a
    ".qstx" file opened with xdg-open (with a name that needs quoting), then
    the launch preview's "Visualiser le questionnaire" with the setting
    "UseInternalQstViewer" at its default."""
    use_the_desktop(run)
    source = run.build / "tools" / "fakeserver" / "demo" / "questionnaires" / "models" / "budget-2027.qstx"
    document = run.outputs / "Budget 2027 (copie) $HOME.qstx"
    shutil.copyfile(source, document)
    opener_log = open(run.root / "xdg-open.log", "w")
    opener = subprocess.Popen(["xdg-open", str(document)], env=run.env, stdout=opener_log, stderr=subprocess.STDOUT,
                              preexec_fn=die_with_parent)
    run.others.append(opener.pid)
    viewer = wait_desktop_viewer(run, r"^Budget 2027 \(copie\) \$HOME\.qstx$", "the file opened with xdg-open")
    run.shot("desktop-viewer")
    close_desktop_viewer(run, viewer)
    # xdg-open waits for the program it started and answers with its exit status.
    try:
        rc = opener.wait(timeout=WAIT_SECONDS)
    except subprocess.TimeoutExpired:
        raise Failure("the viewer's process did not end with its window")
    if rc != 0:
        raise Failure(f"xdg-open or the viewer's process failed ({rc}); see {run.root / 'xdg-open.log'}")

    # The launch preview hands its questionnaire to the desktop.
    run.start_server()
    run.start_program()
    token = connect(run, "admin", PASSWORDS["admin"])
    preview, listed, run_id = run_launch_with_preview(run)
    run.key("Down", "Up")
    run.click(preview, *VIEW_FILE_BUTTON)
    blob = run.wait_request(PREVIEW_BLOB, listed, "the first questionnaire's document")
    if run.requests()[blob][1:3] != [token, run_id]:
        raise Failure(f"the document asked is not the run's: {run.requests()[blob]}")
    # Captioned with the questionnaire's own name, never a temporary one.
    viewer = wait_desktop_viewer(run, r"^[^~].*\.qstx$", "the preview's questionnaire")
    if run.window_name(viewer).startswith("~"):
        raise Failure(f"the preview's questionnaire shows a temporary name: {run.window_name(viewer)!r}")
    run.shot("preview-viewer")
    close_desktop_viewer(run, viewer)
    # The run sent on, as the user would once the questionnaire looks right.
    run.click(preview, *SEND_BUTTON)
    sent = run.wait_request(SEND, blob, "the send of the previewed run")
    if run.requests()[sent][1:3] != [token, run_id]:
        raise Failure(f"the send is not of the previewed run {run_id}: {run.requests()[sent]}")
    run.wait_no_window_of(preview)
    quit_and_check_logout(run, token)


# -- the answers window and the viewer -----------------------------------
ANSWERS_CAPTION = "^(Réponses à la campagne|Answers to campaign)"
VIEWER_CAPTION = r"\.qstx$"
LIST_ANSWERS, VIEW_ANSWER, VIEW_SENT, VALIDATE, INVALIDATE = "1040", "1027", "1044", "1041", "1042"
# The viewer's tool bar (icons only, then the two validation menus with their
# captions): where each button is from the window's top left corner.
VIEWER_BUTTONS = {"previous": (19, 18), "next": (52, 18), "print": (93, 18), "preview": (126, 18),
                  "page-setup": (158, 18), "pdf": (198, 18), "pdf-setup": (232, 18),
                  "validate": (337, 18), "invalidate": (515, 18), "xlsx": (629, 18), "close": (668, 18),
                  # Without the validation menus (a questionnaire sent, not an answer).
                  "document-xlsx": (271, 18), "document-close": (311, 18),
                  # An answer of one sheet: no page buttons.
                  "one-sheet-close": (569, 18)}


def open_tab(run, page, after=0):
    """The tab `page` (0 models ... 4 messages) of the main window, from the
    models tab, with its list loaded; the keyboard in its list on the first row."""
    run.wait_window(rf"^{MAIN_CAPTION}", "the main window")
    for _ in range(page):
        run.key("ctrl+Tab")
    run.wait_request(TAB_LISTS[page], after, f"the list of tab {page}")
    run.quiet(f"the list of tab {page} shown")
    run.key("Tab", "Down")


def popup(run, steps):
    """The context menu of the control with the keyboard, its entry `steps`
    down among the enabled ones, run."""
    known = run.program_windows()
    run.key("Menu")
    wait_popup(run, known, "a context menu")
    run.key(*(["Down"] * steps))
    run.key("Return")


def open_campaign_answers(run, campaign_row):
    """The answers window of the campaign on row `campaign_row` of the campaigns tab."""
    open_tab(run, 2)
    run.key(*(["Down"] * campaign_row))
    after = len(run.requests())
    # Expand, collapse, then "Réponses".
    popup(run, 3)
    run.wait_request(LIST_ANSWERS, after, "the answers of the campaign")
    return run.wait_window(ANSWERS_CAPTION, "the answers window")


def select_entity_answer(run, answers, entity_row, from_answers):
    """In the answers window: the entity on row `entity_row` of the upper
    list, then its answer in the lower list, selected. The window opens with
    the keyboard in the upper list and keeps it in the lower one after
    (`from_answers`); Tab goes from one list to the other."""
    run.xdotool("windowfocus", "--sync", answers, check=False)
    if from_answers:
        run.key("shift+Tab")
    run.key("Home")
    run.key(*(["Down"] * entity_row))
    run.key("Tab", "Home", "space")


def comment_dialog(run, caption, comment):
    """Types `comment` into the validation comment box and confirms it: the
    memo keeps Return and Tab, so the keyboard goes back to OK."""
    dialog = run.wait_window(caption, "the comment box")
    run.key("ctrl+a")
    run.type(comment)
    run.shot("comment")
    run.key("shift+Tab", "shift+Tab", "space")
    run.wait_no_window_of(dialog)


def viewer_button(run, viewer, name):
    x, y = VIEWER_BUTTONS[name]
    run.xdotool("windowfocus", "--sync", viewer, check=False)
    run.click(viewer, x, y)


def viewer_changes(run, viewer, act, why, region):
    """Does `act` (a click in the viewer) and waits for the `region` of the
    viewer's window that it must change, then for its drawing to settle;
    fails with `why` when nothing changed there."""
    run.changes(act, why, viewer, region)


def turn_page(run, viewer):
    """The viewer's next page, once its tab is the one shown as current."""
    viewer_changes(run, viewer, lambda: viewer_button(run, viewer, "next"), "the viewer's next page did not show",
                   VIEWER_TAB_BAR)


def close_viewer(run, viewer, answer=True, button=None):
    viewer_button(run, viewer, button or ("close" if answer else "document-close"))
    run.wait_no_window_of(viewer)


def request_xml(request):
    return request[-1].replace("\\n", "\n")


def flow_answers_validate(run):
    """An answer opened from the answers window in the viewer, its pages
    turned, validated with a comment from the viewer; another invalidated
    from the answers window; the questionnaire sent viewed."""
    run.start_server()
    run.start_program()
    token = connect(run, "admin", PASSWORDS["admin"])
    # The campaign of 31/12/2026: E01 has an answer waiting, E02 a validated one.
    answers = open_campaign_answers(run, 1)
    run.shot("answers")
    select_entity_answer(run, answers, 0, False)
    after = len(run.requests())
    known = run.program_windows()
    popup(run, 3)  # "Visualiser la réponse"
    i = run.wait_request(VIEW_ANSWER, after, "the answer's document")
    answer_id = run.requests()[i][2]
    viewer = run.wait_new_window(known, "the viewer", min_width=VIEWER_MIN_WIDTH)
    run.shot("viewer")
    if not run.window_name(viewer).endswith(".qstx"):
        raise Failure(f"the viewer's caption is not the document's name: {run.window_name(viewer)!r}")
    for page in ("previous", "next"):
        viewer_button(run, viewer, page)
        run.shot(f"page-{page}")
    # "Valider cette réponse", then "avec commentaire...".
    after = len(run.requests())
    viewer_button(run, viewer, "validate")
    run.key("Down", "Return")
    comment_dialog(run, "^Commentaire de validation", "Conforme au budget")
    i = run.wait_request(VALIDATE, after, "the validation from the viewer")
    request = run.requests()[i]
    if request[1:3] != [token, answer_id] or "<Comment>Conforme au budget</Comment>" not in request_xml(request):
        raise Failure(f"the validation is not of the answer shown with its comment: {request}")
    # The answers reload: the window shows the new state.
    run.wait_request(LIST_ANSWERS, i, "the answers reloaded after the validation")
    run.quiet("the answers reloaded after the validation")
    run.shot("validated")
    close_viewer(run, viewer)
    # The questionnaire sent to E01, in the viewer: the keyboard is back on its answer.
    after = len(run.requests())
    known = run.program_windows()
    run.xdotool("windowfocus", "--sync", answers, check=False)
    popup(run, 4)  # "Visualiser le questionnaire envoyé"
    run.wait_request(VIEW_SENT, after, "the questionnaire sent")
    viewer = run.wait_new_window(known, "the viewer of the questionnaire sent", min_width=VIEWER_MIN_WIDTH)
    run.shot("sent-questionnaire")
    close_viewer(run, viewer, answer=False)
    # E02's validated answer invalidated from the answers window's menu:
    # expand, collapse, view, view sent, open with, (validate: off), invalidate.
    # (The reload after it leaves the keyboard on a tool button: last.)
    select_entity_answer(run, answers, 1, True)
    after = len(run.requests())
    popup(run, 6)
    comment_dialog(run, "^Commentaire d'invalidation", "Montants à revoir")
    i = run.wait_request(INVALIDATE, after, "the invalidation")
    request = run.requests()[i]
    if request[2] == answer_id or "<Comment>Montants à revoir</Comment>" not in request_xml(request):
        raise Failure(f"the invalidation is not of the other answer with its comment: {request}")
    run.wait_request(LIST_ANSWERS, i, "the answers reloaded after the invalidation")
    run.quiet("the answers reloaded after the invalidation")
    run.shot("invalidated")
    run.xdotool("windowfocus", "--sync", answers, check=False)
    run.key("Escape")
    run.wait_no_window_of(answers)
    run.assert_no_log_error("the answers flow")
    quit_and_check_logout(run, token)


def save_as(run, path, why):
    """Types the full path into the file dialog that has the keyboard and saves."""
    run.quiet("the file dialog drawn")
    run.shot("save-dialog")
    run.key("ctrl+a")
    run.type(str(path))
    run.key("Return")
    run.wait_file(path, why)


PACKAGE_CHECK = SOURCE / "tests" / "spreadsheet" / "xlsx" / "package_check.py"


def check_package(path):
    """The writer's checker reads the export back, and LibreOffice and Gnumeric
    open it without an error (what Gnumeric notes it leaves out aside)."""
    check = subprocess.run(["/usr/bin/python3", str(PACKAGE_CHECK), str(path), "--office"], capture_output=True,
                           text=True, timeout=1200)
    if check.returncode != 0:
        raise Failure(f"the export of {path.name} did not open cleanly: {check.stderr.strip()}")


def check_xlsx(run, path):
    """openpyxl and LibreOffice read the exported workbook: its sheets, texts and values."""
    check = subprocess.run(["/usr/bin/python3", "-c", """
import sys, openpyxl
book = openpyxl.load_workbook(sys.argv[1])
names = book.sheetnames
values = [c.value for s in book.worksheets for row in s.iter_rows() for c in row if c.value is not None]
print("sheets", names)
assert "Fonctionnement" in names and "Investissements" in names, names
# The model's own texts and the answer's entity: the demo may hold more.
for want in ("Budget 2027", "Entité", "Poste", "Investissements", "Projet", "E01"):
    assert want in values, (want, values)
""", str(path)], capture_output=True, text=True)
    print(check.stdout.strip())
    if check.returncode != 0:
        raise Failure(f"openpyxl did not read the export: {check.stderr.strip()}")
    out = run.root / "lo-out"
    profile = run.root / "lo-profile"
    lo = subprocess.run(["soffice", f"-env:UserInstallation=file://{profile}", "--headless", "--norestore",
                         "--convert-to", "csv", "--outdir", str(out), str(path)],
                        capture_output=True, text=True, timeout=600, env={**run.env, "HOME": str(run.home)})
    csv = out / (path.stem + ".csv")
    if lo.returncode != 0 or not csv.exists():
        raise Failure(f"LibreOffice did not read the export: {lo.stdout} {lo.stderr}")
    text = csv.read_text(encoding="utf-8", errors="replace")
    if "Budget 2027" not in text or "E01" not in text:
        raise Failure(f"LibreOffice read other texts from the export: {text!r}")
    check_package(path)


def check_pdf(path):
    qpdf = subprocess.run(["qpdf", "--check", str(path)], capture_output=True, text=True)
    if qpdf.returncode != 0:
        raise Failure(f"qpdf --check refused the PDF: {qpdf.stdout} {qpdf.stderr}")
    text = subprocess.run(["pdftotext", "-layout", str(path), "-"], capture_output=True, text=True).stdout
    # Every printable sheet (two at least), each page with its header.
    for want in ("Budget 2027", "Entité", "E01", "Investissements", "Projet"):
        if want not in text:
            raise Failure(f"the PDF does not show {want!r}: {text!r}")
    pages = re.findall(r"Page (\d+)/(\d+)", text)
    total = int(pages[0][1]) if pages else 0
    if total < 2 or sorted({int(n) for n, _ in pages}) != list(range(1, total + 1)) or {int(t) for _, t in pages} != {total}:
        raise Failure(f"the PDF's page headers are not Page 1/N to Page N/N: {pages}")


def open_answer_in_viewer(run):
    """The waiting answer of E01 in the campaign of 31/12/2026, in the viewer."""
    answers = open_campaign_answers(run, 1)
    select_entity_answer(run, answers, 0, False)
    after = len(run.requests())
    known = run.program_windows()
    popup(run, 3)  # "Visualiser la réponse"
    i = run.wait_request(VIEW_ANSWER, after, "the answer's document")
    viewer = run.wait_new_window(known, "the viewer", min_width=VIEWER_MIN_WIDTH)
    return answers, viewer, run.requests()[i][2]


def viewer_print_preview(run, viewer):
    """The viewer's print preview, looked at and closed; the windows before it."""
    known = run.program_windows()
    viewer_button(run, viewer, "preview")
    preview = run.wait_new_window(known, "the print preview")
    run.shot("print-preview")
    if not run.window_name(preview).startswith("Aperçu avant impression"):
        raise Failure(f"the preview's caption: {run.window_name(preview)!r}")
    run.close_windows_since(known, "the print preview")
    return known


def flow_viewer_export(run):
    """The viewer exports the answer to XLSX, previews its printing and exports it to PDF."""
    run.start_server()
    run.start_program()
    token = connect(run, "admin", PASSWORDS["admin"])
    answers, viewer, _ = open_answer_in_viewer(run)
    run.shot("viewer")
    xlsx = export_viewer_xlsx(run, viewer, "answer E01.xlsx", shot="xlsx-done")
    check_xlsx(run, xlsx)
    # The print preview of the sheet shown.
    known = viewer_print_preview(run, viewer)
    # Every printable sheet to PDF, then handed to the desktop.
    pdf = run.outputs / "answer E01.pdf"
    viewer_button(run, viewer, "pdf")
    run.wait_new_window(known, "the file dialog of the PDF export")
    save_as(run, pdf, "the PDF export")
    deadline = time.monotonic() + WAIT_SECONDS
    while str(pdf) not in run.opened() and time.monotonic() < deadline:
        time.sleep(POLL_SECONDS)
    if str(pdf) not in run.opened():
        raise Failure(f"the PDF was not opened after its export: {run.opened()}")
    check_pdf(pdf)
    close_viewer(run, viewer)
    run.xdotool("windowfocus", "--sync", answers, check=False)
    run.key("Escape")
    run.wait_no_window_of(answers)
    run.assert_no_log_error("the exports")
    quit_and_check_logout(run, token)


# -- the viewer's inputs ----------------------------------------------------
# A point inside cell A2 of the first sheet of the budget answer, from the
# viewer's top left corner (under the tool bar and the column headings).
VIEWER_CELL_A2 = (140, 102)
# The link "Voir les investissements" in A9 of the summary (rows of 20 pixels).
VIEWER_SUMMARY_LINK = (90, 228)
# The tab of the first site's sheet (the fourth tab).
VIEWER_FIRST_SITE_TAB = (452, 626)
# The viewer's sheet tabs, and its cells (below the column headers, right of
# the row numbers), each as (x, y, width, height) from its top left corner.
VIEWER_TAB_BAR = (0, 616, 880, 20)
VIEWER_SHEET_CELLS = (41, 58, 840, 530)


def xlsx_cells(run, path, sheet, cells):
    """The values of `cells` (A1 references) of `sheet` in the exported workbook, as openpyxl reads them."""
    read = subprocess.run(["/usr/bin/python3", "-c", """
import sys, json, datetime, openpyxl
sheet = openpyxl.load_workbook(sys.argv[1])[sys.argv[2]]
def plain(v):
    return v.date().isoformat() if isinstance(v, datetime.datetime) else v
print(json.dumps({ref: plain(sheet[ref].value) for ref in sys.argv[3:]}))
""", str(path), sheet, *cells], capture_output=True, text=True)
    if read.returncode != 0:
        raise Failure(f"openpyxl did not read {path}: {read.stderr.strip()}")
    return json.loads(read.stdout)


def export_viewer_xlsx(run, viewer, name, button="xlsx", shot=None):
    """The viewer's XLSX export into `name`; `button`: "document-xlsx" for a
    document without an answer (icons only on its bar); `shot`: the name of a
    screenshot of the result."""
    known = run.program_windows()
    viewer_button(run, viewer, button)
    run.wait_new_window(known, "the file dialog of the XLSX export")
    path = run.outputs / name
    save_as(run, path, "the XLSX export")
    # The program says the file was made, in a box of its own (a progress
    # window may come and go before it).
    wait_for(run, lambda: [w for w in run.program_windows() - known
                           if run.window_name(w) in ("Export Excel", "Export to Excel")],
             "the XLSX export's result did not show")
    if shot:
        run.shot(shot)
    run.close_windows_since(known, "the XLSX export's result")
    return path


def typed_comment(run, caption, comment):
    """Types `comment` into the validation comment box as it opens (no select
    all first) and confirms it."""
    dialog = run.wait_window(caption, "the comment box")
    run.type(comment)
    run.shot("comment-typed")
    run.key("shift+Tab", "shift+Tab", "space")
    run.wait_no_window_of(dialog)


def viewer_comment(run, viewer, menu, caption, comment, code):
    """The viewer's validation menu `menu` "avec commentaire...", `comment`
    typed into the box as it opens; the request sent, once the answers reloaded."""
    after = len(run.requests())
    viewer_button(run, viewer, menu)
    run.key("Down", "Return")
    typed_comment(run, caption, comment)
    i = run.wait_request(code, after, f"the {menu} from the viewer")
    run.wait_request(LIST_ANSWERS, i, f"the answers reloaded after the {menu}")
    run.quiet(f"the answers reloaded after the {menu}")
    return run.requests()[i]


def flow_viewer_inputs(run):
    """E01's answer worked in the viewer as a user does: "Haute" chosen in
    the list of "Priorité" with the keyboard, a day of "Date de saisie"
    picked in the calendar with the arrows and Enter, then with the mouse;
    the XLSX exports hold the new values, the PDF the check box's caption;
    the answer validated with a comment, then invalidated with a comment
    typed over the one kept."""
    run.start_server()
    run.start_program()
    token = connect(run, "admin", PASSWORDS["admin"])
    answers, viewer, answer_id = open_answer_in_viewer(run)
    run.shot("viewer")
    # A2, then E3 ("Priorité", holding "Moyenne") with the arrows.
    run.xdotool("windowfocus", "--sync", viewer, check=False)
    run.click(viewer, *VIEWER_CELL_A2)
    run.key("Right", "Right", "Right", "Right", "Down")
    known = run.program_windows()
    run.key("alt+Down")
    choices = wait_popup(run, known, "the list of Priorité")
    run.shot("list-open")
    # Haute is the choice above Moyenne.
    run.key("Up", "Return")
    run.wait_no_window_of(choices)
    run.shot("list-chosen")
    # E2 ("Date de saisie", 19/11/2026): the calendar, one day on, Enter.
    run.key("Up")
    run.key("alt+Down")
    calendar = wait_popup(run, known, "the calendar of Date de saisie")
    run.shot("calendar-open")
    run.key("Right", "Return")
    run.wait_no_window_of(calendar)
    run.shot("date-picked")
    first = export_viewer_xlsx(run, viewer, "inputs-keys.xlsx")
    got = xlsx_cells(run, first, "Fonctionnement", ["E2", "E3"])
    if got != {"E2": "2026-11-20", "E3": "Haute"}:
        raise Failure(f"the list's choice and the day picked are not in the export: {got}")
    # The calendar again: a day clicked with the mouse.
    run.xdotool("windowfocus", "--sync", viewer, check=False)
    run.click(viewer, *VIEWER_CELL_A2)
    run.key("Right", "Right", "Right", "Right")
    known = run.program_windows()
    run.key("alt+Down")
    calendar = run.wait_new_window(known, "the calendar")
    run.shot("calendar-again")
    # Its grid: a column of week numbers and seven days, under the month and
    # the days' names; the Wednesday of the fourth week, the 18th. The
    # pointer rests on the day before the button goes down, as a hand's does.
    _, _, width, height = run.window_geometry(calendar)
    run.xdotool("mousemove", "--window", calendar, str(width * 7 // 16), str(height * 11 // 16))
    run.quiet("the pointer over the day")
    run.xdotool("mousedown", "1")
    run.quiet("the button down on the day")
    run.xdotool("mouseup", "1")
    run.wait_no_window_of(calendar)
    run.shot("date-clicked")
    second = export_viewer_xlsx(run, viewer, "inputs-mouse.xlsx")
    got = xlsx_cells(run, second, "Fonctionnement", ["E2", "E3"])
    if not (isinstance(got["E2"], str) and got["E2"].startswith("2026-11") and got["E2"] != "2026-11-20"):
        raise Failure(f"the day clicked in the calendar is not in the export: {got}")
    # The check box's caption, in the PDF of every printable sheet.
    known = run.program_windows()
    pdf = run.outputs / "inputs.pdf"
    viewer_button(run, viewer, "pdf")
    run.wait_new_window(known, "the file dialog of the PDF export")
    save_as(run, pdf, "the PDF export")
    text = subprocess.run(["pdftotext", "-layout", str(pdf), "-"], capture_output=True, text=True).stdout
    if "Je certifie ces montants exacts" not in text or "Haute" not in text:
        raise Failure(f"the PDF lacks the check box's caption or the list's choice: {text!r}")
    # The other pages, for a look: the investments' pattern, the summary
    # with its link (which turns to the investments), the sites' items.
    for page in ("investments", "summary"):
        turn_page(run, viewer)
        run.shot(page)
    # The link's click selects its cell: only another sheet's tab shown as
    # current tells that it led somewhere. The tab's click lights the tab
    # under the mouse: only the sheet's cells tell that it turned.
    viewer_changes(run, viewer, lambda: run.click(viewer, *VIEWER_SUMMARY_LINK), "the summary's link led nowhere",
                   VIEWER_TAB_BAR)
    run.shot("link-followed")
    viewer_changes(run, viewer, lambda: run.click(viewer, *VIEWER_FIRST_SITE_TAB), "the first site's tab showed nothing",
                   VIEWER_SHEET_CELLS)
    run.shot("first-site")
    # Validated with a comment, then invalidated: the comment kept is offered
    # selected, so the new one replaces it.
    viewer_comment(run, viewer, "validate", "^Commentaire de validation", "Montants vérifiés", VALIDATE)
    request = viewer_comment(run, viewer, "invalidate", "^Commentaire d'invalidation", "Montant locaux à justifier",
                             INVALIDATE)
    if request[2] != answer_id or "<Comment>Montant locaux à justifier</Comment>" not in request_xml(request):
        raise Failure(f"the invalidation's comment is not the one typed: {request}")
    close_viewer(run, viewer, button="close")
    run.xdotool("windowfocus", "--sync", answers, check=False)
    run.key("Escape")
    run.wait_no_window_of(answers)
    run.assert_no_log_error("the viewer's inputs")
    quit_and_check_logout(run, token)


# -- the walk over every entry --------------------------------------------
# What a stand-in would say instead of doing the work.
STAND_IN_TEXTS = ("not available", "non disponible", "pas disponible", "dans cette version", "in this version",
                  "stand-in", "not implemented", "non implémenté", "TODO")
# The entries of each tab's context menu, in page order (separators left out).
POPUP_SIZES = [5, 10, 8, 6, 3]
# A point below the rows of every tab's list (above the campaigns' gauges).
LIST_EMPTY_SPOT = (700, 300)
# The main tool bar's buttons with a privilege and without, from the main
# window's top left corner once it is 1400 pixels wide: the ones no menu holds.
MAIN_BAR = {
    True: {"users": (473, 38), "groups": (606, 38), "default-messages": (739, 38), "polling": (887, 38),
           "polling-history": (1027, 38)},
    False: {"polling": (478, 38), "polling-history": (618, 38)},
}


class Walk:
    """Runs entries one by one and looks at what each opened: every window's
    caption and, for message boxes, their text (copied with Ctrl+C), then
    closes them with Escape. A stand-in text, an error in the log or a crash
    fails the walk at the entry that caused it."""

    def __init__(self, run, login):
        self.run = run
        self.login = login
        self.seen = []
        self.token = None
        # The tab shown: the first at logon.
        self.page = 0

    def main_window(self):
        return self.run.wait_window(rf"^{MAIN_CAPTION}", "the main window")

    def connected(self):
        return any(self.run.find_window(rf"{MAIN_CAPTION} - \[.*:{self.login}\]$"))

    def start(self):
        self.run.start_program()
        after = len(self.run.requests())
        self.token = connect(self.run, self.login, PASSWORDS[self.login], after)
        self.widen()

    def widen(self):
        # Every button of the main tool bar on the bar, none in its overflow.
        self.run.xdotool("windowsize", "--sync", self.main_window(), "1400", "860", check=False)
        self.run.quiet("the main window widened")

    def look(self, entry, known, after):
        """What `entry` opened; each window looked at, then closed. `after`:
        the requests before the entry."""
        run = self.run
        # The entry has done its work once the program is idle again: the
        # windows it opens and the requests it sends come before (a quitting
        # program's leak check too).
        run.quiet(entry)
        if run.program.poll() is not None:
            if run.program.returncode != 0:
                raise Failure(f"{entry}: the program ended with {run.program.returncode}")
            return "ended"
        new = sorted(run.program_windows() - known, key=int)
        opened = []
        for _ in range(8):
            new = sorted(run.program_windows() - known, key=int)
            if not new:
                break
            window = new[-1]
            caption = run.window_name(window)
            text = self.run.copied_box_text(window)
            run.shot(f"{len(self.seen):02d}")
            for stand_in in STAND_IN_TEXTS:
                if stand_in.lower() in (caption + " " + text).lower():
                    raise Failure(f"{entry} answers with a stand-in: {caption!r} {text!r}")
            opened.append(caption + (f" [{text.splitlines()[-2] if len(text.splitlines()) > 1 else text}]"
                                     if text else ""))
            run.xdotool("windowfocus", "--sync", window, check=False)
            run.key("Escape")
        if run.program_windows() - known:
            run.close_windows_since(known, entry)
        errors = run.log_errors()
        if errors:
            raise Failure(f"{entry} left errors in the log: {errors}")
        self.seen.append((entry, opened))
        sent = run.codes()[after:]
        print(f"walk {entry}: {opened or 'no window'}; sent {sent}", flush=True)
        return "disconnected" if LOGOUT in sent else "ok"

    def after_entry(self, result):
        """Back to a connected main window whatever the entry did."""
        if result == "ended":
            self.run.program_log.close()
            self.run.program = None
            self.start()
        elif result == "disconnected":
            # The File menu's first entry connects again.
            try:
                known = self.run.program_windows()
                self.run.xdotool("windowfocus", "--sync", self.main_window(), check=False)
                after = len(self.run.requests())
                self.run.key("alt+f", "Return")
                log_on_again(self.run, self.login, PASSWORDS[self.login], known)
                self.token = session_token(self.run, self.login, after)
            except Failure:
                # The entry quit after all (its logout looks like a
                # disconnection): on a busy machine the leak check at exit
                # can outlast the look.
                if self.run.program.poll() is None:
                    raise
                if self.run.program.returncode != 0:
                    raise Failure(f"the program ended with {self.run.program.returncode}")
                print("walk: that entry quit the program", flush=True)
                self.after_entry("ended")

    def focus_list(self, page):
        """The keyboard on the first row of the list of tab `page`. A tab
        switch leaves the keyboard in no known place: a click on the list's
        empty part gives it to the list, then the keys choose the row."""
        run = self.run
        self.goto(page)
        run.click(self.main_window(), *LIST_EMPTY_SPOT)
        # The first group, opened if an entry closed it, and its first row.
        run.key("Home", "Right", "Right")

    def goto(self, page):
        """The tab `page`, from the one shown (ctrl+Tab goes right, wrapping)."""
        run = self.run
        if page == self.page:
            return
        # ctrl+Tab goes to the tab widget only from inside it: its list.
        run.click(self.main_window(), *LIST_EMPTY_SPOT)
        run.key(*(["ctrl+Tab"] * ((page - self.page) % 5)))
        self.page = page

    def menu_entries(self, menu_key, steps, up=False, name=""):
        run = self.run
        for step in steps:
            run.xdotool("windowfocus", "--sync", self.main_window(), check=False)
            known = run.program_windows()
            after = len(run.requests())
            run.key(menu_key)
            wait_popup(run, known, f"the menu of {menu_key}")
            run.key(*(["Up" if up else "Down"] * step), "Return")
            self.after_entry(self.look(f"{name} entry {step}{' from the end' if up else ''}", known, after))

    def bar_entries(self, privileged):
        run = self.run
        for name, (x, y) in MAIN_BAR[privileged].items():
            main = self.main_window()
            known = run.program_windows()
            after = len(run.requests())
            run.click(main, x, y)
            self.after_entry(self.look(f"main tool bar {name}", known, after))


def log_on_again(run, login, password, known):
    run.wait_window(LOGIN_CAPTION, "the logon dialog")
    run.key("shift+Tab", "ctrl+a", "BackSpace")
    run.type(login)
    run.key("Tab", "ctrl+a", "BackSpace")
    run.type(password)
    run.key("Return")
    run.wait_window(rf"{MAIN_CAPTION} - \[.*:{login}\]$", "the main window connected again")


def file_menu(run, walk):
    """The File menu: from its end while connected (its last entry quits),
    then disconnection, what it offers without a session, and connection."""
    walk.menu_entries("alt+f", range(2, 7), up=True, name="File")
    main = walk.main_window()
    after = len(run.requests())
    # A menu opened from the bar shows its first entry on: "Déconnexion"
    # while connected, "Connexion" without a session.
    run.key("alt+f", "Return")
    run.wait_request(LOGOUT, after, "the disconnection")
    run.wait_window(f"^{MAIN_CAPTION}$", "the main window without a session")
    run.shot("disconnected")
    # Without a session: the forgotten password, then the connection.
    walk.menu_entries("alt+f", [1], name="File without a session")
    known = run.program_windows()
    after = len(run.requests())
    run.xdotool("windowfocus", "--sync", main, check=False)
    run.key("alt+f", "Return")
    log_on_again(run, walk.login, PASSWORDS[walk.login], known)
    walk.token = session_token(run, walk.login, after)


def flow_walk(run, login):
    """Every entry of the main window's menus, main tool bar and tab context
    menus, for one login."""
    run.start_server()
    walk = Walk(run, login)
    walk.start()
    privileged = login != "gestion"
    for page in range(5):
        walk.goto(page)
        for step in range(1, POPUP_SIZES[page] + 1):
            walk.focus_list(page)
            known = run.program_windows()
            after = len(run.requests())
            run.key("Menu")
            wait_popup(run, known, f"the context menu of tab {page}")
            run.key(*(["Down"] * step), "Return")
            result = walk.look(f"tab {page} context entry {step}", known, after)
            if result != "ok":
                raise Failure(f"tab {page} context entry {step} ended the session ({result})")
    walk.goto(0)
    walk.bar_entries(privileged)
    file_menu(run, walk)
    # The language submenu opens on French: English, then French again,
    # from the Display menu under its name in the language shown
    # ("Affichage", then "Display").
    for language, display_key in ((1, "alt+a"), (0, "alt+d")):
        run.xdotool("windowfocus", "--sync", walk.main_window(), check=False)
        known = run.program_windows()
        after = len(run.requests())
        run.key(display_key, "Right")
        wait_popup(run, known, "the language menu", count=2)
        run.key(*(["Down"] * language), "Return")
        walk.after_entry(walk.look(f"language {language}", known, after))
        run.shot(f"language-{language}")
    walk.menu_entries("alt+question", [1], name="Help")
    print(f"walked {len(walk.seen)} entries", flush=True)
    quit_and_check_logout(run, walk.token)


DO_POLLING = "1046"
# The answers the demo starts with; polling brings others.
DEMO_ANSWER_IDS = {str(i) for i in range(6001, 6009)}


def flow_polling(run):
    """A polling asked from the main tool bar brings the mail waiting in the
    demo's inbox: the campaigns reload, and the new answer opens."""
    run.start_server()
    run.start_program()
    token = connect(run, "admin", PASSWORDS["admin"])
    main = run.wait_window(rf"^{MAIN_CAPTION}", "the main window")
    run.xdotool("windowsize", "--sync", main, "1400", "860", check=False)
    open_tab(run, 2)
    run.shot("campaigns-before")
    after = len(run.requests())
    known = run.program_windows()
    run.click(main, *MAIN_BAR[True]["polling"])
    polling = run.wait_request(DO_POLLING, after, "the polling asked")
    if run.requests()[polling][1] != token:
        raise Failure(f"the polling was asked outside the session: {run.requests()[polling]}")
    # The wait box follows the run, then the campaigns tab reloads.
    run.wait_request(TAB_LISTS[2], polling, "the campaigns reloaded after the polling")
    run.quiet("the campaigns reloaded after the polling")
    run.shot("campaigns-after")
    if run.program_windows() - known:
        raise Failure(f"a window stayed after the polling: {[run.window_name(w) for w in run.program_windows() - known]}")
    # The "Effectifs" campaign: its second entity answered by mail.
    run.click(main, *LIST_EMPTY_SPOT)
    run.key("Home", "Down", "Down", "Down", "Down")
    after = len(run.requests())
    popup(run, 3)
    i = run.wait_request(LIST_ANSWERS, after, "the answers of the campaign")
    if "102" not in run.requests()[i]:
        raise Failure(f"the answers listed are not those of the Effectifs campaign: {run.requests()[i]}")
    answers = run.wait_window(ANSWERS_CAPTION, "the answers window")
    run.shot("answers")
    # E02, its last answer: "Visualiser la réponse validée ou la dernière".
    run.key("Home", "Down")
    after = len(run.requests())
    known = run.program_windows()
    popup(run, 3)
    i = run.wait_request(VIEW_ANSWER, after, "the answer that came by polling")
    answer_id = run.requests()[i][2]
    if answer_id in DEMO_ANSWER_IDS:
        raise Failure(f"the answer viewed is not the one the polling brought: {answer_id}")
    viewer = run.wait_new_window(known, "the viewer of the new answer", min_width=VIEWER_MIN_WIDTH)
    run.shot("new-answer")
    close_viewer(run, viewer, button="one-sheet-close")
    run.xdotool("windowfocus", "--sync", answers, check=False)
    run.key("Escape")
    run.wait_no_window_of(answers)
    run.assert_no_log_error("the polling")
    quit_and_check_logout(run, token)


def flow_english(run):
    """The interface switched to English from the Display menu: the windows
    speak English at once and at the next start, and a flow runs in it."""
    run.start_server()
    run.start_program()
    token = connect(run, "admin", PASSWORDS["admin"])
    run.wait_window(rf"^{MAIN_CAPTION}", "the main window")
    # Display, its language menu, its second entry: English.
    # A submenu opens with its first entry on: French, then English.
    run.key("alt+a", "Right")
    run.key("Down", "Return")
    run.shot("english")
    answers = open_campaign_answers(run, 1)
    if not run.window_name(answers).startswith('Answers to campaign "Budget 2027"'):
        raise Failure(f"the answers window does not speak English: {run.window_name(answers)!r}")
    run.shot("answers-english")
    run.key("Escape")
    run.wait_no_window_of(answers)
    quit_and_check_logout(run, token, stop_server=False)
    # The next start remembers the language: the logon dialog in English.
    after = len(run.requests())
    run.start_program()
    global LOGIN_CAPTION
    french, LOGIN_CAPTION = LOGIN_CAPTION, "^Connect to HXServer$"
    try:
        # The campaigns tab, where the last run was.
        token = connect(run, "admin", PASSWORDS["admin"], after, TAB_LISTS[2])
    finally:
        LOGIN_CAPTION = french
    run.assert_no_log_error("the English flow")
    quit_and_check_logout(run, token)


FIRST_ACTION = "1051"


def flow_close_campaigns(run):
    """Two running campaigns closed with Ctrl+F: one whose statement date is
    still to come (31/12/2026), one past (30/09/2026)."""
    run.start_server()
    run.start_program()
    token = connect(run, "admin", PASSWORDS["admin"])
    main = run.wait_window(rf"^{MAIN_CAPTION}", "the main window")
    open_tab(run, 2)
    # Rows: the Budget group, 30/06 (closed), 31/12; the Effectifs group, 30/09.
    for rows, model, date in ((2, "101", "2026-12-31"), (4, "102", "2026-09-30")):
        run.click(main, *LIST_EMPTY_SPOT)
        run.key("Home", *(["Down"] * rows))
        after = len(run.requests())
        known = run.program_windows()
        run.key("ctrl+f")
        form = run.wait_new_window(known, "the closing's run form")
        run.shot(f"close-{date}")
        first = run.wait_request(FIRST_ACTION, after, "the model's closing action")
        if run.requests()[first][2] != model:
            raise Failure(f"the closing action asked is not of the campaign's model: {run.requests()[first]}")
        run.key("Return")
        run.wait_no_window_of(form)
        launch = run.wait_request(LAUNCH, after, "the closing run")
        if f"<DateArrete>{date}T00:00:00</DateArrete>" not in request_xml(run.requests()[launch]):
            raise Failure(f"the closing run is not of the campaign of {date}: {run.requests()[launch]}")
        run.wait_request(POLL, launch, "the wait for the closing")
        run.wait_request(TAB_LISTS[2], launch, "the campaigns reloaded after the closing")
        run.quiet("the campaigns reloaded after the closing")
        run.shot(f"closed-{date}")
    run.assert_no_log_error("the closings")
    quit_and_check_logout(run, token)


EDIT_USER, LIST_USERS = "1064", "1060"


def flow_rights(run):
    """The administrator makes the login without privilege a developer; at
    its next logon that login manages the users."""
    run.start_server()
    run.start_program()
    token = connect(run, "admin", PASSWORDS["admin"])
    main = run.wait_window(rf"^{MAIN_CAPTION}", "the main window")
    run.xdotool("windowsize", "--sync", main, "1400", "860", check=False)
    run.quiet("the window resized")
    known = run.program_windows()
    run.click(main, *MAIN_BAR[True]["users"])
    users = run.wait_new_window(known, "the user list")
    # admin, dev, gestion: its editor from the list's menu (add, edit).
    run.key("Home", "Down", "Down")
    known = run.program_windows()
    popup(run, 2)
    run.wait_new_window(known, "the user editor")
    # Login, password, identifier, then the privilege: "Développeur".
    run.key("Tab", "Tab", "Tab", "Down", "Down")
    run.shot("privilege")
    after = len(run.requests())
    run.key("Return")
    i = run.wait_request(EDIT_USER, after, "the user's change")
    if "<Privilege>2</Privilege>" not in request_xml(run.requests()[i]):
        raise Failure(f"the change did not make gestion a developer: {run.requests()[i]}")
    run.quiet("the user's change")
    run.shot("users-after")
    run.xdotool("windowfocus", "--sync", users, check=False)
    run.key("Escape")
    run.wait_no_window_of(users)
    quit_and_check_logout(run, token, stop_server=False)
    # gestion's next logon: the user management is on its tool bar.
    after = len(run.requests())
    run.start_program()
    token = connect(run, "gestion", PASSWORDS["gestion"], after)
    main = run.wait_window(rf"^{MAIN_CAPTION}", "the main window")
    run.xdotool("windowsize", "--sync", main, "1400", "860", check=False)
    run.quiet("the window resized")
    run.shot("gestion-privileged")
    known = run.program_windows()
    after = len(run.requests())
    run.click(main, *MAIN_BAR[True]["users"])
    i = run.wait_request(LIST_USERS, after, "the user list asked by gestion")
    if run.requests()[i][1] != token:
        raise Failure(f"the user list was not asked in gestion's session: {run.requests()[i]}")
    run.wait_new_window(known, "gestion's user list")
    run.shot("gestion-users")
    run.close_windows_since(known, "gestion's user list")
    run.assert_no_log_error("the rights flow")
    quit_and_check_logout(run, token)


# -- the report run, the models' exchange and the follow-up ----------------
PREVIEW_BLOB, VIEW_RUN_LOG = "1059", "1052"
# The preview's "Visualiser le fichier", from its window's top left corner.
VIEW_FILE_BUTTON = (296, 25)
EXPORT, PREPARE_IMPORT, IMPORT = "1073", "1045", "1074"
DELETE_ACTION, DELETE_MODEL, VIEW_MODEL = "1038", "1031", "1030"
DEMO_DATA = SOURCE / "tools" / "fakeserver" / "demo"


def keep_opened_documents(run):
    """The desktop's launcher stand-in, made to keep a copy of each document
    it is handed: the program removes its temporary files when the window
    that wrote them closes. Returns the folder of the copies."""
    kept = run.outputs / "opened"
    kept.mkdir(exist_ok=True)
    (run.bin / "xdg-open").write_text(f'#!/bin/sh\nprintf "%s\\n" "$*" >> "{run.opened_log}"\n'
                                      f'cp -- "$1" "{kept}/"\n')
    return kept


def wait_for(run, find, failure):
    """Asks `find` until it gives something (returned), or fails with
    `failure` (a text, or what makes it when the time is out) after the waiting time."""
    deadline = time.monotonic() + WAIT_SECONDS
    while time.monotonic() < deadline:
        found = find()
        if found:
            return found
        time.sleep(POLL_SECONDS)
    run.shot("timeout")
    raise Failure(failure() if callable(failure) else failure)


def wait_popup(run, known, why, count=1):
    """Waits for a menu of the program to show (`count`: with its submenus),
    leaving it the keyboard it grabbed; returns the newest."""
    menu = wait_for(run, lambda: len(run.program_windows() - known) >= count
                    and max(run.program_windows() - known, key=int), f"no menu came ({why})")
    run.quiet(f"the menu drawn ({why})")
    return menu


def wait_message_box(run, known, why):
    """Waits for a message box of the program (captioned with its name alone),
    beside the other windows it shows on the way, and gives it the keyboard."""
    box = wait_for(run, lambda: next((w for w in run.program_windows() - known if run.window_name(w) == MAIN_CAPTION), None),
                   f"no message box came ({why})")
    run.xdotool("windowfocus", "--sync", box, check=False)
    run.quiet("the window given the keyboard")
    return box


def wait_opened(run, why):
    """The first document handed to the desktop's launcher."""
    opened = wait_for(run, run.opened, f"nothing was handed to the desktop ({why})")
    run.quiet(f"the document handed to the desktop ({why})")
    return Path(opened[0])


def flow_report_run(run):
    """The demo's spreadsheet report action run with preview for every entity
    of its model; one entity's workbook viewed from the preview (handed to the
    desktop) and read back; the reports then sent."""
    run.start_server()
    kept = keep_opened_documents(run)
    run.start_program()
    token = connect(run, "admin", PASSWORDS["admin"])
    open_tab(run, 1)
    # The actions grouped by model: the report's model comes last.
    run.key("End")
    run.shot("report-action")
    after = len(run.requests())
    run.key("F9")
    run.wait_window(LAUNCH_CAPTION, "the report's run dialog")
    # The entities' list is the last field before the buttons; its menu
    # selects them all.
    run.key("shift+Tab", "shift+Tab", "shift+Tab")
    known = run.program_windows()
    run.key("Menu")
    menu = wait_popup(run, known, "the entities' menu")
    # It opens with no entry on: the first, "Sélectionner tout".
    run.key("Down", "Return")
    run.wait_no_window_of(menu)
    run.shot("report-dialog")
    # "Prévisualiser" is checked by default; Return runs ("Exécuter").
    run.key("Return")
    launch = run.wait_request(LAUNCH, after, "the report's run")
    request = run.requests()[launch]
    xml = request_xml(request)
    if request[1] != token or "<Preview>1</Preview>" not in xml or "<DateArrete>" in xml:
        raise Failure(f"the report's run is not a preview without a statement date: {request}")
    entities = re.findall(r'<V C="ENTITE"[^>]*>([^<]*)</V>', xml)
    if entities != ["E01", "E02", "E03"]:
        raise Failure(f"the report's run is not for the three entities: {request}")
    poll = run.wait_request(POLL, launch, "the wait for the report's run")
    run_id = run.requests()[poll][2]
    # E03 has no address: the run ends with a warning, and the program
    # offers its log ("Oui" is the default), then the preview.
    box = wait_message_box(run, known, "the run's warning")
    run.shot("warning")
    known_log = run.program_windows()
    run.key("Return")
    shown = run.wait_request(VIEW_RUN_LOG, launch, "the run's log")
    if run.requests()[shown][1:3] != [token, run_id]:
        raise Failure(f"the log asked is not the run's {run_id}: {run.requests()[shown]}")
    log = run.wait_new_window(known_log - {box}, "the run's log window")
    run.shot("run-log")
    run.key("Escape")
    run.wait_no_window_of(log)
    listed = run.wait_request(PREVIEW_LIST, launch, "the reports' list")
    if run.requests()[listed][1:3] != [token, run_id]:
        raise Failure(f"the reports listed are not the run's {run_id}: {run.requests()[listed]}")
    preview = run.wait_new_window(known, "the reports' preview")
    run.shot("preview")
    # The first report, then "Visualiser le fichier" (no key reaches the tool bar).
    run.key("Down", "Up")
    run.shot("report-selected")
    run.click(preview, *VIEW_FILE_BUTTON)
    blob = run.wait_request(PREVIEW_BLOB, listed, "the first report's document")
    if run.requests()[blob][1:4] != [token, run_id, "1"]:
        raise Failure(f"the document asked is not the run's first: {run.requests()[blob]}")
    opened = wait_opened(run, "the report viewed")
    run.shot("report-opened")
    if opened.suffix != ".xlsx" or not str(opened).startswith(str(run.runtime)):
        raise Failure(f"the report was not handed to the desktop as a workbook in the program's temporary folder: {opened}")
    check_report_workbook(kept / opened.name)
    # The reports sent: the preview's "Envoyer".
    known = run.program_windows()
    run.click(preview, *SEND_BUTTON)
    sent = run.wait_request(SEND, blob, "the reports sent")
    if run.requests()[sent][1:3] != [token, run_id]:
        raise Failure(f"the send is not of the previewed run {run_id}: {run.requests()[sent]}")
    run.wait_request(POLL, sent, "the wait for the send")
    # The run still carries its warning: its log is offered again, declined.
    wait_message_box(run, known, "the sent run's warning")
    run.shot("sent-warning")
    run.key("alt+n")
    run.wait_no_window_of(preview)
    run.shot("sent")
    # The temporary workbook went with the preview.
    if opened.exists():
        raise Failure(f"the report's temporary file stayed after the preview closed: {opened}")
    run.assert_no_log_error("the report run")
    quit_and_check_logout(run, token)


def check_report_workbook(path):
    """openpyxl reads the workbook the report opened: the report model's sheet and its texts."""
    check = subprocess.run(["/usr/bin/python3", "-c", """
import sys, openpyxl
book = openpyxl.load_workbook(sys.argv[1])
print("sheets", book.sheetnames)
assert book.sheetnames == ["Synthèse"], book.sheetnames
sheet = book["Synthèse"]
assert sheet["A1"].value == "Synthèse budgétaire", sheet["A1"].value
assert sheet["A2"].value == "Total" and sheet["B2"].value == "=SUM(B4:B20)", (sheet["A2"].value, sheet["B2"].value)
""", str(path)], capture_output=True, text=True)
    print(check.stdout.strip())
    if check.returncode != 0:
        raise Failure(f"openpyxl did not read the report as the report's workbook: {check.stderr.strip()}")


def flow_models_export_import(run):
    """Two models exported to a file from the File menu; one of them then
    deleted with its action; the file imported back: over the model the
    server still holds, as a new model for the other; the models list
    reloads showing both."""
    run.start_server()
    run.start_program()
    token = connect(run, "admin", PASSWORDS["admin"])
    main = run.wait_window(rf"^{MAIN_CAPTION}", "the main window")
    run.xdotool("windowsize", "--sync", main, "1400", "860", check=False)
    run.quiet("the window resized")
    # (The keyboard types no accented letter into the file dialogs.)
    exported = run.outputs / "effectifs et synthese.hxexport"
    known = run.program_windows()
    after = len(run.requests())
    # "Exporter..." is the File menu's third entry from its end.
    run.key("alt+f")
    run.key("Up", "Up", "Up", "Return")
    dialog = run.wait_new_window(known, "the export dialog")
    run.wait_request(TAB_LISTS[0], after, "the models the export offers")
    run.quiet("the models the export offers")
    run.shot("export-dialog")
    # The file's box is read-only: its "..." button chooses the file.
    run.key("Tab", "space")
    files = run.wait_new_window(known | {dialog}, "the export's file dialog")
    run.shot("export-file-dialog")
    run.key("ctrl+a")
    run.type(str(exported))
    run.key("Return")
    run.wait_no_window_of(files)
    run.xdotool("windowfocus", "--sync", dialog, check=False)
    # Default messages, models and their actions stay checked; the list's
    # second and third models, "Effectifs" and "Synthèse budgétaire",
    # checked with the space bar.
    run.key("Tab", "Tab", "Tab", "Tab", "Home", "Down", "space", "Down", "space")
    run.shot("export-filled")
    after = len(run.requests())
    run.key("Return")
    i = run.wait_request(EXPORT, after, "the export")
    xml = request_xml(run.requests()[i])
    if run.requests()[i][1] != token or re.findall(r"<MId>(\d+)</MId>", xml) != ["102", "103"] \
            or "<ModelActions>1</ModelActions>" not in xml:
        raise Failure(f"the export is not of the Effectifs and Synthèse models with their actions: {run.requests()[i]}")
    run.wait_no_window_of(dialog)
    run.wait_file(exported, "the export file")
    run.shot("exported")
    check_export_file(exported)
    # The report model goes: its action first (the last of the actions'
    # list), then the model (the last of the models' list), each confirmed.
    delete_last_row(run, main, ("ctrl+Tab",), 1, DELETE_ACTION, "303")
    delete_last_row(run, main, ("ctrl+shift+Tab",), 0, DELETE_MODEL, "103")
    # Imported back: the server still holds a model named as the file's
    # first, which the program offers to update; the other comes back new.
    known = run.program_windows()
    after = len(run.requests())
    run.xdotool("windowfocus", "--sync", main, check=False)
    run.key("alt+f")
    run.key("Up", "Up", "Return")
    run.wait_new_window(known, "the import's file dialog")
    run.shot("import-file-dialog")
    run.key("ctrl+a")
    run.type(str(exported))
    run.key("Return")
    prepare = run.wait_request(PREPARE_IMPORT, after, "the import's preparation")
    choice = run.wait_window("^Importer$", "the models to update")
    run.key("Home", "space")
    run.shot("import-choice")
    run.key("Return")
    run.wait_no_window_of(choice)
    i = run.wait_request(IMPORT, prepare, "the import")
    xml = request_xml(run.requests()[i])
    if run.requests()[i][1] != token or "<ToUpdate><MId>102</MId></ToUpdate>" not in re.sub(r"\s|&#10;", "", xml):
        raise Failure(f"the import does not update the Effectifs model alone: {run.requests()[i]}")
    run.wait_request(TAB_LISTS[0], i, "the models reloaded after the import")
    run.quiet("the models reloaded after the import")
    run.shot("imported")
    # The report model is back, the last of the list: its editor opens on it.
    after = len(run.requests())
    known = run.program_windows()
    run.click(main, *LIST_EMPTY_SPOT)
    run.key("End")
    popup(run, 4)  # expand, collapse, add, "Editer"
    viewed = run.wait_request(VIEW_MODEL, after, "the imported model's editor")
    if run.requests()[viewed][1] != token or run.requests()[viewed][2] in ("101", "102"):
        raise Failure(f"the editor did not ask for the imported model: {run.requests()[viewed]}")
    editor = run.wait_new_window(known, "the imported model's editor")
    run.shot("new-model")
    if run.window_name(editor) != "Edition d'un modèle":
        raise Failure(f"the model's editor did not open: {run.window_name(editor)!r}")
    run.close_windows_since(known, "the imported model's editor")
    run.assert_no_log_error("the export and import")
    quit_and_check_logout(run, token)


def delete_last_row(run, main, tab_keys, page, code, ident):
    """Deletes the last row of tab `page` of the main window, which
    `tab_keys` go to from the tab shown (the Delete key, then OK in the
    confirmation); `code` must ask it for `ident`, and the list reload."""
    # A tab switch leaves the keyboard in no known place: a click on the
    # list's empty part gives it to the list, from where the tab keys work.
    run.click(main, *LIST_EMPTY_SPOT)
    run.key(*tab_keys)
    run.click(main, *LIST_EMPTY_SPOT)
    run.key("End")
    run.shot(f"delete-{ident}")
    known = run.program_windows()
    after = len(run.requests())
    run.key("Delete")
    wait_message_box(run, known, f"the confirmation of the deletion of {ident}")
    run.shot(f"confirm-{ident}")
    run.key("Return")
    i = run.wait_request(code, after, f"the deletion of {ident}")
    if run.requests()[i][2] != ident:
        raise Failure(f"the deletion is not of {ident}: {run.requests()[i]}")
    run.wait_request(TAB_LISTS[page], i, f"the list reloaded after the deletion of {ident}")
    run.quiet(f"the list reloaded after the deletion of {ident}")


def check_export_file(path):
    """The file is the server's export the program names it: an HXServer export
    holding the default messages and the Effectifs and Synthèse models with
    their messages and actions."""
    import xml.etree.ElementTree as ElementTree
    if path.suffix != ".hxexport":
        raise Failure(f"the export file is not named as an HXServer export: {path}")
    try:
        root = ElementTree.parse(path).getroot()
    except ElementTree.ParseError as e:
        raise Failure(f"the export file is not XML: {e}")
    models = root.find("Models")
    names = [m.findtext("Name") for m in models.findall("Model")] if models is not None else []
    actions = [a.text for a in models.findall("Action")] if models is not None else []
    if root.tag != "HxExport" or root.find("DefaultMessages") is None or names != ["Effectifs", "Synthèse budgétaire"] \
            or not all(any(name in (a or "") for a in actions) for name in ("Lancement effectifs", "Synthèse par entité")):
        raise Failure(f"the export file is not the Effectifs and Synthèse models' export: {root.tag} {names} {actions}")


def wait_windows_back(run, known, why):
    """Waits until the program shows no window beyond `known`."""
    wait_for(run, lambda: not run.program_windows() - known,
             lambda: f"a window stayed ({why}): {[run.window_name(w) for w in run.program_windows() - known]}")
    run.quiet(why)


def demo_entity_of(kind, ident):
    """The entity of a questionnaire ("QId") or an answer ("AId") of the demo data."""
    import json
    workflow = json.loads((DEMO_DATA / "workflow.json").read_text(encoding="utf-8"))
    questionnaires = {str(q["Id"]): q for q in workflow["questionnaires"]}
    if kind == "AId":
        answer = next((a for a in workflow["answers"] if str(a["Id"]) == ident), None)
        ident = str(answer["QId"]) if answer else ""
    questionnaire = questionnaires.get(ident)
    return (questionnaire["Entity"], questionnaire["DateArrete"]) if questionnaire else (None, None)


def flow_reminder(run):
    """A follow-up sent from the answers window of the 31/12/2026 campaign to
    the entity that has not answered (E03), through the questionnaires sent to it."""
    run.start_server()
    run.start_program()
    token = connect(run, "admin", PASSWORDS["admin"])
    answers = open_campaign_answers(run, 1)
    run.xdotool("windowfocus", "--sync", answers, check=False)
    # E01 waits for validation, E02 is validated, E03 has no answer.
    run.key("Home", "Down", "Down")
    run.shot("entity")
    after = len(run.requests())
    known = run.program_windows()
    # The entities' menu opens with no entry on: Up goes to its last,
    # "Relancer l'entité".
    run.key("Menu")
    wait_popup(run, known, "the entities' menu")
    run.key("Up")
    run.shot("menu")
    run.key("Return")
    first = run.wait_request(FIRST_ACTION, after, "the model's follow-up action")
    if run.requests()[first][2] != "101":
        raise Failure(f"the follow-up action asked is not of the campaign's model: {run.requests()[first]}")
    form = run.wait_window("^Paramètres de la relance$", "the follow-up's form")
    run.shot("follow-up-form")
    run.key("Return")
    run.wait_no_window_of(form)
    launch = run.wait_request(LAUNCH, after, "the follow-up run")
    request = run.requests()[launch]
    xml = request_xml(request)
    ids = re.findall(r"<(QId|AId)>(\d+)</\1>", xml)
    concerned = {demo_entity_of(kind, ident) for kind, ident in ids}
    print("follow-up of", ids, "->", concerned)
    # E03 has not answered: it is followed up through the questionnaires sent to it.
    if request[1] != token or "<AutoSelect>0</AutoSelect>" not in xml or {kind for kind, _ in ids} != {"QId"} \
            or concerned != {("E03", "2026-12-31")}:
        raise Failure(f"the follow-up is not for E03 of the 31/12/2026 campaign alone: {request}")
    if "<DateArrete>2026-12-31T00:00:00</DateArrete>" not in xml:
        raise Failure(f"the follow-up does not name the campaign's date: {request}")
    if '<Message Id="203"' not in xml:
        raise Failure(f"the follow-up does not send the model's follow-up message: {request}")
    run.wait_request(POLL, launch, "the wait for the follow-up")
    run.shot("waiting")
    # The wait box closes by itself when the run ends: only the answers
    # window is left, and nothing was refreshed.
    wait_windows_back(run, known, "the wait box of the follow-up")
    run.shot("followed-up")
    polls = run.codes()[launch + 1:]
    if set(polls) != {POLL}:
        raise Failure(f"the follow-up's wait asked more than the run's state: {polls}")
    run.xdotool("windowfocus", "--sync", answers, check=False)
    run.key("Escape")
    run.wait_no_window_of(answers)
    run.assert_no_log_error("the follow-up")
    quit_and_check_logout(run, token)

# -- groups, a new campaign from the editors, the walk inside sub-windows ----
LIST_GROUPS, EDIT_GROUPS, LIST_HISTORY = "1066", "1067", "1029"
# The group window's "Valider et fermer" on its tool bar (no key runs it),
# from the window's top left corner.
GROUPS_COMMIT = (419, 14)
# The rights tree of a group: its categories sorted by caption, each opened,
# its rights under it. "Consulter l'historique" (right 2) is the third of
# "Liste", after "Campagne" and its 2 rights, "Exécution" and its 7.
HISTORY_RIGHT_ROW = 14


def group_rights(xml, gid):
    """The rights text of the group `gid` in an EditGroups request, right 0 last."""
    found = re.search(rf'<Group GId="{gid}" Rights="([01]{{128}})"', xml)
    if not found:
        raise Failure(f"the change does not carry group {gid}: {xml}")
    return found.group(1)


def flow_groups(run):
    """The administrator takes "Consulter l'historique" from the group
    "Consultation", the only group that gives it to "gestion": at its next
    logon gestion has no history tab, and its list is never asked for."""
    run.start_server()
    run.start_program()
    token = connect(run, "admin", PASSWORDS["admin"])
    main = run.wait_window(rf"^{MAIN_CAPTION}", "the main window")
    run.xdotool("windowsize", "--sync", main, "1400", "860", check=False)
    run.quiet("the window resized")
    known = run.program_windows()
    after = len(run.requests())
    run.click(main, *MAIN_BAR[True]["groups"])
    run.wait_request(LIST_GROUPS, after, "the groups listed")
    groups = run.wait_new_window(known, "the group window")
    if run.window_name(groups) != "Gérer les groupes":
        raise Failure(f"the group window's caption: {run.window_name(groups)!r}")
    run.quiet("the group window")
    # The groups sorted by name: "Campagnes budget", then "Consultation".
    run.key("Down")
    run.key("Tab", "Home", *(["Down"] * HISTORY_RIGHT_ROW), "space")
    run.shot("history-right-off")
    after = len(run.requests())
    run.click(groups, *GROUPS_COMMIT)
    i = run.wait_request(EDIT_GROUPS, after, "the groups' change")
    request = run.requests()[i]
    rights = group_rights(request_xml(request), 1)
    wanted = {0, 1, 3, 4, 7, 20, 21, 22, 23}
    given = {127 - n for n, c in enumerate(rights) if c == "1"}
    if request[1] != token or given != wanted:
        raise Failure(f"the change is not Consultation without right 2: rights {sorted(given)} in {request}")
    if request_xml(request).count("<Group ") != 1:
        raise Failure(f"groups left untouched were sent: {request}")
    run.wait_no_window_of(groups)
    run.shot("groups-committed")
    quit_and_check_logout(run, token, stop_server=False)
    # gestion's next logon: the tabs go models, actions, campaigns, messages,
    # and back to the models; the history is no longer among them.
    after = len(run.requests())
    run.start_program()
    token = connect(run, "gestion", PASSWORDS["gestion"], after)
    for code in (TAB_LISTS[1], TAB_LISTS[2], TAB_LISTS[4]):
        before = len(run.requests())
        run.key("ctrl+Tab")
        i = run.wait_request(code, before, "the next tab's list")
        if run.requests()[i][1] != token or LIST_HISTORY in run.codes()[before:]:
            raise Failure(f"the next tab did not load {code}: {run.requests()[before:]}")
        run.quiet("the next tab's list")
        run.shot(f"gestion-tab-{code}")
    before = len(run.requests())
    run.key("ctrl+Tab")
    run.shot("gestion-back-to-models")
    codes = run.codes()[after:]
    if LIST_HISTORY in codes or set(TAB_LISTS) & set(run.codes()[before:]):
        raise Failure(f"gestion's history tab is still there: {codes}")
    run.assert_no_log_error("the groups flow")
    quit_and_check_logout(run, token)


INSERT_MESSAGE, VIEW_MODEL, VIEW_MODEL_NO_RIGHTS, INSERT_ACTION, EDIT_MODEL = "1096", "1030", "1097", "1033", "1035"
LIST_MODELS, DB_METADATA = "1028", "1032"
# The new action's editor (it opens at a fixed size): its "Données" tab
# shows the root compartment's table list, which no key reaches, and its
# "Messages du modèle" tab, from the window's top left corner.
ROOT_TABLE_LIST = (245, 138)
MODEL_MESSAGES_TAB = (323, 84)
DEMO_ACTION_IDS = {str(i) for i in range(301, 312)}


def focus_main_list(run, main, rows):
    """The keyboard in the shown tab's list, `rows` down from its first row."""
    run.click(main, *LIST_EMPTY_SPOT)
    run.key("Home", *(["Down"] * rows))


def end_of_month(day):
    following = (day.replace(day=28) + datetime.timedelta(days=4)).replace(day=1)
    return following - datetime.timedelta(days=1)


def flow_new_campaign(run):
    """A campaign from scratch: a launch message added to the "Effectifs"
    model from the messages tab, seen in the model's editor, a launch action
    made for that model in the action editor, run with preview to two
    entities with that message, sent, and the new campaign listed."""
    date = end_of_month(datetime.date.today()).isoformat()
    run.start_server()
    run.start_program()
    token = connect(run, "admin", PASSWORDS["admin"])
    main = run.wait_window(rf"^{MAIN_CAPTION}", "the main window")
    run.xdotool("windowsize", "--sync", main, "1400", "860", check=False)
    run.quiet("the window resized")
    # The messages tab: the Budget group and its five messages, then the
    # Effectifs group and its launch message, whose model the new one joins.
    after = len(run.requests())
    run.click(main, *LIST_EMPTY_SPOT)
    run.key(*(["ctrl+Tab"] * 4))
    run.wait_request(TAB_LISTS[4], after, "the messages list")
    focus_main_list(run, main, 7)
    after = len(run.requests())
    popup(run, 1)  # "Ajouter au modèle"
    i = run.wait_request(VIEW_MODEL_NO_RIGHTS, after, "the model of the new message")
    if run.requests()[i][2] != "102":
        raise Failure(f"the message is not added to the Effectifs model: {run.requests()[i]}")
    editor = run.wait_window("^Ajouter un message$", "the message editor")
    # Its type first (a launch message), then its name, the three address
    # fields left empty, the subject and the body. The body keeps Tab and
    # Return: Shift+Tab goes back to the subject, Return there is OK.
    run.key("Tab")
    run.type("Lancement e2e")
    run.key("Tab", "Tab", "Tab", "Tab", "Tab")
    run.type("Bonjour, merci de remplir [[PUBLISH_URL]]")
    run.key("shift+Tab")
    run.type("Effectifs e2e au [[DATE_ARRETE]]")
    run.shot("message-editor")
    after = len(run.requests())
    run.key("Return")
    i = run.wait_request(INSERT_MESSAGE, after, "the new message")
    request = run.requests()[i]
    xml = request_xml(request)
    for part in ('Type="0" Name="Lancement e2e"', "<Subject>Effectifs e2e au [[DATE_ARRETE]]</Subject>",
                 "<BodyText>Bonjour, merci de remplir [[PUBLISH_URL]]</BodyText>"):
        if part not in xml:
            raise Failure(f"the new message does not carry {part}: {request}")
    if request[1:3] != [token, "102"]:
        raise Failure(f"the new message is not of the Effectifs model: {request}")
    run.wait_no_window_of(editor)
    run.wait_request(TAB_LISTS[4], i, "the messages reloaded")
    run.quiet("the messages reloaded")
    run.shot("message-added")
    # The model's editor lists it among the model's messages; closed unchanged.
    run.click(main, *LIST_EMPTY_SPOT)
    run.key("ctrl+Tab")
    focus_main_list(run, main, 2)
    after = len(run.requests())
    known = run.program_windows()
    popup(run, 4)  # "Editer"
    i = run.wait_request(VIEW_MODEL, after, "the model in its editor")
    if run.requests()[i][2] != "102":
        raise Failure(f"the editor shows another model: {run.requests()[i]}")
    model_editor = run.wait_new_window(known, "the model editor")
    run.shot("model-editor")
    run.key("Escape")
    run.wait_no_window_of(model_editor)
    # A new launch action for the model, in the actions tab.
    after = len(run.requests())
    run.click(main, *LIST_EMPTY_SPOT)
    run.key("ctrl+Tab")
    run.wait_request(TAB_LISTS[1], after, "the actions list")
    focus_main_list(run, main, 1)
    after = len(run.requests())
    popup(run, 4)  # "Ajouter"
    run.wait_request(LIST_MODELS, after, "the models to choose from")
    run.wait_window("^Sélectionnez un type et un modèle$", "the choice of the action's type and model")
    # "Lancement de campagne" is chosen; the questionnaire models: Budget 2027, Effectifs.
    run.key("Tab", "Home", "Down")
    run.shot("new-action-type")
    run.key("Return")
    i = run.wait_request(DB_METADATA, after, "the model's database for the editor")
    action_editor = run.wait_window("^Nouvelle action de lancement$", "the launch action editor")
    # Name, description, then past the time-out, the tab bar and the two
    # buttons: the address book, its e-mail axis, the assignment table, its
    # linking axis and the diffusion axes; the combo boxes take typed names.
    run.key("ctrl+a")
    run.type("Lancement effectifs e2e")
    run.key("Tab")
    run.type("Campagne de bout en bout")
    run.key("Tab", "Tab", "Tab", "Tab", "Tab")
    for name in ("ENTITES", "EMAIL", "ENTITES", "CODE"):
        run.type(name)
        run.key("Tab")
    run.key("space")
    run.shot("action-diffusion")
    # The root compartment's table: ENTITES, the first offered.
    run.key("ctrl+Tab")
    run.click(action_editor, *ROOT_TABLE_LIST)
    run.key("Down", "Return")
    run.shot("action-data")
    run.click(action_editor, *MODEL_MESSAGES_TAB)
    run.shot("action-model-messages")
    after = len(run.requests())
    run.key("Tab", "Return")
    i = run.wait_request(INSERT_ACTION, after, "the new action")
    request = run.requests()[i]
    xml = request_xml(request)
    if request[1:6] != [token, "0", "Lancement effectifs e2e", "Campagne de bout en bout", "102"]:
        raise Failure(f"the new action is not the launch of the Effectifs model: {request}")
    for part in ("<TableName>ENTITES</TableName>", "<AxeEMail>EMAIL</AxeEMail>",
                 "<AxeLinkAddrBook>CODE</AxeLinkAddrBook>", "<DiffusionAxis>CODE</DiffusionAxis>"):
        if part not in xml:
            raise Failure(f"the new action does not carry {part}: {request}")
    run.wait_no_window_of(action_editor)
    run.wait_request(TAB_LISTS[1], i, "the actions reloaded")
    run.quiet("the actions reloaded")
    run.shot("action-added")
    # The list keeps the new action selected: run with F9, the keyboard
    # back on the main window (no window manager hands it back).
    run.xdotool("windowfocus", "--sync", main, check=False)
    after = len(run.requests())
    run.key("F9")
    i = run.wait_request(ACTION_PARAMS, after, "the new action prepared")
    action_id = run.requests()[i][2]
    if action_id in DEMO_ACTION_IDS:
        raise Failure(f"the action run is not the new one: {run.requests()[i]}")
    dialog = run.wait_window(LAUNCH_CAPTION, "the launch dialog")
    for x, y in ENTITY_BOXES:
        run.click(dialog, x, y)
    run.shot("launch-dialog")
    known = run.program_windows()
    run.key("Return")
    launch = run.wait_request(LAUNCH, after, "the launch")
    request = run.requests()[launch]
    xml = request_xml(request)
    for part in ("<Preview>1</Preview>", 'Type="0" Name="Lancement e2e"', f"<DateArrete>{date}T00:00:00</DateArrete>",
                 ">E01<", ">E02<"):
        if part not in xml:
            raise Failure(f"the launch does not carry {part}: {request}")
    if request[2] != action_id or ">E03<" in xml:
        raise Failure(f"the launch is not the new action's to E01 and E02: {request}")
    listed = run.wait_request(PREVIEW_LIST, launch, "the preview's list")
    run_id = run.requests()[listed][2]
    preview = run.wait_new_window(known, "the preview window")
    run.shot("preview")
    run.click(preview, *SEND_BUTTON)
    sent = run.wait_request(SEND, listed, "the send of the previewed run")
    if run.requests()[sent][1:3] != [token, run_id]:
        raise Failure(f"the send is not of the previewed run {run_id}: {run.requests()[sent]}")
    run.wait_no_window_of(preview)
    # The campaigns tab: the Effectifs group holds the new campaign after
    # the one of 30/09/2026; its answers are those of the model at that date.
    after = len(run.requests())
    run.click(main, *LIST_EMPTY_SPOT)
    run.key("ctrl+Tab")
    run.wait_request(TAB_LISTS[2], after, "the campaigns list after the send")
    run.quiet("the campaigns list after the send")
    run.shot("campaigns")
    focus_main_list(run, main, 5)
    after = len(run.requests())
    popup(run, 3)  # "Réponses"
    i = run.wait_request(LIST_ANSWERS, after, "the answers of the new campaign")
    if "102" not in run.requests()[i] or not any(date in field for field in run.requests()[i]):
        raise Failure(f"the answers listed are not those of the new campaign: {run.requests()[i]}")
    answers = run.wait_window(ANSWERS_CAPTION, "the answers window of the new campaign")
    run.shot("new-campaign-answers")
    run.key("Escape")
    run.wait_no_window_of(answers)
    if EDIT_MODEL in run.codes():
        raise Failure(f"the model editor closed unchanged sent a change: {run.codes()}")
    run.assert_no_log_error("the new campaign")
    quit_and_check_logout(run, token)


# The answers window, the whole display in the walk (it opens maximised,
# which needs a window manager), its top bar in French on two rows ("Fermer"
# on the second), each list under its group box: its rows and tool bar buttons.
ANSWERS_ENTITY_ROWS = [(100, 115), (100, 134), (100, 153)]
ANSWERS_RECORD_ROWS = [(100, 593), (100, 612)]
ANSWERS_TOP_BAR = {"open-with": (630, 14), "open-with-menu": (701, 14), "delete-campaign-validations": (983, 14),
                   "polling": (1205, 14), "refresh": (1318, 14), "close": (40, 43)}
ANSWERS_DOWN_BAR = {"open-with": (448, 521), "open-with-menu": (520, 521), "delete": (574, 521),
                    "delete-answer-validations": (1140, 521)}


class WindowWalk(Walk):
    """The walk inside the program's sub-windows. A viewer the entry opened
    is looked at like any window, then closed with its own button: Escape
    leaves it open."""

    # Set while an entry that opens a viewer runs.
    opens_viewer = False

    def look(self, entry, known, after):
        run = self.run
        if self.opens_viewer:
            deadline = time.monotonic() + WAIT_SECONDS
            while time.monotonic() < deadline and not {VIEW_ANSWER, VIEW_SENT} & set(run.codes()[after:]):
                time.sleep(0.1)
        codes = run.codes()[after:]
        if {VIEW_ANSWER, VIEW_SENT} & set(codes):
            viewer = run.wait_window(VIEWER_CAPTION, f"the viewer {entry} opened", min_width=VIEWER_MIN_WIDTH)
            run.shot(f"{len(self.seen):02d}-viewer")
            close_viewer(run, viewer, answer=VIEW_ANSWER in codes)
        return super().look(entry, known, after)

    def entry(self, name, window, click=None, menu_steps=None, opens_viewer=False):
        """Runs one entry of `window`: a click at `click`, or the context menu
        of the control with the keyboard; then `menu_steps` down the menu
        that opened. Looks at what came."""
        run = self.run
        run.xdotool("windowfocus", "--sync", window, check=False)
        known = run.program_windows()
        after = len(run.requests())
        if click:
            run.click(window, *click)
        else:
            run.key("Menu")
        if menu_steps is not None:
            wait_popup(run, known, f"the menu of {name}")
            run.key(*(["Down"] * menu_steps), "Return")
        self.opens_viewer = opens_viewer
        try:
            result = self.look(name, known, after)
        finally:
            self.opens_viewer = False
        if result != "ok":
            raise Failure(f"{name} ended the session ({result})")

    def popup_entries(self, window, rows, count, name, viewers=()):
        """Every enabled entry of the context menu of the list row reached by
        clicking `rows` in turn (an entity, then one of its records); the
        entries `viewers` open a viewer."""
        for step in range(1, count + 1):
            for row in rows:
                self.run.click(window, *row)
            self.entry(f"{name} entry {step}", window, menu_steps=step, opens_viewer=step in viewers)


def open_walked_answers(run):
    """The admin's session and the answers window of the campaign of
    31/12/2026 at the display's corner, for the walk."""
    run.start_server()
    walk = WindowWalk(run, "admin")
    walk.start()
    answers = open_campaign_answers(run, 1)
    run.xdotool("windowmove", "--sync", answers, "0", "0", check=False)
    run.xdotool("windowsize", "--sync", answers, "1400", "860", check=False)
    run.quiet("the window resized")
    run.shot("answers")
    return walk, answers


def close_walked_answers(run, walk, answers):
    walk.entry("entities' tool bar close", answers, click=ANSWERS_TOP_BAR["close"])
    run.wait_no_window_of(answers)
    print(f"walked {len(walk.seen)} entries", flush=True)
    run.assert_no_log_error("the walk inside the windows")
    quit_and_check_logout(run, walk.token)


def flow_walk_answers(run):
    """Every entry of the answers window's context menus, on an answer
    waiting, a validated one and a questionnaire without answer, and of its
    tool bars where no menu holds them: nothing answers with a stand-in,
    leaves an error in the log or crashes."""
    walk, answers = open_walked_answers(run)
    e01, e02, e03 = ANSWERS_ENTITY_ROWS
    # The entities' menu on E01 (answered, waiting): expand, collapse, the
    # answer, the questionnaire sent, the answer to open with, the follow-up.
    walk.popup_entries(answers, [e01], 6, "entities' menu", viewers=(3, 4))
    # The answers' menu on E01's answer: expand, collapse, view, view sent,
    # open with, validate, invalidate; on E02's validated answer the comment
    # is seventh; on E03's questionnaire still open, the two closings.
    walk.popup_entries(answers, [e01, ANSWERS_RECORD_ROWS[0]], 7, "answers' menu", viewers=(3, 4))
    for row in (e02, ANSWERS_RECORD_ROWS[0]):
        run.click(answers, *row)
    walk.entry("answers' menu entry 7 on a validated answer", answers, menu_steps=7)
    for step in (4, 5):
        for row in (e03, ANSWERS_RECORD_ROWS[1]):
            run.click(answers, *row)
        walk.entry(f"answers' menu entry {step} on a questionnaire without answer", answers, menu_steps=step)
    # The tool bars' entries no menu holds, on E01 and its answer.
    for name, point in ANSWERS_DOWN_BAR.items():
        for step in ((1, 2) if name == "open-with-menu" else (None,)):
            for row in (e01, ANSWERS_RECORD_ROWS[0]):
                run.click(answers, *row)
            walk.entry(f"answers' tool bar {name} {step or ''}", answers, click=point, menu_steps=step)
    for name, point in ANSWERS_TOP_BAR.items():
        if name == "close":
            continue
        for step in ((1, 2) if name == "open-with-menu" else (None,)):
            run.click(answers, *e01)
            walk.entry(f"entities' tool bar {name} {step or ''}", answers, click=point, menu_steps=step)
    # Each document asked to open with the respondent's application went to the desktop.
    asked = sum(code in ("1102", "1103") for code in run.codes())
    if asked == 0 or len(run.opened()) != asked:
        raise Failure(f"{asked} documents asked to open with, {len(run.opened())} handed to the desktop")
    close_walked_answers(run, walk, answers)


def open_walked_viewer(run, answers, steps, code):
    """The viewer the answers' menu entry `steps` down opens on E01's answer."""
    for row in (ANSWERS_ENTITY_ROWS[0], ANSWERS_RECORD_ROWS[0]):
        run.click(answers, *row)
    after = len(run.requests())
    known = run.program_windows()
    popup(run, steps)
    run.wait_request(code, after, "the document in the viewer")
    viewer = run.wait_new_window(known, "the viewer", min_width=VIEWER_MIN_WIDTH)
    run.shot("viewer")
    return viewer


def flow_walk_viewer(run):
    """Every entry of the viewer opened from the answers window, on an
    answer (every button of its bar, the validation menus' entries with a
    comment, the comment box left, then without) and on the questionnaire
    sent (its export and close)."""
    walk, answers = open_walked_answers(run)
    viewer = open_walked_viewer(run, answers, 3, VIEW_ANSWER)
    for name in ("previous", "next", "print", "preview", "page-setup", "pdf", "pdf-setup", "xlsx"):
        walk.entry(f"viewer's {name}", viewer, click=VIEWER_BUTTONS[name])
    for name, step in (("validate", 1), ("invalidate", 1), ("validate", 2), ("invalidate", 2)):
        after = len(run.requests())
        walk.entry(f"viewer's {name} menu entry {step}", viewer, click=VIEWER_BUTTONS[name], menu_steps=step)
        if step == 2:
            code = VALIDATE if name == "validate" else INVALIDATE
            run.wait_request(code, after, f"the viewer's {name} without comment")
            run.wait_request(LIST_ANSWERS, after, "the answers reloaded")
    walk.entry("viewer's close", viewer, click=VIEWER_BUTTONS["close"])
    run.wait_no_window_of(viewer)
    viewer = open_walked_viewer(run, answers, 4, VIEW_SENT)
    walk.entry("sent viewer's xlsx", viewer, click=VIEWER_BUTTONS["document-xlsx"])
    walk.entry("sent viewer's close", viewer, click=VIEWER_BUTTONS["document-close"])
    run.wait_no_window_of(viewer)
    close_walked_answers(run, walk, answers)


# -- dates typed and text pasted in the viewer -------------------------------
# The flows "typed-dates-<language>-<locale>": the program run on E01's
# answer file (as the desktop runs it) in the interface language fr or en,
# under the locale C.UTF-8 ("c") or fr_FR.UTF-8 ("fr").
TYPED_DATES_LOCALES = {"c": "C.UTF-8", "fr": "fr_FR.UTF-8"}
TYPED_DATES_LANGUAGES = ("fr", "en")
# E2 "Date de saisie" and E3 "Priorité" from A2 with the arrows.
TO_E2, TO_E3 = ["Right"] * 4, ["Right"] * 4 + ["Down"]


def start_document_viewer(run, document, language, locale):
    """The program on `document` alone, in `language`, under `locale`: the
    language stored in the user's settings, the locale in LANG alone."""
    settings = run.home / ".config" / "Ombrel" / "settings.json"
    settings.parent.mkdir(parents=True, exist_ok=True)
    settings.parent.chmod(0o700)
    language_value = {"type": "integer", "data": 1 if language == "en" else 0}
    settings.write_text(json.dumps({"keys": {"Software": {"keys": {"Ombrel": {"keys": {"HXClient": {
        "values": {"IHMLanguage": language_value}}}}}}}}), encoding="utf-8")
    settings.chmod(0o600)
    for name in [n for n in run.env if n.startswith("LC_") or n == "LANGUAGE"]:
        run.env.pop(name)
    run.env["LANG"] = locale
    exe = run.build / "src" / "program" / "hxclient"
    run.program_log = open(run.root / "hxclient.log", "a")
    run.program = subprocess.Popen([str(exe), str(document)], env=run.env, stdout=run.program_log,
                                   stderr=subprocess.STDOUT)


def open_demo_answer(run, name, language, locale):
    """A copy of the demo's answer file `name` opened in the program alone
    (as the desktop opens it), in `language` under the locale `locale` ("c"
    or "fr"); its viewer, shown."""
    source = run.build / "tools" / "fakeserver" / "demo" / "questionnaires" / "answers" / f"{name}.qstx"
    document = run.outputs / f"{name}.qstx"
    shutil.copyfile(source, document)
    start_document_viewer(run, document, language, TYPED_DATES_LOCALES[locale])
    viewer = run.wait_window(rf"^{re.escape(name)}\.qstx$", "the viewer of the answer file", min_width=VIEWER_MIN_WIDTH)
    run.shot("viewer")
    return viewer


def select_cell(run, viewer, keys):
    run.xdotool("windowfocus", "--sync", viewer, check=False)
    run.click(viewer, *VIEWER_CELL_A2)
    run.key(*keys)


def shown_value(run, viewer, keys):
    """The text the viewer shows in the cell, as its Ctrl+C copies it."""
    run.put_on_clipboard("")
    select_cell(run, viewer, keys)
    run.key("ctrl+c")
    return run.clipboard_text().strip()


def read_date(text):
    """The date a cell's display text shows, whatever the order of its numbers; None for another text."""
    for pattern in ("%d/%m/%Y", "%m/%d/%Y", "%Y/%m/%d", "%d.%m.%Y", "%Y-%m-%d", "%d-%m-%Y"):
        try:
            return datetime.datetime.strptime(text, pattern).date()
        except ValueError:
            pass
    return None


def date_in_order(order, day, month, year):
    """The date written in the order `order` ("dmy", "mdy" or "ymd") with "/"."""
    parts = {"d": str(day), "m": f"{month:02d}", "y": str(year)}
    return "/".join(parts[c] for c in order)


class TypedDates:
    """Texts typed into E2 key by key (xdotool types them one by one), either
    on the cell (the editor opens with the first key) or after F2, which opens
    the calendar: the first key goes to the calendar's line."""

    def __init__(self, run, viewer, language):
        self.run, self.viewer, self.language = run, viewer, language
        self.known = run.program_windows()
        self.calendar_shot = False

    def type_into_e2(self, text, calendar):
        run = self.run
        select_cell(run, self.viewer, TO_E2)
        if calendar:
            run.key("F2")
            # The calendar as it opens, once, for a look.
            if not self.calendar_shot:
                run.shot(f"calendar-{self.language}")
                self.calendar_shot = True
        if text:
            run.xdotool("type", "--delay", "60", text)
        else:
            run.xdotool("type", "--delay", "60", "1")
            run.key("BackSpace")
        run.quiet(f"{text!r} typed into E2")
        run.key("Return")

    def refusal(self):
        """The message box of a refused text (its words in the interface
        language are the unit tests' to check; the screenshot shows them),
        closed; its caption, or None when none came."""
        run = self.run
        # The program has answered the text's Return: its box, if any, shows.
        run.quiet("the answer to the typed text")
        box = next((w for w in run.program_windows() - self.known if run.window_name(w) == MAIN_CAPTION), None)
        if not box:
            return None
        run.shot(f"refused-{self.language}")
        run.xdotool("windowfocus", "--sync", box, check=False)
        run.key("Return")
        run.wait_no_window_of(box)
        # The editor stays open on the refused text, its calendar
        # dropped down: Esc leaves the cell as it was.
        run.key("Escape")
        return run.window_name(box)

    def accepted(self, text, calendar, want):
        """`text` typed goes in: the viewer then shows the date `want`."""
        self.type_into_e2(text, calendar)
        said = self.refusal()
        if said is not None:
            raise Failure(f"{text!r} typed ({'calendar' if calendar else 'cell'}) was refused: {said!r}")
        shown = shown_value(self.run, self.viewer, TO_E2)
        if read_date(shown) != want:
            raise Failure(f"{text!r} typed ({'calendar' if calendar else 'cell'}) shows {shown!r}, not {want}")

    def refused(self, text, calendar, kept):
        """`text` typed is refused whole, with the component's message; the
        cell keeps the date `kept`."""
        self.type_into_e2(text, calendar)
        said = self.refusal()
        if said is None:
            raise Failure(f"{text!r} typed ({'calendar' if calendar else 'cell'}) was not refused")
        shown = shown_value(self.run, self.viewer, TO_E2)
        if read_date(shown) != kept:
            raise Failure(f"after {text!r} refused the cell shows {shown!r}, not {kept}")

    def order(self):
        """The order of the user's short date, found as a user finds it: the
        full date typed in each order until one goes in (15 March 2027)."""
        want = datetime.date(2027, 3, 15)
        for order in ("dmy", "mdy", "ymd"):
            self.type_into_e2(date_in_order(order, 15, 3, 2027), False)
            if self.refusal() is None:
                shown = shown_value(self.run, self.viewer, TO_E2)
                if read_date(shown) != want:
                    raise Failure(f"15 March 2027 typed in the order {order} shows {shown!r}")
                print(f"the short date's order: {order}")
                return order
        raise Failure("no order of 15 March 2027 with \"/\" went in")


def typed_dates_on_the_cell(run, viewer, dates, order, kept):
    """Typed on the cell: an impossible date is refused, an emptied text
    empties the cell, a full date goes in; the XLSX export holds it."""
    dates.refused(date_in_order(order, 31, 2, 2026), False, kept)
    dates.type_into_e2("", False)
    if dates.refusal() is not None or shown_value(run, viewer, TO_E2) != "":
        raise Failure("an emptied date did not empty the cell")
    dates.accepted(date_in_order(order, 17, 3, 2027), False, datetime.date(2027, 3, 17))
    return {export_viewer_xlsx(run, viewer, "typed-cell.xlsx", "document-xlsx"): {"E2": "2027-03-17"}}


def typed_dates_in_the_calendar(run, viewer, dates, order, kept):
    """After F2, in the calendar's line: another separator is refused, a
    short year goes in."""
    dates.refused(date_in_order(order, 21, 3, 2027).replace("/", "."), True, kept)
    century = datetime.date.today().year // 100 * 100
    dates.accepted(date_in_order(order, 22, 3, 27), True, datetime.date(century + 27, 3, 22))
    return {}


def typed_dates_digits_and_a_choice(run, viewer, dates, order, kept):
    """Digits alone typed on the cell are refused; "Basse" copied from
    another program and pasted into the list of E3 goes in; the XLSX export
    holds the pasted date and the choice."""
    dates.refused("15032027", False, kept)
    run.put_on_clipboard("Basse")
    select_cell(run, viewer, TO_E3)
    run.key("ctrl+v")
    run.shot("pasted")
    if shown_value(run, viewer, TO_E3) != "Basse":
        raise Failure("the pasted choice is not in E3")
    want = {"E2": kept.isoformat(), "E3": "Basse"}
    return {export_viewer_xlsx(run, viewer, "pasted.xlsx", "document-xlsx"): want}


def typed_dates_separator_and_refused_paste(run, viewer, dates, order, kept):
    """Another separator typed on the cell is refused; a pasted text that is
    no date is refused as a typed one is, said, and the cell keeps its date."""
    dates.refused(date_in_order(order, 15, 3, 2027).replace("/", "-"), False, kept)
    run.put_on_clipboard("15032027")
    select_cell(run, viewer, TO_E2)
    run.key("ctrl+v")
    said = next((w for w in run.program_windows() - dates.known if run.window_name(w) == MAIN_CAPTION), None)
    if said is None:
        run.shot("paste-not-refused")
        raise Failure("a pasted text that is no date was not refused")
    run.xdotool("windowfocus", "--sync", said, check=False)
    run.key("Return")
    run.wait_no_window_of(said)
    if read_date(shown_value(run, viewer, TO_E2)) != kept:
        raise Failure("a refused paste changed the cell")
    return {}


# What each flow tries beyond what they all do: each its own share, so that
# no two flows type the same texts into the same kind of place.
TYPED_DATES_SHARES = {
    ("fr", "c"): typed_dates_on_the_cell,
    ("fr", "fr"): typed_dates_in_the_calendar,
    ("en", "c"): typed_dates_digits_and_a_choice,
    ("en", "fr"): typed_dates_separator_and_refused_paste,
}


def flow_typed_dates(run, language, locale):
    """E01's answer file opened in the program (as the desktop opens it).
    Every flow finds the order of its short date as a user does, then in
    that order types key by key into "Date de saisie" (E2) a short year on
    the cell and a full date in the calendar's line after F2 (the calendar
    in its language), both stored as typed, and pastes a date copied from
    another program. Each then does its own share (TYPED_DATES_SHARES):
    impossible dates, digits alone and other separators refused whole with
    the component's message, an emptied text emptying the cell, a short
    year in the calendar, a choice pasted into the list of E3 ("Basse"), a
    refused paste; the XLSX exports hold the values the viewer shows."""
    viewer = open_demo_answer(run, "budget-2026-12-E01", language, locale)
    shown = shown_value(run, viewer, TO_E2)
    if read_date(shown) != datetime.date(2026, 11, 19):
        raise Failure(f"E2 does not show 19/11/2026 at start: {shown!r}")
    dates = TypedDates(run, viewer, language)
    order = dates.order()
    century = datetime.date.today().year // 100 * 100
    dates.accepted(date_in_order(order, 16, 3, 27), False, datetime.date(century + 27, 3, 16))
    dates.accepted(date_in_order(order, 20, 3, 2027), True, datetime.date(2027, 3, 20))
    # Pasted: a date copied from another program.
    run.put_on_clipboard(date_in_order(order, 28, 3, 2027) + "\n")
    select_cell(run, viewer, TO_E2)
    run.key("ctrl+v")
    if dates.refusal() is not None:
        raise Failure("the pasted date was refused")
    kept = datetime.date(2027, 3, 28)
    if read_date(shown_value(run, viewer, TO_E2)) != kept:
        raise Failure("the pasted date is not in E2")
    exported = TYPED_DATES_SHARES[(language, locale)](run, viewer, dates, order, kept)
    for path, want in exported.items():
        got = xlsx_cells(run, path, "Fonctionnement", list(want))
        if got != want:
            raise Failure(f"{path.name} holds {got}, not {want}")
    run.assert_no_log_error("typed dates")
    close_desktop_viewer(run, viewer)
    run.wait_program_end()


# -- numbers typed in the viewer -----------------------------------------------
# The flows "typed-numbers-<language>-<locale>": the complete questionnaire's
# answer file opened in the program (as the desktop opens it) in the interface
# language fr or en, under C.UTF-8, which gives no regional settings (numbers
# then follow the interface language), or fr_FR.UTF-8.
TYPED_NUMBERS_SEPARATOR = {"fr": ",", "en": "."}
# From A3 of the first sheet, "Taux de remplissage" (B5, a decimal from 0 to 100).
TO_RATE = ["Tab"] * 3
# From the first cell of "Lignes", the first line's quantity (B4) and amount
# (F4, the quantity times the unit price, 4.5 in the answer).
TO_QUANTITY = ["Down"] * 3 + ["Right"]
TO_AMOUNT = ["Down"] * 3 + ["Right"] * 5


def flow_typed_numbers(run, language, locale):
    """Numbers typed key by key into the rate (B5) go in with the interface
    language's decimal separator and are refused with the other; the rule's
    bounds are said with it; the cells show it (the typed rate, an amount
    computed from a stored price) as Ctrl+C copies them; the XLSX export
    holds the numbers."""
    viewer = open_demo_answer(run, "complete-2026-12-E01", language, locale)
    point = TYPED_NUMBERS_SEPARATOR[language]
    other = TYPED_NUMBERS_SEPARATOR["en" if language == "fr" else "fr"]

    def to_cell(first, keys):
        run.xdotool("windowfocus", "--sync", viewer, check=False)
        run.click(viewer, *first)
        run.key(*keys)

    def copied(first, keys):
        run.put_on_clipboard("")
        to_cell(first, keys)
        run.key("ctrl+c")
        return run.clipboard_text().strip()

    # Typed with the interface language's separator: in, and shown so (the
    # rate's own rule, a multiple of 5, marks the cell and keeps the value).
    to_cell(COMPLETE_IDENTITY_A3, TO_RATE)
    complete_input(run, viewer, f"12{point}5", None, "rate-good")
    rate = copied(COMPLETE_IDENTITY_A3, TO_RATE)
    if rate != f"12{point}5":
        raise Failure(f"12{point}5 typed into the rate shows {rate!r}")
    # With the other separator: refused, the cell keeps its value.
    numeric = "n'est pas une valeur numérique" if language == "fr" else "is not a numeric value"
    to_cell(COMPLETE_IDENTITY_A3, TO_RATE)
    complete_input(run, viewer, f"12{other}5", numeric, "rate-other-separator")
    # Past the bound: the rule's bounds in the same separator (the box's
    # screenshot shows them).
    between = f"0{point}00 et 100{point}00" if language == "fr" else f"0{point}00 and 100{point}00"
    to_cell(COMPLETE_IDENTITY_A3, TO_RATE)
    complete_input(run, viewer, "150", between, "rate-past-bound")
    rate = copied(COMPLETE_IDENTITY_A3, TO_RATE)
    if rate != f"12{point}5":
        raise Failure(f"after the refusals the rate shows {rate!r}, not 12{point}5")
    # A number computed from the answer's unit price is shown with the
    # separator too: 300 times 4.5, in the amounts' format for 1000 and up
    # (one decimal, thousands grouped with the language's separator).
    turn_page(run, viewer)
    to_cell(COMPLETE_FIRST_CELL, TO_QUANTITY)
    complete_input(run, viewer, "300", None, "quantity")
    # A copied text that holds the list separator comes quoted.
    amount = copied(COMPLETE_FIRST_CELL, TO_AMOUNT).strip('"')
    if not amount.endswith(f"350{point}0") or re.sub(r"\D", "", amount) != "13500":
        run.shot("amount")
        raise Failure(f"the first line's amount shows {amount!r}, not 1350{point}0 with its thousands grouped")
    run.shot("typed")
    path = export_viewer_xlsx(run, viewer, "typed-numbers.xlsx", "document-xlsx")
    got = xlsx_cells(run, path, "Identité", ["B5"])
    if got != {"B5": 12.5}:
        raise Failure(f"{path.name} holds {got}, not the number 12.5")
    run.assert_no_log_error("typed numbers")
    close_desktop_viewer(run, viewer)
    run.wait_program_end()


# -- the complete questionnaire ---------------------------------------------
# The campaign of the demo's complete questionnaire: the last row of the
# campaigns tab; E01's answer is the only one.
COMPLETE_CAMPAIGN_ROW = 5
# A point in A3 of the first sheet, the first row under its two frozen ones
# (rows of 30 and 36 pixels), from the viewer's top left corner; the other
# sheets' first inputs are reached from their first cell with Tab.
COMPLETE_IDENTITY_A3 = (100, 136)
COMPLETE_FIRST_CELL = (100, 68)
# Each input in turn: the keys that reach it (Tab: the next input cell), the
# texts that break its rules with the message each shows in a box (None: a
# validation rule's, which marks the cell and keeps the value), the text kept.
# Texts in plain ASCII: xdotool types them key by key (others go through the
# clipboard, which pastes into the cell instead of typing).
TOO_LONG = "Une entite au nom vraiment trop long"
COMPLETE_IDENTITY_INPUTS = [
    (["Tab"], [(TOO_LONG, "dépasse 30 caractères"), ("X", None)],
     "Siege social"),
    (["Tab"], [("abc", "abc n'est pas une valeur entière."), ("6000", None)], "300"),
    (["Tab"], [("150", "La valeur doit être comprise entre"), ("42", None)], "45"),
    # The lists, the check box, the options, the date, the time and the
    # scroll bar take their input through their own editors, not typed here.
]
COMPLETE_LINES_INPUTS = [
    (["Tab", "Tab", "Tab", "Tab", "Tab", "Tab"], [("Papier", "Chaque produit ne doit figurer qu'une fois.")], "Toner"),
    (["Tab"], [("x3", "x3 n'est pas une valeur entière.")], "25"),
    (["Tab"], [("abc", "abc n'est pas une valeur numérique.")], "40"),
    (["Tab"], [], "Logiciel"),
    (["Tab"], [], "boite"),
]
COMPLETE_SITE_INPUTS = [
    (["Tab", "Tab"], [("9999", None)], "150"),
]
COMPLETE_ANNEX_INPUTS = [
    (["Tab"], [("interdit", None)], "RAS"),
]
# The inputs reached with a click, per sheet: (point in the viewer, bad texts
# with their messages, good text). A list of fixed items goes to the item its
# keys spell (keys typed apart, a pause between them, start the spelling
# over: "N", then "o" goes to "Ouest", not "Nord"); the date editor takes the
# date typed.
COMPLETE_IDENTITY_CLICKED = [
    ((345, 187), [], ("N", "o")),                                                              # B6, the region
    ((345, 265), [("01/01/1990", "La date doit être comprise entre le")], "15/03/2020"),     # B10, the date
    ((345, 363), [], "Chiffres provisoires"),                                                  # B15, the remark
]
COMPLETE_LINES_CLICKED = [((290, 245), [], "Ma")]                                              # B10, a product of the lines
# The charts' sheet has an outline on its rows and its columns: its cells
# start past the outline's margins (16 pixels a level and one more, and 5).
COMPLETE_CHARTS_CLICKED = [((227, 225), [], "Sans objet")]                                     # B7, the comment
COMPLETE_SITE_CLICKED = [((280, 88), [], "Paris Nation"), ((280, 128), [], "To")]              # B2 and B4 of Paris
COMPLETE_PDF_TEXTS = ("Questionnaire complet", "Contrôle de la démonstration", "Siege social", "Toner",
                      "Paris Nation", "Lyon Part-Dieu", "Graphiques", "Réponse de démonstration")
# The PDF export's protection, from the questionnaire's printing settings.
COMPLETE_PDF_PASSWORD = "lecture"
# The first sheet's links, each clicked (a point in the viewer): the outside
# address and the mail address go to the desktop; the others show a cell of
# another sheet, whose text is copied from the cell reached with `keys` from
# the one the link selects (None: that cell itself), or from a point clicked
# on the sheet shown.
COMPLETE_LINKS_OUT = [((345, 304), "https://www.example.org/"),                                # B12, the site
                      ((100, 461), "mailto:controle@demo.localhost")]                          # A20, the mail
COMPLETE_LINKS_IN = [
    ((100, 441), None, None, "Cartouches", 1),                                                 # A19, the 2nd product
    ((100, 422), None, ["Home"] + ["Up"] * 12 + ["Down"] * 3, "Papier", 1),                    # A18, the lines' sheet
    ((100, 481), (280, 88), ["Down"], "70", 4),                                                # A21, the site of Lyon (B3)
]
# The unit price is not exportable: the export leaves it out, the view shows it.
COMPLETE_XLSX_CELLS = {
    "Identité": {"B3": "Siege social", "B4": 300, "B5": 45, "B6": "Ouest", "B10": "2020-03-15",
                 "B15": "Chiffres provisoires"},
    "Lignes": {"A5": "Toner", "B5": 25, "C5": None, "D5": "Logiciel", "E5": "boite", "B10": "Maintenance"},
    "Graphiques": {"B7": "Sans objet"},
    "Paris": {"B1": "Paris", "B2": "Paris Nation", "B3": 150, "B4": "Toner"},
    "Annexe": {"B3": "RAS"},
}


def complete_input(run, viewer, text, message=None, step=""):
    """`text` typed key by key into the cell that has the keyboard, then
    Return; a tuple of texts is typed one after the other with a pause of
    well over the keyboard's input interval between them. With `message`,
    the box that must open says it and is closed, and the edit left with
    Escape; without, no window may open."""
    known = run.program_windows()
    for n, piece in enumerate(text if isinstance(text, tuple) else (text,)):
        if n:
            # The pause is the user's own, and what is tested: a list spells
            # an item from the keys typed within its input interval of each
            # other, timed as the program reads them, and starts over after
            # a longer pause. The program has read the piece before (type
            # waits for it), so nothing else can shorten it.
            time.sleep(1.5)
        run.type(piece)
    run.key("Return")
    new = [w for w in run.program_windows() if w not in known]
    if message is None:
        # A list the click opened late, after `known`, is new too: a busy
        # program closes it on Return in its own time.
        deadline = time.monotonic() + WAIT_SECONDS
        while new and time.monotonic() < deadline:
            time.sleep(POLL_SECONDS)
            new = [w for w in run.program_windows() if w not in known]
        if new:
            run.shot(f"unexpected-{step}")
            raise Failure(f"typing {text!r} ({step}) opened a window: {run.copied_box_text(new[0])!r}")
        return
    # A busy program shows its box in its own time.
    deadline = time.monotonic() + WAIT_SECONDS
    while not new and time.monotonic() < deadline:
        time.sleep(POLL_SECONDS)
        new = [w for w in run.program_windows() if w not in known]
    if not new:
        run.shot(f"no-box-{step}")
        raise Failure(f"typing {text!r} ({step}) showed no message, expected {message!r}")
    run.shot(f"box-{step}")
    # The box is one of the new windows (a cell editor's pop-up may be another).
    said, box = "", new[0]
    for _ in range(2):
        for window in new:
            said = run.copied_box_text(window)
            if said:
                box = window
                break
        if said:
            break
        run.quiet(f"the box of {text!r} drawn")
    # The warning boxes of refused inputs give no text to Ctrl+C: their
    # screenshot shows it; a text read must be the rule's.
    if said and message not in said:
        raise Failure(f"typing {text!r} ({step}) said {said!r}, expected {message!r}")
    print(f"typing {text!r} ({step}): a box, {said or 'its text in the screenshot'}; expected {message!r}")
    run.xdotool("windowfocus", "--sync", box, check=False)
    run.key("Return")
    run.wait_no_window_of(box)
    run.xdotool("windowfocus", "--sync", viewer, check=False)
    run.key("Escape")


def complete_inputs(run, viewer, cell, inputs, page):
    """From `cell` (a point clicked in the viewer), each (keys to the next
    input, bad texts with their messages, good text) of `inputs` in turn."""
    run.xdotool("windowfocus", "--sync", viewer, check=False)
    run.click(viewer, *cell)
    for n, (keys, bad, good) in enumerate(inputs):
        if keys:
            run.key(*keys)
        for k, (text, message) in enumerate(bad):
            complete_input(run, viewer, text, message, f"{page}-{n}-bad{k}")
        if good is not None:
            complete_input(run, viewer, good, None, f"{page}-{n}-good")
    run.shot(f"{page}-typed")


def viewer_picture(run, viewer):
    """The viewer window's pixels, to tell when what it shows has changed."""
    return run.picture(viewer)


def complete_clicked(run, viewer, inputs, page):
    """Each (point, bad texts with their messages, good text) of `inputs`:
    the cell at the point clicked, then typed into."""
    for n, (point, bad, good) in enumerate(inputs):
        complete_inputs(run, viewer, point, [([], bad, good)], f"{page}-clicked{n}")


def copied_cell(run, viewer, keys=None, point=None):
    """The text of the viewer's cell reached with `keys` (after a click at
    `point`), as its Ctrl+C copies it."""
    run.put_on_clipboard("")
    run.xdotool("windowfocus", "--sync", viewer, check=False)
    if point:
        run.click(viewer, *point)
    if keys:
        run.key(*keys)
        run.shot("copied-cell")
    run.key("ctrl+c")
    return run.clipboard_text().strip()


def complete_links(run, viewer):
    """Each link of the first sheet clicked, its effect checked: the desktop
    asked to open the outside and mail addresses, the other sheet's cell
    shown; the viewer goes back to the first sheet after each."""
    for n, (point, address) in enumerate(COMPLETE_LINKS_OUT):
        before = len(run.opened())
        run.xdotool("windowfocus", "--sync", viewer, check=False)
        run.click(viewer, *point)
        deadline = time.monotonic() + WAIT_SECONDS
        while len(run.opened()) == before and time.monotonic() < deadline:
            time.sleep(POLL_SECONDS)
        run.shot(f"link-out{n}")
        if run.opened()[before:] != [address]:
            raise Failure(f"the link at {point} opened {run.opened()[before:]}, expected {address!r}")
    for n, (point, there, keys, want, back) in enumerate(COMPLETE_LINKS_IN):
        known = run.program_windows()
        run.xdotool("windowfocus", "--sync", viewer, check=False)
        run.click(viewer, *point)
        run.shot(f"link-in{n}")
        got = copied_cell(run, viewer, keys, there)
        if got != want:
            raise Failure(f"the link at {point} showed {got!r}, expected {want!r}")
        if [w for w in run.program_windows() if w not in known]:
            raise Failure(f"the link at {point} opened a window")
        for _ in range(back):
            viewer_button(run, viewer, "previous")
    run.shot("links-followed")


def flow_viewer_complete(run):
    """The demo's complete questionnaire in the viewer: every sheet shown,
    every input typed into as a user types (each rule's message for a value
    that breaks it, the good value kept), the answer validated, its print
    preview, its PDF (pdftotext) and its XLSX (openpyxl); no box but the
    rules' own messages, no error in the log."""
    run.start_server()
    run.start_program()
    token = connect(run, "admin", PASSWORDS["admin"])
    answers = open_campaign_answers(run, COMPLETE_CAMPAIGN_ROW)
    select_entity_answer(run, answers, 0, False)
    known = run.program_windows()
    popup(run, 3)  # "Visualiser la réponse"
    viewer = run.wait_new_window(known, "the viewer of the complete answer", min_width=VIEWER_MIN_WIDTH)
    if "Questionnaire complet" not in run.window_name(viewer) and ".qstx" not in run.window_name(viewer):
        raise Failure(f"the viewer's caption: {run.window_name(viewer)!r}")
    # Every sheet the respondent sees, in turn, back to the first.
    # A sheet with ten charts takes a while to draw: each turn waits for the
    # window to change before its picture is taken.
    seen = [viewer_picture(run, viewer)]
    for page in ("identity", "lines", "charts", "site-paris", "site-lyon", "annex"):
        run.shot(f"sheet-{page}")
        known = run.program_windows()
        turn_page(run, viewer)
        seen.append(viewer_picture(run, viewer))
        if seen[-1] == seen[-2]:
            raise Failure(f"turning from the sheet {page} changed nothing")
        if [w for w in run.program_windows() if w not in known]:
            raise Failure(f"turning from the sheet {page} opened a window")
    if len(set(seen[:-1])) != 6:
        raise Failure(f"the six sheets showed {len(set(seen[:-1]))} different pictures")
    run.shot("back-to-first")
    complete_inputs(run, viewer, COMPLETE_IDENTITY_A3, COMPLETE_IDENTITY_INPUTS, "identity")
    complete_clicked(run, viewer, COMPLETE_IDENTITY_CLICKED, "identity")
    complete_links(run, viewer)
    turn_page(run, viewer)
    complete_inputs(run, viewer, COMPLETE_FIRST_CELL, COMPLETE_LINES_INPUTS, "lines")
    complete_clicked(run, viewer, COMPLETE_LINES_CLICKED, "lines")
    turn_page(run, viewer)
    complete_clicked(run, viewer, COMPLETE_CHARTS_CLICKED, "charts")
    turn_page(run, viewer)
    complete_inputs(run, viewer, COMPLETE_FIRST_CELL, COMPLETE_SITE_INPUTS, "site")
    complete_clicked(run, viewer, COMPLETE_SITE_CLICKED, "site")
    for _ in range(2):
        turn_page(run, viewer)
    complete_inputs(run, viewer, COMPLETE_FIRST_CELL, COMPLETE_ANNEX_INPUTS, "annex")
    # Validated without a comment.
    after = len(run.requests())
    known = run.program_windows()
    viewer_button(run, viewer, "validate")
    wait_popup(run, known, "the viewer's validation menu")
    run.key("Down", "Down", "Return")
    run.wait_request(VALIDATE, after, "the validation of the complete answer")
    run.wait_request(LIST_ANSWERS, after, "the answers reloaded")
    run.quiet("the answers reloaded")
    # The print preview of the first sheet (the annex shown last prints nothing).
    turn_page(run, viewer)
    known = viewer_print_preview(run, viewer)
    # The PDF of every printable sheet.
    pdf = run.outputs / "complet.pdf"
    viewer_button(run, viewer, "pdf")
    run.wait_new_window(known, "the file dialog of the PDF export")
    save_as(run, pdf, "the PDF export")
    run.close_windows_since(known, "after the PDF export")
    if subprocess.run(["qpdf", "--check", str(pdf)], capture_output=True).returncode == 0:
        raise Failure("the PDF opened without its password")
    qpdf = subprocess.run(["qpdf", f"--password={COMPLETE_PDF_PASSWORD}", "--check", str(pdf)], capture_output=True,
                          text=True)
    # Protected as the questionnaire says: its user password, text copy allowed, no change.
    if qpdf.returncode != 0 or any(want not in qpdf.stdout for want in (
            f"User password = {COMPLETE_PDF_PASSWORD}", "extract for any purpose: allowed",
            "modify other: not allowed")):
        raise Failure(f"qpdf --check refused the PDF: {qpdf.stdout} {qpdf.stderr}")
    text = subprocess.run(["pdftotext", "-upw", COMPLETE_PDF_PASSWORD, "-layout", str(pdf), "-"], capture_output=True,
                          text=True).stdout
    for want in COMPLETE_PDF_TEXTS:
        if want not in text:
            raise Failure(f"the PDF does not show {want!r}: {text[:3000]!r}")
    if "Texte libre" in text:
        raise Failure("the PDF shows the annex, which is not printable")
    # The workbook, with what was typed.
    xlsx = export_viewer_xlsx(run, viewer, "complet.xlsx")
    names = subprocess.run(["/usr/bin/python3", "-c", "import sys, openpyxl\n"
                            "print('\\n'.join(openpyxl.load_workbook(sys.argv[1]).sheetnames))", str(xlsx)],
                           capture_output=True, text=True).stdout.split("\n")
    if "Interne" in names or "Listes" not in names:
        raise Failure(f"the export's sheets: {names} (the host's own sheet is never exported, the lists are)")
    for sheet, cells in COMPLETE_XLSX_CELLS.items():
        got = xlsx_cells(run, xlsx, sheet, list(cells))
        if got != cells:
            raise Failure(f"the export's {sheet} holds {got}, expected {cells}")
    check_package(xlsx)
    close_viewer(run, viewer)
    run.xdotool("windowfocus", "--sync", answers, check=False)
    run.key("Escape")
    run.wait_no_window_of(answers)
    run.assert_no_log_error("the complete questionnaire")

# -- the lists' filters and group box -------------------------------------
# The fills the lists draw their header's filter buttons and the group box's
# column buttons with: a flow finds them on the screen by these colours.
GRID_BUTTON_FILL = bytes((0xe3, 0xef, 0xff))
GRID_BUTTON_FILTERED = bytes((0xff, 0xd8, 0x8a))
# A filter button's inside (its frame left out), in pixels.
GRID_BUTTON_INSIDE = 12
# A point in the left half of the first column of a list along the window's
# left edge, from that edge.
GRID_FIRST_COLUMN_LEFT = 10
# A data row of a list, in pixels.
GRID_ROW_HEIGHT = 19


def window_pixels(run, window):
    """(width, height, RGB bytes) of what the window shows."""
    data = subprocess.run(["import", "-window", window, "-depth", "8", "ppm:-"], capture_output=True, env=run.env,
                          check=True, timeout=30).stdout
    header = re.match(rb"P6\s+(\d+)\s+(\d+)\s+(\d+)\s", data)
    if not header or header.group(3) != b"255":
        raise Failure("the window's picture is no 8-bit PPM")
    width, height = int(header.group(1)), int(header.group(2))
    return width, height, data[header.end():header.end() + width * height * 3]


def colour_runs(pixels, colour):
    """Every horizontal run of `colour`: (y, first x, length)."""
    width, height, data = pixels
    runs = []
    for y in range(height):
        row = data[y * width * 3:(y + 1) * width * 3]
        i = row.find(colour)
        while i >= 0:
            if i % 3:
                i = row.find(colour, i + 1)
                continue
            x = first = i // 3
            while x < width and row[x * 3:x * 3 + 3] == colour:
                x += 1
            runs.append((y, first, x - first))
            i = row.find(colour, x * 3)
    return runs


def grid_boxes(run, window, colour, inside):
    """The centres of the boxes of `colour` whose rows run `inside` pixels
    (exactly; None: 20 and more), left to right then top to bottom."""
    rows = {}
    for y, x, length in colour_runs(window_pixels(run, window), colour):
        if length == inside or (inside is None and length >= 20):
            rows.setdefault((x, length), []).append(y)
    spans = []
    for (x, length), ys in rows.items():
        # One box per run of rows (a caption or an arrow cuts a few); the
        # lists of a window stand one over the other.
        ys.sort()
        start = ys[0]
        for previous, y in zip(ys, ys[1:] + [None]):
            if y is None or y > previous + 16:
                if previous - start >= 2:
                    spans.append((x, length, start, previous))
                if y is not None:
                    start = y
    # The rows a caption cuts are pieces of the box its whole rows make.
    whole = [(x, length, top, bottom) for x, length, top, bottom in spans
             if not any(ox <= x and x + length <= ox + olength and (ox, olength) != (x, length)
                        and otop <= bottom + 2 and top <= obottom + 2
                        for ox, olength, otop, obottom in spans)]
    boxes = [(x + length // 2, (top + bottom) // 2) for x, length, top, bottom in whole]
    return sorted(boxes, key=lambda b: (b[1] // 40, b[0]))


def filter_buttons(run, window, filtered=False):
    return grid_boxes(run, window, GRID_BUTTON_FILTERED if filtered else GRID_BUTTON_FILL, GRID_BUTTON_INSIDE)


def group_buttons(run, window):
    return grid_boxes(run, window, GRID_BUTTON_FILL, None)


def drag(run, window, start, end):
    """The left button held from `start` to `end`, through the way between, as a hand drags."""
    run.xdotool("mousemove", "--window", window, str(start[0]), str(start[1]))
    run.xdotool("mousedown", "1")
    run.quiet("the button down to drag")
    for step in range(1, 7):
        x = start[0] + (end[0] - start[0]) * step // 6
        y = start[1] + (end[1] - start[1]) * step // 6
        run.xdotool("mousemove", "--window", window, str(x), str(y))
        run.quiet(f"the drag at {x},{y}")
    run.xdotool("mouseup", "1")
    run.quiet("the drop")


def open_filter_list(run, window, button, steps, why):
    """The filter list of the column whose button is `button`, its entry
    `steps` down from the one marked, picked with Return."""
    known = run.program_windows()
    run.click(window, *button)
    run.wait_new_window(known, f"the filter list ({why})")
    run.shot(f"filter-list-{why}")
    run.key(*(["Down"] * steps) if steps > 0 else (["Up"] * -steps))
    run.key("Return")


def custom_filter(run, window, button, first, second, join_or, why):
    """The custom filter of the column, from the "(Custom...)" entry of its
    list: two conditions, each (operator steps down, value), joined by AND or OR."""
    known = run.program_windows()
    run.click(window, *button)
    run.wait_new_window(known, f"the filter list ({why})")
    run.key("Home", "Down", "Return")
    dialog = run.wait_window("^(Fitre personnalisé|Custom Filter)$", f"the custom filter ({why})")
    run.key(*(["Down"] * first[0]), "Tab")
    run.type(first[1])
    # The checked one of AND and OR has the keyboard.
    run.key("Tab", *(["Right"] if join_or else []), "Tab")
    # The second operator's empty first entry: no second condition.
    if second[0]:
        run.key(*(["Down"] * second[0]), "Tab")
        run.type(second[1])
    run.shot(f"custom-filter-{why}")
    # Return goes to OK from the boxes.
    run.key("Return")
    run.wait_no_window_of(dialog)


def open_answers_of_row(run, main, row):
    """The answers window of the campaign on row `row` of the campaigns list
    (clicked, under the header)."""
    run.xdotool("windowfocus", "--sync", main, check=False)
    header = filter_buttons(run, main)[0]
    run.click(main, header[0], header[1] + GRID_ROW_HEIGHT * (row + 1))
    after = len(run.requests())
    popup(run, 3)
    run.wait_request(LIST_ANSWERS, after, "the answers of the campaign")
    return run.wait_window(ANSWERS_CAPTION, "the answers window")


def answers_of_row(run, main, row):
    """The title of the answers window of the campaign on row `row` of the
    campaigns list, the window closed again."""
    answers = open_answers_of_row(run, main, row)
    name = run.window_name(answers)
    run.key("Escape")
    run.wait_no_window_of(answers)
    return name


def group_by_header(run, window, button, why):
    """The column whose filter button is `button` dragged by its caption into
    the group box just over the header; returns the group box's button."""
    drag(run, window, (button[0] - 30, button[1]), (button[0] - 30, button[1] - 26))
    run.shot(f"grouped-{why}")
    chips = group_buttons(run, window)
    expect_boxes(run, chips, 1, f"grouped columns ({why})")
    return chips[0]


def ungroup_to_first(run, window, chip, why):
    """The grouped column's button `chip` dragged out of the group box onto
    the left half of the header's first column, at the window's left edge:
    it shows again before it."""
    # A grouped column's caption can leave a run of the button's fill as wide
    # as a filter button's inside: the header's buttons are the ones under it.
    first = next(b for b in filter_buttons(run, window) if b[1] > chip[1] + GRID_ROW_HEIGHT // 2)
    drag(run, window, chip, (GRID_FIRST_COLUMN_LEFT, first[1]))
    run.shot(f"ungrouped-{why}")
    expect_boxes(run, group_buttons(run, window), 0, f"grouped columns ({why})")


def expect_boxes(run, found, count, what):
    if len(found) != count:
        run.shot("unexpected")
        raise Failure(f"{len(found)} {what} instead of {count}: {found}")


def stored_grid_layout(run, grid_class):
    """The values of the stored layout of `grid_class` in the user's settings file, by name."""
    path = run.home / ".config" / "Ombrel" / "settings.json"
    found = {}

    def walk(node):
        if not isinstance(node, dict):
            return
        for key, value in node.items():
            if key == grid_class and isinstance(value, dict):
                found.update({name: v.get("data") for name, v in value.get("values", {}).items()})
            walk(value)
    walk(json.loads(path.read_text(encoding="utf-8")))
    return found


def flow_grid_filter(run):
    """The campaigns list: its model column dragged out of the group box,
    filtered to one model from its header's button, back to all with "(Tous)",
    filtered by two conditions, dragged into the group box and out again, the
    layout kept at the next start; the same in the answers window, then in
    English."""
    run.start_server()
    run.start_program()
    token = connect(run, "admin", PASSWORDS["admin"])
    main = run.wait_window(rf"^{MAIN_CAPTION}", "the main window")
    open_tab(run, 2)
    run.shot("campaigns-grouped")
    chips = group_buttons(run, main)
    expect_boxes(run, chips, 1, "grouped columns (the model)")
    # Out onto the first column: the model column shows first.
    ungroup_to_first(run, main, chips[0], "campaigns")
    model_button = filter_buttons(run, main)[0]
    # (Tous), (Personnalisé), Budget 2027, Effectifs.
    open_filter_list(run, main, model_button, 3, "model")
    run.shot("campaigns-effectifs")
    expect_boxes(run, filter_buttons(run, main, filtered=True), 1, "filtered columns")
    name = answers_of_row(run, main, 0)
    if '"Effectifs"' not in name:
        raise Failure(f"the first row of the list filtered to Effectifs: {name!r}")
    open_filter_list(run, main, model_button, -3, "all")
    expect_boxes(run, filter_buttons(run, main, filtered=True), 0, "filtered columns")
    for row, model in ((0, "Budget 2027"), (2, "Effectifs")):
        if f'"{model}"' not in answers_of_row(run, main, row):
            raise Failure(f"(Tous) did not bring back the campaign of {model} on row {row}")
    # Not Budget 2027 and like "E%".
    custom_filter(run, main, model_button, (1, "Budget 2027"), (7, "E%"), False, "model")
    run.shot("campaigns-custom")
    if '"Effectifs"' not in answers_of_row(run, main, 0):
        raise Failure("the custom filter let another model through")
    open_filter_list(run, main, model_button, -1, "all-again")
    # Into the group box, just over the header, and out again.
    ungroup_to_first(run, main, group_by_header(run, main, model_button, "campaigns"), "campaigns-again")
    run.assert_no_log_error("the campaigns' filters")
    quit_and_check_logout(run, token, stop_server=False)
    layout = stored_grid_layout(run, "THxCampaignsGridView")
    print("stored layout:", layout)
    if "GroupColumn" in layout or layout.get("Column1") != 0:
        raise Failure(f"the campaigns' layout stored is not the one left: {layout}")

    # The next start shows the list as it was left: ungrouped, the model first.
    after = len(run.requests())
    run.start_program()
    token = connect(run, "admin", PASSWORDS["admin"], after, TAB_LISTS[2])
    main = run.wait_window(rf"^{MAIN_CAPTION}", "the main window")
    run.shot("campaigns-next-start")
    expect_boxes(run, group_buttons(run, main), 0, "grouped columns at the next start")

    # The answers window of the campaign of 31/12/2026: its entities list.
    header = filter_buttons(run, main)[0]
    run.click(main, header[0], header[1] + GRID_ROW_HEIGHT * 2)
    popup(run, 3)
    answers = run.wait_window(ANSWERS_CAPTION, "the answers window")
    run.xdotool("windowmove", "--sync", answers, "0", "0", check=False)
    run.xdotool("windowsize", "--sync", answers, "1400", "860", check=False)
    run.quiet("the window resized")
    run.shot("answers")
    entity_button = filter_buttons(run, answers)[0]
    # (Tous), (Personnalisé), E01, E02.
    open_filter_list(run, answers, entity_button, 3, "entity")
    run.shot("answers-e02")
    expect_boxes(run, filter_buttons(run, answers, filtered=True), 1, "filtered columns of the answers window")
    open_filter_list(run, answers, entity_button, -3, "entity-all")
    expect_boxes(run, filter_buttons(run, answers, filtered=True), 0, "filtered columns of the answers window")
    custom_filter(run, answers, entity_button, (6, "%2"), (1, "E03"), True, "entity")
    run.shot("answers-custom")
    expect_boxes(run, filter_buttons(run, answers, filtered=True), 1, "filtered columns of the answers window")
    ungroup_to_first(run, answers, group_by_header(run, answers, entity_button, "answers"), "answers")
    run.key("Escape")
    run.wait_no_window_of(answers)

    # In English: the group box, the filter list and the custom filter.
    run.xdotool("windowfocus", "--sync", main, check=False)
    run.key("alt+a", "Right")
    run.key("Down", "Return")
    model_button = filter_buttons(run, main)[0]
    ungroup_to_first(run, main, group_by_header(run, main, model_button, "english"), "english")
    custom_filter(run, main, filter_buttons(run, main)[0], (0, "Effectifs"), (0, None), False, "english")
    run.shot("english-filtered")
    if '"Effectifs"' not in answers_of_row(run, main, 0):
        raise Failure("the English custom filter let another model through")
    # Its answers window: the entity column into the group box and out again.
    answers = open_answers_of_row(run, main, 0)
    run.xdotool("windowmove", "--sync", answers, "0", "0", check=False)
    run.quiet("the window moved")
    ungroup_to_first(run, answers, group_by_header(run, answers, filter_buttons(run, answers)[0], "answers-english"),
                     "answers-english")
    run.key("Escape")
    run.wait_no_window_of(answers)
    run.assert_no_log_error("the lists' filters")
    quit_and_check_logout(run, token)


# -- the windows a new user meets, at the smallest screen ------------------
def inside_screen(run, window, what):
    """The window lies whole on the display."""
    width, height = (int(v) for v in SCREEN.split("x")[:2])
    x, y, w, h = run.window_geometry(window)
    print(f"{what}: {w}x{h} at {x},{y}")
    if x < 0 or y < 0 or x + w > width or y + h > height:
        raise Failure(f"{what} goes off the {width}x{height} screen: {w}x{h} at {x},{y}")


# A spot of the actions list under its rows, wherever they end.
LIST_FREE_SPOT = (700, 620)


def look_at_new_window(run, open_it, what, step, escape=True):
    """Opens a window with `open_it`, checks it lies on the screen, shoots it
    and, when `escape`, closes it with Escape; returns it and the windows before it."""
    known = run.program_windows()
    open_it()
    window = run.wait_new_window(known, what)
    inside_screen(run, window, what)
    run.shot(step)
    if escape:
        run.key("Escape")
        run.wait_no_window_of(window)
    return window, known


def flow_small_screen(run, language):
    """The answers window, the viewer with its calendar and print preview, the
    closing's and the launch's run forms with their statement dates, in
    `language` ("fr" or "en") at a laptop's screen: each window whole on the
    display, a screenshot of each to look at."""
    run.start_server()
    run.start_program()
    token = connect(run, "admin", PASSWORDS["admin"])
    main = run.wait_window(rf"^{MAIN_CAPTION}", "the main window")
    inside_screen(run, main, "the main window")
    if language == "en":
        # Display, its language menu, its second entry: English.
        run.key("alt+a", "Right")
        run.key("Down", "Return")
    answers, viewer, _ = open_answer_in_viewer(run)
    if run.window_name(answers).startswith("Réponses") != (language == "fr"):
        raise Failure(f"the answers window does not speak {language}: {run.window_name(answers)!r}")
    inside_screen(run, answers, "the answers window")
    run.xdotool("windowraise", answers, check=False)
    run.quiet("the window raised")
    run.shot(f"{language}-answers")
    run.xdotool("windowraise", viewer, check=False)
    run.xdotool("windowfocus", "--sync", viewer, check=False)
    run.quiet("the window given the keyboard")
    inside_screen(run, viewer, "the viewer")
    run.shot(f"{language}-viewer")
    # E2, "Date de saisie": its calendar.
    run.click(viewer, *VIEWER_CELL_A2)
    run.key("Right", "Right", "Right", "Right")
    look_at_new_window(run, lambda: run.key("alt+Down"), "the calendar", f"{language}-calendar")
    _, known = look_at_new_window(run, lambda: viewer_button(run, viewer, "preview"), "the print preview",
                                  f"{language}-print-preview", escape=False)
    run.close_windows_since(known, "the print preview")
    close_viewer(run, viewer, button="close")
    run.xdotool("windowfocus", "--sync", answers, check=False)
    run.key("Escape")
    run.wait_no_window_of(answers)
    # The campaigns tab: the running campaign of 31/12/2026, its closing.
    run.xdotool("windowfocus", "--sync", main, check=False)
    run.click(main, *LIST_EMPTY_SPOT)
    run.key("Home", "Down", "Down")
    look_at_new_window(run, lambda: run.key("ctrl+f"), "the closing's run form", f"{language}-close-run")
    # The actions tab (loaded at the connection, again at a language
    # switch): the launch of its first action, the first row under the
    # first model's group.
    run.xdotool("windowfocus", "--sync", main, check=False)
    run.key("ctrl+shift+Tab")
    run.click(main, *LIST_FREE_SPOT)
    run.key("Home", "Down")
    look_at_new_window(run, lambda: run.key("F9"), "the launch's run form", f"{language}-launch-run")
    run.assert_no_log_error("the small screen's windows")
    quit_and_check_logout(run, token)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True, type=Path)
    parser.add_argument("flow")
    args = parser.parse_args()
    # The test driver's timeout ends the flow by SIGTERM: the display and
    # the server go with it.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(128 + signal.SIGTERM))
    run = Run(args.build.resolve(), args.flow)
    try:
        run.start_display()
        if args.flow == "logon-refused":
            flow_logon_refused(run)
        elif args.flow == "launch-preview-send":
            flow_launch(run)
        elif args.flow == "answers-validate":
            flow_answers_validate(run)
        elif args.flow == "viewer-export":
            flow_viewer_export(run)
        elif args.flow == "viewer-inputs":
            flow_viewer_inputs(run)
        elif args.flow.startswith("walk-") and args.flow[5:] in PASSWORDS:
            flow_walk(run, args.flow[5:])
        elif args.flow == "polling":
            flow_polling(run)
        elif args.flow == "english":
            flow_english(run)
        elif args.flow == "close-campaigns":
            flow_close_campaigns(run)
        elif args.flow == "rights":
            flow_rights(run)
        elif args.flow == "report-run":
            flow_report_run(run)
        elif args.flow == "models-export-import":
            flow_models_export_import(run)
        elif args.flow == "reminder":
            flow_reminder(run)
        # Groups, a new campaign from the editors, the walk inside sub-windows.
        elif args.flow == "groups":
            flow_groups(run)
        elif args.flow == "new-campaign":
            flow_new_campaign(run)
        elif args.flow == "walk-answers":
            flow_walk_answers(run)
        elif args.flow == "walk-viewer":
            flow_walk_viewer(run)
        elif args.flow == "desktop-open":
            flow_desktop_open(run)
        elif (args.flow.startswith("typed-dates-") and args.flow.count("-") == 3
              and args.flow.split("-")[2] in TYPED_DATES_LANGUAGES and args.flow.split("-")[3] in TYPED_DATES_LOCALES):
            flow_typed_dates(run, args.flow.split("-")[2], args.flow.split("-")[3])
        elif (args.flow.startswith("typed-numbers-") and args.flow.count("-") == 3
              and args.flow.split("-")[2] in TYPED_NUMBERS_SEPARATOR and args.flow.split("-")[3] in TYPED_DATES_LOCALES):
            flow_typed_numbers(run, args.flow.split("-")[2], args.flow.split("-")[3])
        elif args.flow == "viewer-complete":
            flow_viewer_complete(run)
        elif args.flow == "grid-filter":
            flow_grid_filter(run)
        elif args.flow in ("small-screen-fr", "small-screen-en"):
            flow_small_screen(run, args.flow[-2:])
        elif args.flow == "logon-expired":
            flow_logon_expired(run)
        elif args.flow.startswith("logon-") and args.flow[6:] in PASSWORDS:
            flow_logon(run, args.flow[6:])
        else:
            print(f"unknown flow {args.flow}")
            return 2
    except Failure as e:
        print(f"FAILED: {e}")
        print(run.display_state())
        run.print_program_tail()
        return 1
    finally:
        run.close()
    print("PASSED")
    return 0


if __name__ == "__main__":
    sys.exit(main())
