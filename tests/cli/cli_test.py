"""brevand-cli over real folders of images, with Debian's converter."""

import glob
import json
import os
import pty
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

CLI = None
CONVERT = "/usr/bin/convert"


def make_image(path, *drawing):
    # The converter reads patterns such as %d in names: it writes a plain name.
    plain = os.path.join(os.path.dirname(path), "plain-" + str(os.getpid()) +
                         os.path.splitext(path)[1])
    subprocess.run([CONVERT, *drawing, plain], check=True)
    os.rename(plain, path)


def identify(path, fmt):
    link_folder = tempfile.mkdtemp()
    try:
        link = os.path.join(link_folder, "probe")
        os.symlink(os.path.abspath(path), link)
        return subprocess.run(["/usr/bin/identify", "-format", fmt, link], text=True,
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout
    finally:
        shutil.rmtree(link_folder)


def files_below(folder):
    found = []
    for root, folders, names in os.walk(folder):
        found += [os.path.relpath(os.path.join(root, name), folder) for name in names]
        found += [os.path.relpath(os.path.join(root, name), folder) + "/" for name in folders]
    return sorted(found)


class CommandLine(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="brevand-cli-")
        self.addCleanup(shutil.rmtree, self.folder, True)
        self.runtime = os.path.join(self.folder, "runtime")
        os.makedirs(self.runtime)
        self.env = dict(os.environ, XDG_RUNTIME_DIR=self.runtime)

    def path(self, *parts):
        return os.path.join(self.folder, *parts)

    def run_cli(self, *arguments):
        return subprocess.run([CLI, *arguments], text=True, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, env=self.env)

    def test_a_folder_of_what_people_keep(self):
        photos = self.path("photos")
        os.makedirs(os.path.join(photos, "trip"))
        picture = ("-size", "64x48", "gradient:red-blue")
        for name in ("beach.png", "logo.gif", "scan.bmp", "camera.JPG", "trip/day 1.png",
                     "frame%d.png", "shot[1].png", "a.png", "a.gif", "kept.png"):
            make_image(os.path.join(photos, name), *picture)
        with open(os.path.join(photos, "notes.txt"), "w") as out:
            out.write("not an image")
        open(os.path.join(photos, "empty.png"), "w").close()
        with open(os.path.join(photos, "drawing.png"), "w") as out:
            out.write('<svg xmlns="http://www.w3.org/2000/svg" width="9" height="9"/>')
        output = self.path("small")
        os.makedirs(output)
        with open(os.path.join(output, "kept.jpg"), "w") as out:
            out.write("an older output")

        converted = ["beach", "logo", "scan", "camera", "trip/day 1", "frame%d", "shot[1]"]
        failed = ["empty", "drawing"]
        skipped = {"a": "another source makes the same output",
                   "kept": "the output exists (--overwrite replaces it)"}
        result = self.run_cli("--recursive", "--json", photos, "--output", output)
        self.assertEqual(result.returncode, 1, result.stderr)
        lines = [json.loads(line) for line in result.stdout.splitlines()]
        outcomes = {}
        for line in lines:
            name = os.path.splitext(os.path.relpath(line["source"], photos))[0]
            outcomes.setdefault(name, []).append(line["outcome"])
            self.assertEqual(line["output"], os.path.join(output, name + ".jpg"))
            if line["outcome"] == "converted":
                self.assertEqual(line["reason"], "")
                self.assertEqual(line["bytes_before"], os.path.getsize(line["source"]))
                self.assertEqual(line["bytes_after"], os.path.getsize(line["output"]))
            else:
                self.assertTrue(line["reason"])
        self.assertEqual(outcomes, {**{n: ["converted"] for n in converted},
                                    **{n: ["failed"] for n in failed},
                                    "a": ["skipped", "skipped"], "kept": ["skipped"]})
        for line in lines:
            name = os.path.splitext(os.path.relpath(line["source"], photos))[0]
            if name in skipped:
                self.assertEqual(line["reason"], skipped[name])
        self.assertIn("converted 7, skipped 3, failed 2", result.stderr)
        # Every output a JPEG at exactly its name; nothing else in the folder.
        for name in converted:
            self.assertEqual(identify(os.path.join(output, name + ".jpg"), "%m %wx%h"),
                             "JPEG 64x48", name)
        self.assertEqual(files_below(output),
                         sorted([n + ".jpg" for n in converted] + ["kept.jpg", "trip/"]))
        with open(os.path.join(output, "kept.jpg")) as text:
            self.assertEqual(text.read(), "an older output")
        self.assertEqual(os.listdir(self.runtime), [])

        # Again with --overwrite, sources named one by one: only what exists is replaced.
        result = self.run_cli("--overwrite", "--json", "--quality", "90",
                              os.path.join(photos, "kept.png"), os.path.join(photos, "beach.png"),
                              "-o", output)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual([(json.loads(line)["outcome"], json.loads(line)["quality"])
                          for line in result.stdout.splitlines()],
                         [("converted", 90), ("converted", 90)])
        # From quality 90 up, the chroma is kept whole, as the converter did.
        self.assertEqual(identify(os.path.join(output, "kept.jpg"), "%m %[jpeg:sampling-factor]"),
                         "JPEG 1x1,1x1,1x1")

    def test_options_match_the_filters_dialog(self):
        make_image(self.path("photo.png"), "-size", "400x300", "plasma:fractal")
        cases = [
            (("--width", "123"), "123x92", None),
            (("--width", "123", "--filter", "point"), "123x92", None),
            (("--max-size", "5", "--quality", "95"), "400x300", 5000),
        ]
        for arguments, size, limit in cases:
            output = self.path("out " + " ".join(arguments))
            result = self.run_cli(*arguments, self.path("photo.png"), "--output", output)
            self.assertEqual(result.returncode, 0, result.stderr)
            jpeg = os.path.join(output, "photo.jpg")
            self.assertEqual(identify(jpeg, "%wx%h"), size, arguments)
            if limit:
                self.assertLessEqual(os.path.getsize(jpeg), limit)
        for arguments in (("--quality", "0"), ("--quality", "101"), ("--width", "6001"),
                          ("--filter", "Blur"), ("--jobs", "0"), ("--bogus",), ()):
            result = self.run_cli(*arguments, self.path("photo.png"))
            self.assertEqual(result.returncode, 2, arguments)
            self.assertIn("Usage:", result.stderr, arguments)
            self.assertEqual(result.stdout, "", arguments)
        version = self.run_cli("--version")
        self.assertEqual((version.returncode, version.stdout), (0, "brevand-cli 1.0.0.0\n"))

    def test_a_source_that_is_not_there_or_is_the_output(self):
        make_image(self.path("photo.jpg"), "-size", "30x20", "xc:red")
        with open(self.path("photo.jpg"), "rb") as image:
            before = image.read()
        result = self.run_cli("--json", "--overwrite", self.path("photo.jpg"),
                              self.path("missing.png"), "--output", self.folder)
        self.assertEqual(result.returncode, 1)
        reasons = {os.path.basename(line["source"]): (line["outcome"], line["reason"])
                   for line in map(json.loads, result.stdout.splitlines())}
        self.assertEqual(reasons, {"photo.jpg": ("skipped", "the output is a source"),
                                   "missing.png": ("failed", "no such file")})
        with open(self.path("photo.jpg"), "rb") as image:
            self.assertEqual(image.read(), before)

    def test_a_terminal_sees_one_progress_line_redrawn_in_place(self):
        for index in range(3):
            make_image(self.path("p%d.png" % index), "-size", "300x200", "plasma:")
        leader, follower = pty.openpty()
        self.addCleanup(os.close, leader)
        process = subprocess.Popen([CLI, "--jobs", "1", *(self.path("p%d.png" % i) for i in range(3)),
                                    "--output", self.path("out")], stderr=follower,
                                   stdout=subprocess.DEVNULL, env=self.env)
        os.close(follower)
        seen = b""
        while True:
            try:
                piece = os.read(leader, 4096)
            except OSError:
                break
            if not piece:
                break
            seen += piece
        self.assertEqual(process.wait(30), 0)
        text = seen.decode()
        self.assertIn("1 / 3, ", text)
        self.assertIn("2 / 3, ", text)
        self.assertIn(" saved", text)
        # Each drawing is wiped before the next, and the summary stands alone at the end.
        self.assertEqual(text.count("\r\x1b[K"), 2)
        self.assertTrue(text.endswith("\r\x1b[Kconverted 3, skipped 0, failed 0; " +
                                      text.split("failed 0; ")[1]), text)
        self.assertEqual(text.count("\n"), 1)

    def test_ctrl_c_in_the_middle_of_a_batch_leaves_nothing_partial(self):
        photos = self.path("large")
        os.makedirs(photos)
        make_image(os.path.join(photos, "0.png"), "-size", "2400x1800", "plasma:", "-blur", "0x1")
        for index in range(1, 10):
            shutil.copy(os.path.join(photos, "0.png"), os.path.join(photos, "%d.png" % index))
        output = self.path("out")
        process = subprocess.Popen([CLI, "--jobs", "2", "--json", "--quality", "90", photos,
                                    "--output", output], text=True, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, env=self.env)
        # Once the first image is done, the others are under way or waiting.
        first = process.stdout.readline()
        self.assertEqual(json.loads(first)["outcome"], "converted")
        process.send_signal(signal.SIGINT)
        rest, errors = process.communicate(timeout=60)
        self.assertEqual(process.returncode, 1, errors)
        self.assertRegex(errors, r"converted \d+, skipped \d+, failed \d+")
        results = [json.loads(line) for line in [first] + rest.splitlines()]
        self.assertEqual(len(results), 10)
        self.assertTrue(any(r["reason"] == "interrupted" for r in results), results)
        for entry in os.listdir(output):
            self.assertFalse(entry.startswith(".brevand-"), entry)
            self.assertEqual(identify(os.path.join(output, entry), "%m %wx%h"), "JPEG 2400x1800")
        converted = sorted(os.path.basename(r["output"]) for r in results
                           if r["outcome"] == "converted")
        self.assertEqual(sorted(os.listdir(output)), converted)
        self.assertEqual(os.listdir(self.runtime), [])


if __name__ == "__main__":
    CLI = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
