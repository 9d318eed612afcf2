"""brevand-cli when things go wrong around it: runs at once, stops, full memory, odd files."""

import glob
import os
import resource
import shutil
import signal
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cli_test  # noqa: E402
from cli_test import CommandLine, make_image, files_below  # noqa: E402,F401


def solid_png(path, width, height, rgb):
    """A PNG of one colour, written directly: quick even at 100 megapixels."""
    import struct
    import zlib

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    row = b"\x00" + bytes(rgb) * width
    packer = zlib.compressobj(6)
    data = b"".join(packer.compress(row) for _ in range(height)) + packer.flush()
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" +
                  chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
                  chunk(b"IDAT", data) + chunk(b"IEND", b""))


def redness(path):
    """How much redder than blue a picture is, from -1 to 1."""
    red, blue = cli_test.identify(path, "%[fx:mean.r] %[fx:mean.b]").split()
    return float(red) - float(blue)


class Lost(CommandLine):
    """No file of the user's is ever replaced unless asked, and no run takes another's."""

    def start_cli(self, *arguments):
        return subprocess.Popen([cli_test.CLI, *arguments], text=True, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, env=self.env)

    def test_two_runs_into_one_folder_each_keep_their_own_pictures(self):
        out = self.path("out")
        colours = {"red": (220, 20, 20), "blue": (20, 20, 220)}
        names = ["photo%02d.png" % i for i in range(12)]
        for colour, rgb in colours.items():
            os.makedirs(self.path(colour))
            for name in names:
                solid_png(self.path(colour, name), 1600, 1200, rgb)
        second_names = 0
        for meeting in range(3):
            shutil.rmtree(out, True)
            runs = {colour: self.start_cli("--json", "--jobs", "3", self.path(colour), "-o", out)
                    for colour in colours}
            said = {colour: run.communicate(timeout=300 * cli_test.TIME_SCALE)
                    for colour, run in runs.items()}
            written = {}
            for colour, (stdout, stderr) in said.items():
                self.assertEqual(runs[colour].returncode, 0, stderr)
                for line in cli_test.image_lines(stdout):
                    if line["outcome"] == "skipped":
                        self.assertEqual(line["reason"],
                                         "the output exists (--overwrite replaces it)", line)
                        continue
                    self.assertEqual(line["outcome"], "converted", line)
                    self.assertNotIn(line["output"], written, "two runs claim one file")
                    written[line["output"]] = colour
                    if line["output"].endswith(".png.jpg"):
                        second_names += 1
                        self.assertIn("another file took the output's name", stderr)
            # Every file there is the one its run says it wrote, with its own picture.
            self.assertEqual(sorted(written), sorted(os.path.join(out, name)
                                                     for name in os.listdir(out)))
            for output, colour in written.items():
                self.assertEqual(redness(output) > 0, colour == "red", output)
        self.assertGreater(second_names, 0, "the runs never met")

    def test_a_file_saved_at_the_output_during_the_conversion_is_kept(self):
        solid_png(self.path("big.png"), 6000, 4000, (200, 60, 30))
        out = self.path("out")
        os.makedirs(out)
        run = self.start_cli("--json", self.path("big.png"), "-o", out)
        deadline = time.time() + 60 * cli_test.TIME_SCALE
        while not any(name.startswith(".brevand-") for name in os.listdir(out)):
            self.assertLess(time.time(), deadline)
            time.sleep(0.002)
        with open(os.path.join(out, "big.jpg"), "w") as saved:
            saved.write("the user's own")
        stdout, stderr = run.communicate(timeout=120 * cli_test.TIME_SCALE)
        self.assertEqual(run.returncode, 0, stderr)
        with open(os.path.join(out, "big.jpg")) as kept:
            self.assertEqual(kept.read(), "the user's own")
        line = cli_test.image_lines(stdout)[0]
        self.assertEqual(line["output"], os.path.join(out, "big.png.jpg"))
        self.assertIn("written as " + os.path.join(out, "big.png.jpg"), stderr)
        self.assertEqual(cli_test.identify(line["output"], "%m %wx%h"), "JPEG 6000x4000")

    def test_a_copied_or_edited_output_is_the_users_photo(self):
        last_year, here = self.path("last-year"), self.path("here")
        os.makedirs(last_year)
        os.makedirs(here)
        make_image(os.path.join(last_year, "IMG_1.png"), "-size", "64x48", "xc:red")
        made = self.run_cli(os.path.join(last_year, "IMG_1.png"), "-o", last_year)
        self.assertEqual(made.returncode, 0, made.stderr)
        # The copy keeps its note, beside another picture of the same name.
        subprocess.run(["cp", "-a", os.path.join(last_year, "IMG_1.jpg"), here], check=True)
        make_image(os.path.join(here, "IMG_1.png"), "-size", "64x48", "xc:blue")
        # An output edited in place: the same file, its note kept, other bytes.
        edited = os.path.join(last_year, "IMG_1.jpg")
        turned = subprocess.run(["jpegtran", "-rotate", "90", edited], check=True,
                                stdout=subprocess.PIPE).stdout
        with open(edited, "r+b") as file:
            file.write(turned)
            file.truncate()
        for folder in (here, last_year):
            photo = os.path.join(folder, "IMG_1.jpg")
            with open(photo, "rb") as before:
                kept = before.read()
            result = self.run_cli("--overwrite", "--json", folder, "-o", folder)
            self.assertEqual(result.returncode, 0, result.stderr)
            with open(photo, "rb") as after:
                self.assertEqual(after.read(), kept, folder)
            outputs = {line["source"]: line["output"]
                       for line in cli_test.image_lines(result.stdout)
                       if line["outcome"] == "converted"}
            self.assertEqual(outputs, {os.path.join(folder, "IMG_1.png"):
                                       os.path.join(folder, "IMG_1.png.jpg")}, folder)
        # An output left as it was is still known as one: replaced, not doubled.
        again = self.run_cli("--overwrite", "--json", here, "-o", here)
        self.assertEqual(again.returncode, 0, again.stderr)
        self.assertEqual(sorted(os.listdir(here)), ["IMG_1.jpg", "IMG_1.png", "IMG_1.png.jpg"])


