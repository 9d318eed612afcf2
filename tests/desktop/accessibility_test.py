"""The main window as a screen reader sees it: every control listed through AT-SPI
with its name, and a conversion driven through the same layer.

Runs on a session bus of its own (dbus-run-session) under Xvfb."""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

from xsession import XSession  # noqa: E402

PROGRAM = None


def walk(node, found=None):
    found = [] if found is None else found
    found.append(node)
    for index in range(node.get_child_count()):
        child = node.get_child_at_index(index)
        if child is not None:
            walk(child, found)
    return found


class Accessibility(unittest.TestCase):
    def setUp(self):
        self.x = XSession()
        self.addCleanup(self.x.close)
        self.x.env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        # The launcher starts a bus daemon of its own; both go with their process group.
        bus = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                               env=self.x.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               start_new_session=True)
        self.addCleanup(self.stop_group, bus)
        # The program looks for the bus when it starts: it must be there first.
        self.x.wait_for(lambda: subprocess.run(
            ["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
             "org.a11y.Bus.GetAddress"], env=self.x.env, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL).returncode == 0, "the accessibility bus")
        self.folder = tempfile.mkdtemp(prefix="brevand-a11y-")
        self.addCleanup(shutil.rmtree, self.folder, True)

    @staticmethod
    def stop_group(process):
        try:
            os.killpg(process.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        process.wait()

    def application(self):
        def found():
            desktop = Atspi.get_desktop(0)
            for index in range(desktop.get_child_count()):
                app = desktop.get_child_at_index(index)
                if app is not None and app.get_name() == "Brevand":
                    return app
        return self.x.wait_for(found, "Brevand on the accessibility bus")

    def test_controls_have_names_and_can_be_driven(self):
        program = self.x.start(PROGRAM)
        self.addCleanup(program.kill)
        self.x.find_window(r"^Brevand v1\.0 ")
        app = self.application()
        frame = self.x.wait_for(lambda: next((n for n in walk(app) if n.get_role_name() == "frame"
                                              and n.get_name().startswith("Brevand v1.0")), None),
                                "the main window")
        controls = [(n.get_role_name(), n.get_name()) for n in walk(frame)
                    if n.get_role_name() in ("text", "push button", "image", "menu item", "menu bar")]
        expected = [
            ("image", "Brevand logo"),
            ("image", "Follow us on Facebook: opens the maker's Facebook page"),
            ("text", "Select the source image file (PNG, JPEG, JPG, GIF, BMP):"),
            ("push button", "Browse for the source image file"),
            ("text", "Select the output image file (JPEG):"),
            ("push button", "Browse for the output image file"),
            ("push button", "Optimize"),
            ("push button", "Filters"),
            ("menu bar", "Menu"),
        ]
        for control in expected:
            self.assertIn(control, controls)
        for role, name in controls:
            self.assertTrue(name, "a %s without a name" % role)

        # Drive it as a screen reader would: fill the fields, press "Optimize".
        source = os.path.join(self.folder, "photo.png")
        output = os.path.join(self.folder, "photo.jpg")
        subprocess.run(["/usr/bin/convert", "-size", "40x30", "plasma:", source], check=True)
        nodes = {(n.get_role_name(), n.get_name()): n for n in walk(frame)}
        nodes[expected[2]].get_editable_text_iface().set_text_contents(source)
        nodes[expected[4]].get_editable_text_iface().set_text_contents(output)
        nodes[("push button", "Optimize")].get_action_iface().do_action(0)
        self.x.wait_for(lambda: os.path.exists(output), "the output")

        def ok_button():
            for node in walk(app):
                if node.get_role_name() == "push button" and node.get_name() == "OK":
                    return node
        self.x.wait_for(ok_button, "the notice").get_action_iface().do_action(0)
        time.sleep(0.2)


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
