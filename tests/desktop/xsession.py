"""A private X server with a window manager, and helpers to drive real windows."""

import os
import shutil
import subprocess
import tempfile
import time


class XSession:
    def __init__(self):
        self.home = tempfile.mkdtemp(prefix="brevand-x-")
        read_end, write_end = os.pipe()
        self.server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x800x24", "-nolisten", "tcp"],
            pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as display:
            self.display = ":" + display.readline().strip()
        self.env = dict(os.environ, DISPLAY=self.display, HOME=self.home,
                        XDG_CONFIG_HOME=os.path.join(self.home, ".config"),
                        XDG_RUNTIME_DIR=self.home)
        self.env.pop("QT_QPA_PLATFORM", None)
        # The program's English, whatever this machine's locale; a test sets another.
        self.env["LC_ALL"] = "C.UTF-8"
        self.env.pop("LANGUAGE", None)
        self.wait_for(lambda: self.run("xdotool", "getdisplaygeometry", check=False).returncode == 0,
                      "the X server on " + self.display)
        self.wm_log = os.path.join(self.home, "wm.log")
        self.wm = None

        def wm_ready():
            # A window manager that could not take the display is started again.
            if self.wm is None or self.wm.poll() is not None:
                with open(self.wm_log, "a") as log:
                    self.wm = subprocess.Popen(["openbox", "--sm-disable"], env=self.env,
                                               stdout=log, stderr=subprocess.STDOUT)
            return self.run("wmctrl", "-m", check=False).returncode == 0
        try:
            self.wait_for(wm_ready, "window manager")
        except AssertionError:
            with open(self.wm_log) as log:
                raise AssertionError("no window manager on %s; its log: %s" % (self.display, log.read()))

    def close(self):
        for process in (self.wm, self.server):
            process.terminate()
            try:
                process.wait(5)
            except subprocess.TimeoutExpired:
                process.kill()
        shutil.rmtree(self.home, ignore_errors=True)

    def run(self, *command, check=True):
        return subprocess.run(command, env=self.env, check=check, text=True,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE)

    def start(self, *command):
        return subprocess.Popen(command, env=self.env, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)

    @staticmethod
    def wait_for(condition, what, seconds=30):
        until = time.monotonic() + seconds
        while time.monotonic() < until:
            result = condition()
            if result:
                return result
            time.sleep(0.05)
        raise AssertionError("timed out waiting for " + what)

    def find_window(self, name_pattern, seconds=30):
        def found():
            result = self.run("xdotool", "search", "--onlyvisible", "--name", name_pattern, check=False)
            ids = result.stdout.split()
            return ids[0] if ids else None
        return self.wait_for(found, "window " + name_pattern, seconds)

    def find_any_window(self, name_pattern, seconds=30):
        """Also a window that is not shown, such as a minimized one."""
        def found():
            result = self.run("xdotool", "search", "--name", name_pattern, check=False)
            ids = result.stdout.split()
            return ids[-1] if ids else None
        return self.wait_for(found, "window " + name_pattern, seconds)

    def wm_state(self, window):
        """"Normal" or "Iconic", as the window manager keeps it."""
        text = self.run("xprop", "-id", window, "WM_STATE", check=False).stdout
        for line in text.splitlines():
            if "window state:" in line:
                return line.split(":")[1].strip()
        return None

    def crop(self, window, x, y, width, height):
        return self.run("/usr/bin/import", "-window", window, "-crop", "%dx%d+%d+%d" % (width, height, x, y),
                        "-depth", "8", "txt:-").stdout

    def window_gone(self, window, seconds=30):
        def gone():
            result = self.run("xdotool", "search", "--onlyvisible", "--name", ".", check=False)
            return window not in result.stdout.split()
        self.wait_for(gone, "window %s to close" % window, seconds)

    def geometry(self, window):
        values = {}
        for line in self.run("xdotool", "getwindowgeometry", "--shell", window).stdout.split():
            key, value = line.split("=")
            values[key] = int(value)
        return values

    def pixel(self, window, x, y):
        text = self.run("/usr/bin/import", "-window", window, "-crop", "1x1+%d+%d" % (x, y), "-depth", "8", "txt:-").stdout
        # "0,0: (86,66,138)  #56428A  srgb(86,66,138)"
        return text.splitlines()[-1].split("#")[1][:6].upper()

    def activate(self, window):
        self.run("xdotool", "windowactivate", "--sync", window, check=False)
        self.wait_for(lambda: self.run("xdotool", "getactivewindow", check=False).stdout.strip() == window,
                      "window %s to be active" % window)

    def type(self, text):
        self.run("xdotool", "type", "--delay", "5", text)

    def key(self, *keys):
        self.run("xdotool", "key", "--delay", "20", *keys)

    def optimize(self, source, output):
        """From the main window's source field, as a user does it from the keyboard: the
        source typed (none where the field is filled already), on to the output field, the
        output typed, and back to "Optimize", pressed."""
        if source:
            self.type(source)
        self.key("Tab", "Tab", "Tab")
        self.type(output)
        self.key("shift+Tab", "space")

    def close_notice(self, seconds=30):
        """The program's notice, once it shows, answered with Return."""
        notice = self.find_window(r"^Brevand$", seconds=seconds)
        self.activate(notice)
        self.key("Return")
        self.window_gone(notice)

    def click(self, window, x, y):
        self.run("xdotool", "mousemove", "--window", window, str(x), str(y), "click", "1")

    def stacking(self):
        """The managed windows from the bottom to the top, as the window manager keeps them."""
        text = self.run("xprop", "-root", "_NET_CLIENT_LIST_STACKING").stdout
        return [str(int(window, 16)) for window in text.split("#", 1)[1].replace(",", " ").split()]

    def on_top(self, window, *others):
        """Whether the window is above the others."""
        order = self.stacking()
        return all(order.index(window) > order.index(other) for other in others)

    def request_close(self, window):
        """Asks the window manager to close the window, as its title-bar button does."""
        self.run("wmctrl", "-i", "-c", window)