class LeftBehind(CommandLine):
    """Nothing of a run stays after it, however it ends."""

    def setUp(self):
        super().setUp()
        # The converter's own temporary folder, were it used.
        self.temporary = self.path("tmp")
        os.makedirs(self.temporary)
        self.env["TMPDIR"] = self.temporary

    def assert_nothing_left(self, *folders):
        for folder in (self.runtime, self.temporary, *folders):
            left = [name for name in files_below(folder)
                    if name.startswith(".brevand-") or "magick-" in name]
            self.assertEqual(left, [], folder)

    def test_a_stop_leaves_none_of_the_converters_files(self):
        solid_png(self.path("big.png"), 8000, 6000, (90, 160, 40))
        run = subprocess.Popen([cli_test.CLI, self.path("big.png"), "-o", self.path("out")],
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=self.env)
        deadline = time.time() + 60 * cli_test.TIME_SCALE
        while not glob.glob(os.path.join(self.runtime, ".brevand-*", "magick-*")):
            self.assertLess(time.time(), deadline, "the converter made no temporary file")
            time.sleep(0.01)
        run.send_signal(signal.SIGINT)
        run.communicate(timeout=30 * cli_test.TIME_SCALE)
        self.assertEqual(run.returncode, 130)
        self.assertEqual(os.listdir(self.runtime), [])
        self.assert_nothing_left(self.path("out"))

    def test_a_source_swapped_for_a_pipe_or_removed_fails_alone(self):
        photos = self.path("photos")
        os.makedirs(photos)
        solid_png(os.path.join(photos, "a-first.png"), 4000, 3000, (200, 30, 30))
        for name in ("b.png", "c.png", "d.png"):
            make_image(os.path.join(photos, name), "-size", "64x48", "xc:green")
        run = subprocess.Popen([cli_test.CLI, "--jobs", "1", "--json", photos,
                                "-o", self.path("out")],
                               text=True, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                               env=self.env)
        # Planned as a file, a pipe by the time its turn comes.
        deadline = time.time() + 60 * cli_test.TIME_SCALE
        while not os.listdir(self.runtime):
            self.assertLess(time.time(), deadline)
            time.sleep(0.002)
        os.remove(os.path.join(photos, "b.png"))
        os.mkfifo(os.path.join(photos, "b.png"))
        os.remove(os.path.join(photos, "c.png"))
        stdout, stderr = run.communicate(timeout=120 * cli_test.TIME_SCALE)
        self.assertEqual(run.returncode, 1, stderr)
        outcomes = {os.path.basename(line["source"]): (line["outcome"], line["reason"])
                    for line in cli_test.image_lines(stdout)}
        self.assertEqual(outcomes, {
            "a-first.png": ("converted", ""),
            "b.png": ("failed", "the source cannot be read: not a regular file"),
            "c.png": ("failed", "the source no longer exists"),
            "d.png": ("converted", ""),
        })
        self.assert_nothing_left(self.path("out"))

    def test_running_out_of_file_descriptors_leaves_nothing(self):
        photos = self.path("photos")
        os.makedirs(photos)
        for i in range(16):
            make_image(os.path.join(photos, "p%02d.png" % i), "-size", "200x150",
                       "gradient:red-blue")
        for descriptors in (12, 20, 24, 32):
            for jobs in (3, 8):
                out = self.path("out-%d-%d" % (descriptors, jobs))

                def few_descriptors():
                    resource.setrlimit(resource.RLIMIT_NOFILE, (descriptors, descriptors))
                result = subprocess.run([cli_test.CLI, "--json", "--jobs", str(jobs), photos,
                                         "-o", out], text=True, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, env=self.env,
                                        preexec_fn=few_descriptors,
                                        timeout=120 * cli_test.TIME_SCALE)
                case = (descriptors, jobs, result.stderr)
                lines = cli_test.image_lines(result.stdout)
                self.assertEqual(len(lines), 16, case)
                for line in lines:
                    if line["outcome"] == "converted":
                        self.assertEqual(cli_test.identify(line["output"], "%m"), "JPEG")
                    else:
                        self.assertIn("Too many open files", line["reason"], case)
                self.assertEqual(os.listdir(self.runtime), [], case)
                self.assert_nothing_left(photos)
                if os.path.isdir(out):
                    self.assert_nothing_left(out)

    @unittest.skipIf(os.environ.get("BREVAND_SANITIZED") == "1",
                     "the sanitizers' allocator ends the program where new would throw")
    def test_too_little_memory_fails_one_image_and_the_batch_goes_on(self):
        solid_png(self.path("huge.png"), 10000, 10000, (30, 90, 200))
        make_image(self.path("small.png"), "-size", "64x48", "xc:red")

        def little_memory():
            limit = 600 * 1024 * 1024
            resource.setrlimit(resource.RLIMIT_AS, (limit, limit))
        result = subprocess.run([cli_test.CLI, "--json", "--jobs", "2", self.path("huge.png"),
                                 self.path("small.png"), "-o", self.path("out")],
                                text=True, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                env=self.env, preexec_fn=little_memory,
                                timeout=300 * cli_test.TIME_SCALE)
        self.assertEqual(result.returncode, 1, result.stderr)
        reasons = {os.path.basename(line["source"]): line["reason"]
                   for line in cli_test.image_lines(result.stdout)}
        self.assertEqual(reasons, {
            "huge.png": "not enough memory for a 10000 \u00d7 10000 picture",
            "small.png": "",
        })
        self.assertIn("converted 1, skipped 0, failed 1", result.stderr)
        self.assertEqual(os.listdir(self.path("out")), ["small.jpg"])
        self.assert_nothing_left()


