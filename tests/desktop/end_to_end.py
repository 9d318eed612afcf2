"""The real program in a real X server, driven with real input."""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

from xsession import XSession

PROGRAM = None
DRAG_SOURCE = None
MAIN_WINDOW = r"^Brevand v1\.0 \[www\.tamarellabs\.com\]$"
NOTICE = r"^Brevand$"
COMPARE = r"^Compare$"


def read(path):
    with open(path) as text:
        return text.read()


def identify(path, fmt):
    link_folder = tempfile.mkdtemp()
    try:
        link = os.path.join(link_folder, "probe")
        os.symlink(path, link)
        return subprocess.run(["/usr/bin/identify", "-format", fmt, link], text=True,
                              stdout=subprocess.PIPE).stdout
    finally:
        shutil.rmtree(link_folder)


class Desktop(unittest.TestCase):
    def setUp(self):
        self.x = XSession()
        self.addCleanup(self.x.close)
        self.folder = tempfile.mkdtemp(prefix="brevand-e2e-")
        self.addCleanup(shutil.rmtree, self.folder, True)

    def program_with_converter(self, converter_script):
        """A copy of the program whose library folder holds a converter of the test's."""
        app = os.path.join(self.folder, "app")
        os.makedirs(os.path.join(app, "library"))
        shutil.copy(PROGRAM, app)
        script = os.path.join(app, "library", "convert")
        with open(script, "w") as out:
            out.write("#!/bin/sh\nHERE=$(dirname \"$0\")\n" + converter_script + "\n")
        os.chmod(script, 0o755)
        return os.path.join(app, os.path.basename(PROGRAM))

    @staticmethod
    def stop(process):
        if process.poll() is None:
            process.kill()
        process.wait()

    def launch(self, program):
        process = self.x.start(program)
        self.addCleanup(self.stop, process)
        window = self.x.find_window(MAIN_WINDOW)
        self.x.activate(window)
        return process, window

    def test_typed_paths_and_optimize_write_a_progressive_jpeg(self):
        process, window = self.launch(PROGRAM)
        geometry = self.x.geometry(window)
        self.assertEqual(geometry["WIDTH"], 694)
        menu_height = geometry["HEIGHT"] - 284
        self.assertTrue(15 <= menu_height <= 40, geometry)
        self.assertEqual(self.x.pixel(window, 400, menu_height + 36), "56428A")
        self.assertEqual(self.x.pixel(window, 400, menu_height + 150), self.x.pixel(window, 5, menu_height + 280))

        for name in ("holiday photo.png", "anim.gif", "scan.bmp", "camera.jpg"):
            source = os.path.join(self.folder, name)
            output = os.path.join(self.folder, "small " + name + ".jpg")
            subprocess.run(["/usr/bin/convert", "-size", "120x80", "plasma:", source], check=True)
            # Focus starts in the source field; Tab goes Browse..., Optimize, output field.
            self.x.key("ctrl+a")
            self.x.type(source)
            self.x.key("Tab", "Tab", "Tab", "ctrl+a")
            self.x.type(output)
            self.x.key("shift+Tab", "space")
            self.x.close_notice(seconds=20)
            self.assertEqual(identify(output, "%m %[interlace] %wx%h"), "JPEG JPEG 120x80")
            # The focus is on "Compare...": Space opens the view, Esc closes it.
            self.x.activate(window)
            self.x.key("space")
            compare = self.x.find_window(COMPARE)
            self.x.activate(compare)
            self.x.key("Escape")
            self.x.window_gone(compare)
            # Back on "Optimize", Space runs the same conversion again.
            os.remove(output)
            self.x.activate(window)
            self.x.key("shift+Tab", "shift+Tab", "shift+Tab", "shift+Tab", "space")
            self.x.close_notice(seconds=20)
            self.assertEqual(identify(output, "%m %[interlace] %wx%h"), "JPEG JPEG 120x80")
            # Past the header's picture to the source field.
            self.x.activate(window)
            self.x.key("Tab", "Tab")

        self.x.request_close(window)
        self.assertEqual(process.wait(15), 0)

    def test_every_menu_entry_and_dialog_by_keys_alone(self):
        opened = os.path.join(self.folder, "opened")
        bin_folder = os.path.join(self.folder, "bin")
        os.makedirs(bin_folder)
        with open(os.path.join(bin_folder, "xdg-open"), "w") as out:
            out.write('#!/bin/sh\nprintf "%%s\\n" "$1" >> "%s"\n' % opened)
        os.chmod(os.path.join(bin_folder, "xdg-open"), 0o755)
        self.x.env["PATH"] = bin_folder + ":" + self.x.env["PATH"]
        process, window = self.launch(PROGRAM)

        # Settings, Configure; then Escape.
        self.x.key("alt+s", "c")
        settings = self.x.find_window("^Settings$")
        self.x.activate(settings)
        self.x.key("Escape")
        self.x.window_gone(settings)

        # "Filters", reached by Tab, and Escape.
        self.x.activate(window)
        self.x.key("Tab", "Tab", "Tab", "Tab", "Tab", "space")
        filters = self.x.find_window("^Filters$")
        self.x.activate(filters)
        self.x.key("Escape")
        self.x.window_gone(filters)

        # Help, Homepage.
        self.x.activate(window)
        self.x.key("alt+h", "p")
        self.x.wait_for(lambda: os.path.exists(opened), "the home page")
        with open(opened) as text:
            self.assertEqual(text.read(), "https://www.tamarellabs.com/\n")

        # Help, Check for Updates: no network here, so a notice, closed by Escape.
        self.x.activate(window)
        self.x.key("alt+h", "u")
        notice = self.x.find_window(NOTICE, seconds=20)
        self.x.activate(notice)
        self.x.key("Escape")
        self.x.window_gone(notice)

        # File, Optimize many images: a folder added from its dialog, its sub-folders
        # included, the batch run and its output folder opened, all from the keys.
        photos = os.path.join(self.folder, "holiday")
        os.makedirs(os.path.join(photos, "day 2"))
        for name in ("beach.png", "day 2/hills.gif"):
            subprocess.run(["/usr/bin/convert", "-size", "90x60", "plasma:",
                            os.path.join(photos, name)], check=True)
        self.x.activate(window)
        self.x.key("alt+f", "m")
        batch = self.x.find_window(r"^Many images$")
        self.x.activate(batch)
        self.x.key("alt+o")
        dialog = self.x.find_window(r"^Add folder$")
        self.x.activate(dialog)
        self.x.type(photos)
        self.x.key("Return")
        self.x.window_gone(dialog)
        self.x.activate(batch)
        self.x.key("alt+s", "alt+p")
        output = os.path.join(self.folder, "holiday (smaller)")
        outputs = [os.path.join(output, name) for name in ("beach.jpg", "day 2/hills.jpg")]
        for path in outputs:
            self.x.wait_for(lambda: os.path.exists(path) and
                            identify(path, "%m %wx%h") == "JPEG 90x60", path, seconds=60)
        # The outputs are there a moment before the run has ended and the button can be
        # pressed: until then the key does nothing.
        def open_output_folder():
            self.x.key("alt+d")
            until = time.monotonic() + 1
            while time.monotonic() < until:
                if read(opened).endswith(output + "\n"):
                    return True
                time.sleep(0.05)
            return False
        self.x.wait_for(open_output_folder, "the output folder opened")
        self.x.key("Escape")
        self.x.window_gone(batch)

        # File, Exit.
        self.x.activate(window)
        self.x.key("alt+f", "x")
        self.assertEqual(process.wait(15), 0)

    def test_the_windows_speak_the_desktops_language(self):
        # German from the locale alone: the menus' letters and the dialogs' titles.
        self.x.env["LC_ALL"] = "de_DE.UTF-8"
        process, window = self.launch(PROGRAM)
        self.x.key("alt+e", "k")
        settings = self.x.find_window("^Einstellungen$")
        self.x.activate(settings)
        self.x.key("Escape")
        self.x.window_gone(settings)
        self.x.activate(window)
        self.x.key("Tab", "Tab", "Tab", "Tab", "Tab", "space")
        filters = self.x.find_window("^Filter$")
        self.x.activate(filters)
        self.x.key("Escape")
        self.x.window_gone(filters)

    def test_a_file_dropped_from_another_program_fills_the_source_field(self):
        source = os.path.join(self.folder, "dropped photo.png")
        output = os.path.join(self.folder, "from the drop.jpg")
        subprocess.run(["/usr/bin/convert", "-size", "90x60", "plasma:", source], check=True)
        process, window = self.launch(PROGRAM)
        self.x.run("xdotool", "windowmove", window, "300", "100")
        self.drag_onto(window, source)
        geometry = self.x.geometry(window)

        # The dropped file is what "Optimize" converts.
        self.x.activate(window)
        menu_height = geometry["HEIGHT"] - 284
        self.x.click(window, 300, menu_height + 181 + 11)
        self.x.type(output)
        self.x.click(window, 24 + 70, menu_height + 233 + 12)
        notice = self.x.find_window(NOTICE)
        self.assertEqual(identify(output, "%m %wx%h"), "JPEG 90x60")
        self.x.activate(notice)
        self.x.key("Return")

    def test_a_folder_dropped_from_another_program_runs_as_a_batch_from_the_keys(self):
        photos = os.path.join(self.folder, "holiday")
        os.makedirs(photos)
        for name in ("beach.png", "hills.gif", "town.jpg"):
            subprocess.run(["/usr/bin/convert", "-size", "90x60", "plasma:",
                            os.path.join(photos, name)], check=True)
        process, window = self.launch(PROGRAM)
        self.x.run("xdotool", "windowmove", window, "300", "100")
        self.drag_onto(window, photos)

        batch = self.x.find_window(r"^Many images$")
        self.x.activate(batch)
        # Its output folder is a new one beside the dropped folder; Alt+P runs the batch.
        output = os.path.join(self.folder, "holiday (smaller)")
        self.x.key("alt+p")
        self.x.wait_for(lambda: os.path.isdir(output) and sorted(os.listdir(output)) ==
                        ["beach.jpg", "hills.jpg", "town.jpg"], "the batch's outputs", seconds=60)
        for name in ("beach.jpg", "hills.jpg", "town.jpg"):
            self.x.wait_for(lambda: identify(os.path.join(output, name), "%m %wx%h") ==
                            "JPEG 90x60", name)
        # Closed with Escape, the main window is as it was.
        self.x.key("Escape")
        self.x.window_gone(batch)
        self.x.request_close(window)
        self.assertEqual(process.wait(15), 0)

    def test_the_window_for_many_images_and_the_main_window_each_come_to_the_front(self):
        process, window = self.launch(PROGRAM)
        self.x.key("alt+f", "m")
        batch = self.x.find_window(r"^Many images$")
        self.x.activate(batch)
        self.x.wait_for(lambda: self.x.on_top(batch, window), "the batch window in front")
        # Activated, the main window comes over it, and back again.
        self.x.activate(window)
        self.x.wait_for(lambda: self.x.on_top(window, batch), "the main window in front")
        self.x.activate(batch)
        self.x.wait_for(lambda: self.x.on_top(batch, window), "the batch window in front")
        # Its Filters dialog stands over it and hands the keys back to it as it closes.
        self.x.key("alt+i")
        filters = self.x.find_window("^Filters$")
        self.x.wait_for(lambda: self.x.on_top(filters, batch, window), "the dialog in front")
        self.x.activate(filters)
        self.x.key("Escape")
        self.x.window_gone(filters)
        self.x.wait_for(lambda: self.x.run("xdotool", "getactivewindow").stdout.strip() == batch,
                        "the batch window active again", seconds=5)
        self.assertTrue(self.x.on_top(batch, window))
        self.x.key("Escape")
        self.x.window_gone(batch)
        self.x.request_close(window)
        self.assertEqual(process.wait(15), 0)

    def drag_onto(self, window, *paths):
        """Drags the paths from another X program onto the window's middle."""
        dragger = self.x.start(DRAG_SOURCE, *paths)
        self.addCleanup(self.stop, dragger)
        drag_window = self.x.find_window("^drag source$")
        self.x.run("xdotool", "windowmove", "--sync", drag_window, "20", "500")
        self.x.run("xdotool", "mousemove", "--window", drag_window, "80", "60", "mousedown", "1")
        geometry = self.x.geometry(window)
        for step in range(1, 21):
            x = 100 + (geometry["X"] + 400 - 100) * step // 20
            y = 560 + (geometry["Y"] + 120 - 560) * step // 20
            self.x.run("xdotool", "mousemove", str(x), str(y))
            time.sleep(0.03)
        time.sleep(0.3)
        self.x.run("xdotool", "mouseup", "1")

    def open_settings(self, window):
        menu_height = self.x.geometry(window)["HEIGHT"] - 284
        self.x.click(window, 65, menu_height // 2)
        self.x.click(window, 85, menu_height + 12)
        settings = self.x.find_window("^Settings$")
        self.x.activate(settings)
        return settings

    def notify_box(self, settings):
        return self.x.crop(settings, 22, 30, 20, 20)

    def test_a_setting_closed_with_the_title_bar_button_is_kept_for_the_next_start(self):
        process, window = self.launch(PROGRAM)
        settings = self.open_settings(window)
        ticked = self.notify_box(settings)
        self.x.click(settings, 24 + 7, 32 + 8)
        store = os.path.join(self.x.env["XDG_CONFIG_HOME"], "Brevand", "HKEY_LOCAL_MACHINE.reg")
        self.x.wait_for(lambda: os.path.exists(store), "the setting to be stored")
        with open(store) as text:
            self.assertIn('"cbxNotifyOnNewVersion"=dword:00000000', text.read())
        unticked = self.notify_box(settings)
        self.assertNotEqual(ticked, unticked)
        self.x.request_close(settings)
        self.x.window_gone(settings)
        self.x.request_close(window)
        self.assertEqual(process.wait(15), 0)

        process, window = self.launch(PROGRAM)
        settings = self.open_settings(window)
        self.assertEqual(self.notify_box(settings), unticked)
        self.x.request_close(settings)
        self.x.request_close(window)
        self.assertEqual(process.wait(15), 0)

    def test_minimized_at_start_only_without_arguments(self):
        store = os.path.join(self.x.env["XDG_CONFIG_HOME"], "Brevand")
        os.makedirs(store)
        with open(os.path.join(store, "HKEY_LOCAL_MACHINE.reg"), "w") as out:
            out.write("Windows Registry Editor Version 5.00\n\n"
                      "[HKEY_LOCAL_MACHINE\\Software\\TamarelLabs\\Brevand]\n"
                      '"cbMinimize"=dword:00000001\n')
        for arguments, state in (((), "Iconic"), (("anything",), "Normal")):
            process = self.x.start(PROGRAM, *arguments)
            self.addCleanup(self.stop, process)
            window = self.x.find_any_window(MAIN_WINDOW)
            self.x.wait_for(lambda: self.x.wm_state(window) == state, "state " + state, seconds=10)
            time.sleep(0.3)
            self.assertEqual(self.x.wm_state(window), state)
            self.stop(process)

    def test_the_compare_view_opens_from_the_keyboard_with_the_source_left_of_its_divider(self):
        # One-pixel red and green checks, which the result's half chroma turns yellow.
        source = os.path.join(self.folder, "checks.png")
        subprocess.run(["/usr/bin/convert", "-size", "384x256", "xc:rgb(128,128,128)", "(",
                        "-size", "192x96", "xc:", "-fx", "(i+j)%2 ? rgb(0,255,0) : rgb(255,0,0)",
                        ")", "-geometry", "+96+80", "-composite", source], check=True)
        process, window = self.launch(PROGRAM)
        self.x.optimize(source, os.path.join(self.folder, "out.jpg"))
        self.x.close_notice(seconds=20)
        self.x.activate(window)
        self.x.key("space")
        compare = self.x.find_window(COMPARE)
        self.x.activate(compare)
        shot = os.path.join(self.folder, "compare.png")
        # The pictures are read on a worker: the checks show once they are there.
        def row():
            self.x.run("/usr/bin/import", "-window", compare, shot)
            geometry = self.x.geometry(compare)
            text = subprocess.run(["/usr/bin/convert", shot, "-crop", "%dx1+0+%d" % (
                geometry["WIDTH"], self.middle_of_checks(shot)), "-depth", "8", "txt:-"],
                text=True, stdout=subprocess.PIPE).stdout
            colours = [line.split()[2] for line in text.splitlines()[1:]]
            return colours if "#FF0000" in colours else None
        colours = self.x.wait_for(row, "the pictures in the view")
        # Left of the divider's white line the source's own red and green; right of it
        # only the result's blend of them.
        divider = colours.index("#FFFFFF")
        self.assertIn("#00FF00", colours[:divider])
        self.assertNotIn("#FF0000", colours[divider + 2:])
        self.assertNotIn("#00FF00", colours[divider + 2:])
        self.x.key("Escape")
        self.x.window_gone(compare)
        self.x.request_close(window)
        self.assertEqual(process.wait(15), 0)

    @staticmethod
    def middle_of_checks(shot):
        """The row of the screenshot with the most pure red in it."""
        text = subprocess.run(["/usr/bin/convert", shot, "-fill", "black", "+opaque", "#FF0000",
                               "-fill", "white", "-opaque", "#FF0000", "-resize", "1x!",
                               "-depth", "8", "txt:-"], text=True, stdout=subprocess.PIPE).stdout
        levels = [int(line.split("(")[1].split(",")[0]) for line in text.splitlines()[1:]]
        return max(range(len(levels)), key=levels.__getitem__)

    def test_window_close_during_a_run_ends_the_wait_and_stops_the_converter(self):
        program = self.program_with_converter('echo $$ > "$HERE/pid"\nexec sleep 600')
        source = os.path.join(self.folder, "in.png")
        subprocess.run(["/usr/bin/convert", "-size", "20x20", "xc:red", source], check=True)
        process, window = self.launch(program)
        self.x.type(source)
        self.x.key("Tab", "Tab", "Tab")
        self.x.type(os.path.join(self.folder, "out.jpg"))
        menu_height = self.x.geometry(window)["HEIGHT"] - 284
        self.x.click(window, 24 + 70, menu_height + 233 + 12)

        pid_file = os.path.join(os.path.dirname(program), "library", "pid")
        def read_pid():
            if os.path.exists(pid_file):
                with open(pid_file) as text:
                    return text.read().strip()
        converter = int(self.x.wait_for(read_pid, "converter"))
        self.addCleanup(lambda: os.path.exists("/proc/%d" % converter) and
                        os.kill(converter, signal.SIGKILL))

        self.x.request_close(window)
        notice = self.x.find_window(NOTICE, seconds=10)
        self.x.activate(notice)
        self.x.key("Return")
        self.assertEqual(process.wait(15), 0)
        # Its pixels had no one left to take them.
        self.assertFalse(os.path.exists("/proc/%d" % converter))
        self.assertEqual(sorted(os.listdir(self.folder)), ["app", "in.png"])

    def test_window_close_during_the_encode_leaves_nothing_behind(self):
        # Large enough that the encoding takes seconds once the converter has ended.
        source = os.path.join(self.folder, "big.bmp")
        subprocess.run(["/usr/bin/convert", "-size", "5000x4000", "xc:", "+noise", "Random",
                        "-blur", "0x1", source], check=True)
        output_folder = os.path.join(self.folder, "out")
        os.makedirs(output_folder)
        process, window = self.launch(PROGRAM)
        self.x.optimize(source, os.path.join(output_folder, "out.jpg"))

        def converters():
            found = []
            for pid in filter(str.isdigit, os.listdir("/proc")):
                try:
                    with open("/proc/%s/cmdline" % pid, "rb") as text, \
                            open("/proc/%s/stat" % pid) as stat:
                        if b"/convert\0" in text.read() and \
                                int(stat.read().split()[3]) == process.pid:
                            found.append(pid)
                except (OSError, IndexError, ValueError):
                    pass
            return found
        self.x.wait_for(converters, "the converter", seconds=30)
        self.x.wait_for(lambda: not converters(), "the converter's end", seconds=60)
        time.sleep(0.3)
        self.x.request_close(window)
        notice = self.x.find_window(NOTICE, seconds=10)
        self.x.activate(notice)
        self.x.key("Return")
        self.assertEqual(process.wait(15), 0)
        self.assertEqual(os.listdir(output_folder), [])
        self.assertEqual([name for name in os.listdir(self.x.home) if name.startswith(".brevand-")],
                         [])


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    DRAG_SOURCE = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
