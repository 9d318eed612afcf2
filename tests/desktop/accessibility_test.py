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
    # One X server and one accessibility bus for all tests: the AT-SPI library keeps the
    # bus it first found for the life of this process.
    @classmethod
    def setUpClass(cls):
        cls.x = XSession()
        cls.x.env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        # The launcher starts a bus daemon of its own; both go with their process group.
        cls.bus = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                                   env=cls.x.env, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL, start_new_session=True)
        # The program looks for the bus when it starts: it must be there first.
        cls.x.wait_for(lambda: subprocess.run(
            ["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
             "org.a11y.Bus.GetAddress"], env=cls.x.env, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL).returncode == 0, "the accessibility bus")

    @classmethod
    def tearDownClass(cls):
        cls.stop_group(cls.bus)
        cls.x.close()

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="brevand-a11y-")
        self.addCleanup(shutil.rmtree, self.folder, True)

    def start_program(self):
        program = self.x.start(PROGRAM)
        def stop():
            program.kill()
            program.wait()
            # Gone from the bus before the next test looks for it.
            self.x.wait_for(lambda: self.find_application() is None, "Brevand to leave the bus")
        self.addCleanup(stop)
        return program

    @staticmethod
    def stop_group(process):
        try:
            os.killpg(process.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        process.wait()

    @staticmethod
    def find_application():
        desktop = Atspi.get_desktop(0)
        for index in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(index)
            if app is not None and app.get_name() == "Brevand":
                return app

    def application(self):
        return self.x.wait_for(self.find_application, "Brevand on the accessibility bus")

    def main_window(self):
        """Starts the program; its application and main window as AT-SPI sees them."""
        self.start_program()
        self.x.find_window(r"^Brevand v1\.0 ")
        app = self.application()
        frame = self.x.wait_for(lambda: next((n for n in walk(app) if n.get_role_name() == "frame"
                                              and n.get_name().startswith("Brevand v1.0")), None),
                                "the main window")
        return app, frame

    def test_controls_have_names_and_can_be_driven(self):
        app, frame = self.main_window()
        controls = [(n.get_role_name(), n.get_name()) for n in walk(frame)
                    if n.get_role_name() in ("text", "push button", "image", "link", "menu item",
                                             "menu bar")]
        expected = [
            ("image", "Brevand logo"),
            ("link", "Follow us on Facebook"),
            ("text", "Select the source image file (PNG, JPEG, JPG, GIF, BMP, HEIC, HEIF, AVIF, "
                     "WebP, TIFF):"),
            ("push button", "Browse for the source image file"),
            ("text", "Select the output image file (JPEG):"),
            ("push button", "Browse for the output image file"),
            ("push button", "Optimize"),
            ("push button", "Filters"),
            ("push button", "Compare the result with the source"),
            ("menu bar", "Menu"),
        ]
        for control in expected:
            self.assertIn(control, controls)
        for role, name in controls:
            self.assertTrue(name, "a %s without a name" % role)
        # The header is a plain panel, not a frame of its own inside the window.
        self.assertEqual([n.get_name() for n in walk(frame)[1:] if n.get_role_name() == "frame"], [])
        link = next(n for n in walk(frame) if n.get_role_name() == "link")
        self.assertEqual(link.get_action_iface().get_n_actions(), 1)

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

        # The result beside the source: the button, the divider as a slider of 0-100 %,
        # the zoom and the differences' switch, each with its name.
        compare = next(n for n in walk(frame) if n.get_role_name() == "push button"
                       and n.get_name() == "Compare the result with the source")
        self.x.wait_for(lambda: compare.get_state_set().contains(Atspi.StateType.ENABLED),
                        "Compare... enabled")
        compare.get_action_iface().do_action(0)

        def view():
            return next((n for n in walk(app) if n.get_role_name() == "dialog"
                         and n.get_name() == "Compare"), None)
        dialog = self.x.wait_for(view, "the compare view")
        nodes = {(n.get_role_name(), n.get_name()): n for n in walk(dialog)}
        divider = nodes[("slider", "Divider")].get_value_iface()
        self.assertEqual((divider.get_current_value(), divider.get_minimum_value(),
                          divider.get_maximum_value()), (50, 0, 100))
        self.assertTrue(divider.set_current_value(80))
        self.x.wait_for(lambda: divider.get_current_value() == 80, "the divider at 80 %")
        # The zoom's list goes by its label, as the Filters dialog's lists do.
        zoom = next(n for n in walk(dialog) if n.get_role_name() == "combo box")
        self.assertEqual([relation.get_target(0).get_name() for relation in zoom.get_relation_set()
                          if relation.get_relation_type() == Atspi.RelationType.LABELLED_BY],
                         ["Zoom:"])
        self.assertEqual(zoom.get_name(), "Fit")
        switch = nodes[("check box", "Show differences")]
        switch.get_action_iface().do_action(0)
        self.x.wait_for(lambda: switch.get_state_set().contains(Atspi.StateType.CHECKED),
                        "the differences shown")
        Atspi.generate_keyboard_event(0xFF1B, None, Atspi.KeySynthType.SYM)
        self.x.wait_for(lambda: view() is None or not view().get_state_set().contains(
            Atspi.StateType.SHOWING), "the view to close")

    def test_filters_read_and_moved_by_a_screen_reader(self):
        app, frame = self.main_window()
        filters_button = next(n for n in walk(frame)
                              if n.get_role_name() == "push button" and n.get_name() == "Filters")
        filters_button.get_action_iface().do_action(0)

        def dialog():
            return next((n for n in walk(app) if n.get_role_name() == "dialog"
                         and n.get_name() == "Filters"), None)
        filters = self.x.wait_for(dialog, "the Filters dialog")
        # The fields of the other ways of resizing wait unseen.
        spins = {n.get_name(): n for n in walk(filters) if n.get_role_name() == "spin button"
                 and n.get_state_set().contains(Atspi.StateType.SHOWING)}
        self.assertEqual(sorted(spins), ["File size limit in KB", "Image quality in %",
                                         "Image width in pixels"])
        for name, (value, minimum, maximum) in {"Image quality in %": (65, 1, 100),
                                                "File size limit in KB": (250, 1, 1000000),
                                                "Image width in pixels": (800, 1, 6000)}.items():
            iface = spins[name].get_value_iface()
            self.assertEqual((iface.get_current_value(), iface.get_minimum_value(),
                              iface.get_maximum_value()), (value, minimum, maximum), name)
        quality = spins["Image quality in %"]
        actions = quality.get_action_iface()
        names = [actions.get_action_name(i) for i in range(actions.get_n_actions())]
        self.assertTrue(actions.do_action(names.index("Increase")))
        self.x.wait_for(lambda: quality.get_value_iface().get_current_value() == 66, "66")
        self.assertTrue(actions.do_action(names.index("Decrease")))
        self.x.wait_for(lambda: quality.get_value_iface().get_current_value() == 65, "65")

        # Each list goes by what it is for: its label is its switch's caption.
        lists = [n for n in walk(filters) if n.get_role_name() == "combo box"]
        labels = [[relation.get_target(i).get_name()
                   for relation in combo.get_relation_set()
                   if relation.get_relation_type() == Atspi.RelationType.LABELLED_BY
                   for i in range(relation.get_n_targets())] for combo in lists]
        self.assertEqual(sorted(labels), [["Choose the quality by how it looks:"],
                                          ["Output format:"],
                                          ["Resize the image width:"],
                                          ["Use a custom conversion filter:"]])

        # Escape, as a screen reader sends it, closes the dialog.
        Atspi.generate_keyboard_event(0xFF1B, None, Atspi.KeySynthType.SYM)
        self.x.wait_for(lambda: dialog() is None or not dialog().get_state_set().contains(
            Atspi.StateType.SHOWING), "the dialog to close")

    def test_the_window_for_many_images_as_a_screen_reader_sees_it(self):
        app, frame = self.main_window()
        entry = next(n for n in walk(frame) if n.get_role_name() == "menu item"
                     and n.get_name() == "Optimize many images...")
        entry.get_action_iface().do_action(0)

        def dialog():
            return next((n for n in walk(app) if n.get_role_name() == "dialog"
                         and n.get_name() == "Many images"), None)
        batch = self.x.wait_for(dialog, "the window for many images")
        nodes = [(n.get_role_name(), n.get_name()) for n in walk(batch)]
        for control in [("push button", "Add files..."), ("push button", "Add folder..."),
                        ("check box", "Include sub-folders"), ("push button", "Remove"),
                        ("push button", "Clear list"), ("push button", "Filters..."),
                        ("text", "Output folder"), ("push button", "Browse for the output folder"),
                        ("check box", "Replace outputs that exist"), ("push button", "Optimize"),
                        ("push button", "Stop"), ("progress bar", "Images done"),
                        ("push button", "Open output folder"), ("push button", "Close")]:
            self.assertIn(control, nodes)
        table = next(n for n in walk(batch) if n.get_role_name() == "table")
        self.assertEqual(table.get_name(), "Images")
        iface = table.get_table_iface()
        self.assertEqual([iface.get_column_description(i) for i in range(iface.get_n_columns())],
                         ["Name", "Before", "After", "Change", "Quality", "Result"])
        Atspi.generate_keyboard_event(0xFF1B, None, Atspi.KeySynthType.SYM)
        self.x.wait_for(lambda: dialog() is None or not dialog().get_state_set().contains(
            Atspi.StateType.SHOWING), "the window to close")


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