class MemoryBudget(CommandLine):
    """Large images in one batch, let in by the memory each conversion holds."""

    def test_large_images_all_convert_by_default(self):
        import json
        import time

        drawings = {
            "gradient.png": ("-size", "8000x5000", "gradient:red-blue"),
            "gradient.jpg": ("-size", "8000x5000", "gradient:yellow-green"),
            "noise.bmp": ("-size", "8000x5000", "xc:gray", "-attenuate", "0.2", "+noise",
                          "Uniform"),
            "small.gif": ("-size", "64x48", "gradient:red-blue"),
        }
        photos = self.path("photos")
        os.makedirs(photos)
        for name, drawing in drawings.items():
            make_image(os.path.join(photos, name), *drawing)
        started = time.monotonic()
        result = self.run_cli("--json", "-o", self.path("out"), photos)
        elapsed = time.monotonic() - started
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(len(cli_test.image_lines(result.stdout)), 4, result.stdout)
        summary = json.loads(result.stdout.splitlines()[-1])
        self.assertEqual((summary["converted"], summary["skipped"], summary["failed"]),
                         (4, 0, 0), result.stdout)
        output = self.path("out")
        sizes = {name: cli_test.identify(os.path.join(output, os.path.splitext(name)[0] + ".jpg"),
                                         "%m %w %h") for name in drawings}
        self.assertEqual(sizes, {"gradient.png": "JPEG 8000 5000",
                                 "gradient.jpg": "JPEG 8000 5000",
                                 "noise.bmp": "JPEG 8000 5000",
                                 "small.gif": "JPEG 64 48"})
        self.assertEqual(os.listdir(self.runtime), [])
        # A figure to read, not a limit: three 40-megapixel images in one batch.
        print(f"\n3 x 40 MP and one small image, default jobs: {elapsed:.1f} s",
              file=sys.stderr)


class SaidRight(CommandLine):
    """Each failure is said by its real cause, and what a walk leaves out is counted."""

    @staticmethod
    def write_png(path, width, height, rows):
        # A 1-bit gray PNG; a header larger than its rows is enough for the converter to
        # check the size, which it does before it reads the pixels.
        import struct
        import zlib

        def chunk(kind, data):
            return (struct.pack(">I", len(data)) + kind + data +
                    struct.pack(">I", zlib.crc32(kind + data)))
        row = b"\0" + b"\xff" * ((width + 7) // 8)
        with open(path, "wb") as out:
            out.write(b"\x89PNG\r\n\x1a\n" +
                      chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 1, 0, 0, 0, 0)) +
                      chunk(b"IDAT", zlib.compress(row * rows)) + chunk(b"IEND", b""))

    def mount_tmpfs(self, folder, options):
        """A small file system of its own, where this test may mount one (as root)."""
        import subprocess
        os.makedirs(folder, exist_ok=True)
        if os.geteuid() != 0:
            return False
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", options, "tmpfs", folder],
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if mounted.returncode != 0:
            return False
        self.addCleanup(subprocess.run, ["umount", "-l", folder])
        return True

    def test_an_output_folder_that_cannot_be_made_says_why(self):
        source = self.path("a.png")
        make_image(source, "-size", "16x16", "xc:red")
        with open(self.path("plain"), "w") as out:
            out.write("a file")
        read_only = self.path("read-only")
        cases = [
            (self.path("plain"), self.path("plain") + " is a file, not a folder"),
            (self.path("plain", "inner"), self.path("plain", "inner") + ": Not a directory"),
        ]
        if self.mount_tmpfs(read_only, "ro,size=1m"):
            cases.append((os.path.join(read_only, "out"),
                          os.path.join(read_only, "out") + ": Read-only file system"))
        else:
            print("\nno read-only file system could be mounted: that case is left out",
                  file=sys.stderr)
        for output, cause in cases:
            with self.subTest(output=output):
                result = self.run_cli("-o", output, source)
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertEqual(result.stderr,
                                 "brevand-cli: the output folder cannot be made: " + cause +
                                 "\n")
        with open(self.path("plain")) as kept:
            self.assertEqual(kept.read(), "a file")

    def test_an_image_too_large_says_its_size_and_the_limit(self):
        import re
        photos = self.path("photos")
        os.makedirs(photos)
        # Beyond the width the converter allows, and within it but beyond the pixels the
        # program converts: more than the converter's memory and disk hold.
        self.write_png(os.path.join(photos, "wide.png"), 30000, 100, 1)
        self.write_png(os.path.join(photos, "square.png"), 16000, 16000, 1)
        self.write_png(os.path.join(photos, "short.png"), 100, 100, 4)
        result = self.run_cli("--json", "-o", self.path("out"), photos)
        self.assertEqual(result.returncode, 1, result.stderr)
        reasons = {os.path.basename(line["source"]): line["reason"]
                   for line in cli_test.image_lines(result.stdout)}
        self.assertRegex(reasons["wide.png"],
                         r"^the image is 30000 \u00d7 100 pixels, larger than the converter "
                         r"allows \(at most \d+ \u00d7 \d+ pixels\)$")
        self.assertEqual(reasons["square.png"],
                         "16000 \u00d7 16000 pixels is more than the 128 megapixels this "
                         "program converts")
        self.assertEqual(reasons["short.png"], "the image is damaged (Not enough image data)")
        self.assertIn("failed: " + os.path.join(photos, "wide.png") + ": " + reasons["wide.png"],
                      result.stderr)
        self.assertEqual(os.listdir(self.runtime), [])

    def test_a_full_runtime_folder_is_said(self):
        # The converter keeps a picture beyond its memory in files in the runtime folder.
        if not self.mount_tmpfs(self.runtime, "size=1m,mode=0700"):
            self.skipTest("no small file system could be mounted for the runtime folder")
        source = self.path("large.png")
        self.write_png(source, 7000, 5000, 5000)
        result = self.run_cli("--json", "-o", self.path("out"), source)
        self.assertEqual(result.returncode, 1, result.stderr)
        [line] = cli_test.image_lines(result.stdout)
        # As the converter tells it, or, where a write to its mapped files ended it, as the
        # room left there shows.
        self.assertRegex(line["reason"], r"^the runtime folder is full \((unable to write "
                                         r"pixel cache: No space left on device|.+ free, too "
                                         r"little for the converter's 7000 \u00d7 5000 "
                                         r"pixels)\)$")
        self.assertEqual(os.listdir(self.runtime), [])
        self.assertFalse(os.path.exists(self.path("out", "large.jpg")))

    def test_pipes_sockets_devices_and_broken_links_are_counted(self):
        import json
        import socket
        photos = self.path("photos")
        os.makedirs(photos)
        make_image(os.path.join(photos, "a.png"), "-size", "16x16", "xc:red")
        # A link to an image is an image.
        make_image(self.path("elsewhere.png"), "-size", "16x16", "xc:blue")
        os.symlink(self.path("elsewhere.png"), os.path.join(photos, "linked.png"))
        with open(os.path.join(photos, "notes.txt"), "w") as out:
            out.write("not an image")
        os.mkfifo(os.path.join(photos, "pipe.png"))
        listening = socket.socket(socket.AF_UNIX)
        self.addCleanup(listening.close)
        listening.bind(os.path.join(photos, "socket.png"))
        os.symlink("gone.png", os.path.join(photos, "broken.png"))
        entries = 3
        try:
            os.mknod(os.path.join(photos, "null.png"), 0o600 | 0o020000, os.makedev(1, 3))
            entries += 1
        except OSError:
            print("\nno device could be made: that case is left out", file=sys.stderr)
        result = self.run_cli("--json", "--allow-larger", "-o", self.path("out"), photos)
        self.assertEqual(result.returncode, 0, result.stderr)
        summary = json.loads(result.stdout.splitlines()[-1])
        self.assertEqual((summary["converted"], summary["failed"], summary["other_files"],
                          summary["other_entries"]), (2, 0, 1, entries), result.stdout)
        self.assertIn("; 1 file that is not an image left out; " + str(entries) +
                      " pipes, sockets, devices or broken links left out\n", result.stderr)
        # Nothing of the kind is counted where there is none.
        os.remove(os.path.join(photos, "notes.txt"))
        for name in ("pipe.png", "socket.png", "broken.png", "null.png"):
            if os.path.lexists(os.path.join(photos, name)):
                os.remove(os.path.join(photos, name))
        again = self.run_cli("--json", "--overwrite", "--allow-larger", "-o", self.path("out"),
                             photos)
        self.assertEqual(json.loads(again.stdout.splitlines()[-1])["other_entries"], 0)
        self.assertNotIn("left out", again.stderr)


if __name__ == "__main__":
    cli_test.CLI = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
