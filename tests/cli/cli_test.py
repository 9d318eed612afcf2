"""brevand-cli over real folders of images, with Debian's converter."""

import glob
import hashlib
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
# How much slower than a plain build this one runs (the sanitizers' build says so).
TIME_SCALE = float(os.environ.get("BREVAND_TIME_SCALE", "1"))
TESTDATA = "/usr/share/libjxl-testdata"


def make_image(path, *drawing):
    # The converter reads patterns such as %d in names: it writes a plain name.
    plain = os.path.join(os.path.dirname(path), "plain-" + str(os.getpid()) +
                         os.path.splitext(path)[1])
    subprocess.run([CONVERT, *drawing, plain], check=True)
    os.rename(plain, path)


# Large pictures take the converter seconds to draw, so each is drawn once and kept in a
# folder the tests share (BREVAND_TEST_PICTURES: ctest's fixture draws them all before
# the first test that needs one), and copied where a test wants it.
PICTURES = os.environ.get("BREVAND_TEST_PICTURES") or os.path.join(
    tempfile.gettempdir(), "brevand-test-pictures-%d" % os.getuid())
PLASMA_LARGE = ("-size", "2400x1800", "plasma:", "-blur", "0x1")
PLASMA_MEDIUM = ("-size", "1200x900", "plasma:", "-blur", "0x1")
NOISE_HUGE = ("-size", "5000x4000", "xc:", "+noise", "Random", "-blur", "0x1")
SHARED_PICTURES = [(".png", PLASMA_LARGE), (".png", PLASMA_MEDIUM), (".bmp", NOISE_HUGE)]


def kept_picture(extension, drawing):
    """The shared picture of that drawing, drawn first if no test has drawn it yet."""
    name = hashlib.sha256("\0".join(drawing).encode()).hexdigest()[:16] + extension
    kept = os.path.join(PICTURES, name)
    if not os.path.exists(kept):
        os.makedirs(PICTURES, exist_ok=True)
        make_image(kept, *drawing)
    return kept


def shared_image(path, *drawing):
    shutil.copy(kept_picture(os.path.splitext(path)[1], drawing), path)


def identify(path, fmt):
    link_folder = tempfile.mkdtemp()
    try:
        link = os.path.join(link_folder, "probe")
        os.symlink(os.path.abspath(path), link)
        return subprocess.run(["/usr/bin/identify", "-format", fmt, link], text=True,
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout
    finally:
        shutil.rmtree(link_folder)


def image_lines(stdout):
    """The --json lines of images; the summary must be the last line."""
    lines = [json.loads(line) for line in stdout.splitlines()]
    assert lines and lines[-1]["type"] == "summary", stdout
    assert all(line["type"] == "image" for line in lines[:-1]), stdout
    return lines[:-1]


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

        # a.gif comes first and makes a.jpg; a.png keeps its extension.
        converted = ["beach", "logo", "scan", "camera", "trip/day 1", "frame%d", "shot[1]", "a",
                     "a.png"]
        failed = ["empty", "drawing"]
        skipped = {"kept": "the output exists (--overwrite replaces it)"}
        # Tiny pictures may grow; this is about names, so each result is written.
        result = self.run_cli("--recursive", "--json", "--allow-larger", photos, "--output",
                              output)
        self.assertEqual(result.returncode, 1, result.stderr)
        lines = image_lines(result.stdout)
        outcomes = {}
        for line in lines:
            name = os.path.splitext(os.path.relpath(line["source"], photos))[0]
            outcomes.setdefault(name, []).append(line["outcome"])
            expected = "a.png" if line["source"].endswith("a.png") else name
            self.assertEqual(line["output"], os.path.join(output, expected + ".jpg"))
            if line["outcome"] == "converted":
                self.assertEqual(line["reason"], "")
                self.assertEqual(line["bytes_before"], os.path.getsize(line["source"]))
                self.assertEqual(line["bytes_after"], os.path.getsize(line["output"]))
            else:
                self.assertTrue(line["reason"])
        self.assertEqual(outcomes, {**{n: ["converted"] for n in converted if n != "a.png"},
                                    **{n: ["failed"] for n in failed},
                                    "a": ["converted", "converted"], "kept": ["skipped"]})
        for line in lines:
            name = os.path.splitext(os.path.relpath(line["source"], photos))[0]
            if name in skipped:
                self.assertEqual(line["reason"], skipped[name])
        self.assertIn("converted 9, skipped 1, failed 2", result.stderr)
        self.assertIn("; 1 file that is not an image left out", result.stderr)
        self.assertEqual(json.loads(result.stdout.splitlines()[-1])["other_files"], 1)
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
        self.assertEqual([(line["outcome"], line["quality"])
                          for line in image_lines(result.stdout)],
                         [("converted", 90), ("converted", 90)])
        # From quality 90 up, the chroma is kept whole, as the converter did.
        self.assertEqual(identify(os.path.join(output, "kept.jpg"), "%m %[jpeg:sampling-factor]"),
                         "JPEG 1x1,1x1,1x1")

    def test_a_folder_of_phone_and_web_pictures(self):
        photos = self.path("phone")
        os.makedirs(photos)
        picture = ("-size", "64x48", "gradient:red-blue")
        # Made under a plain name in the format its prefix says (HEIF is HEIC's).
        for name, coder in (("IMG_0001.HEIC", "HEIC"), ("b.heif", "HEIC"), ("c.avif", "AVIF"),
                            ("d.webp", "WEBP"), ("e.tif", "TIFF"), ("F.TIFF", "TIFF"),
                            ("tiff-named.jpg", "TIFF")):
            plain = os.path.join(photos, "plain")
            subprocess.run([CONVERT, *picture, coder + ":" + plain], check=True)
            os.rename(plain, os.path.join(photos, name))
        make_image(os.path.join(photos, "pages.tiff"), *picture, "-size", "16x16", "xc:blue")
        make_image(os.path.join(photos, "frames.webp"), *picture, "-size", "16x16", "xc:blue")
        with open(os.path.join(photos, "notes.txt"), "w") as out:
            out.write("not an image")
        output = self.path("small")
        result = self.run_cli("--json", "--allow-larger", photos, "-o", output)
        self.assertEqual(result.returncode, 0, result.stderr)
        lines = {os.path.basename(line["source"]): line for line in image_lines(result.stdout)}
        several = {"pages.tiff", "frames.webp"}
        self.assertEqual(sorted(lines), sorted(["IMG_0001.HEIC", "b.heif", "c.avif", "d.webp",
                                                "e.tif", "F.TIFF", "tiff-named.jpg", *several]))
        for name, line in lines.items():
            self.assertEqual(line["outcome"], "converted", name)
            self.assertEqual(line["warnings"], [], name)
            self.assertEqual(line["first_picture_only"], name in several, name)
            self.assertEqual(identify(line["output"], "%m %wx%h"), "JPEG 64x48", name)
            said = "note: %s: the source holds several pictures: only the first was converted" % (
                line["source"])
            self.assertEqual(said in result.stderr, name in several, result.stderr)
        self.assertIn("; 1 file that is not an image left out", result.stderr)
        self.assertEqual(os.listdir(self.runtime), [])
        # Told as news, not as trouble: quiet leaves it out.
        quiet = self.run_cli("-q", "--overwrite", os.path.join(photos, "pages.tiff"), "-o", output)
        self.assertEqual((quiet.returncode, quiet.stderr), (0, ""))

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
                          ("--filter", "Blur"), ("--jobs", "0"), ("--bogus",), ("--look", "fine"),
                          ("--look", "close", "--quality", "80"), ()):
            result = self.run_cli(*arguments, self.path("photo.png"))
            self.assertEqual(result.returncode, 2, arguments)
            self.assertTrue(result.stderr.endswith("\nRun with --help for more.\n"), arguments)
            self.assertEqual(result.stderr.count("\n"), 2, arguments)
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
                   for line in image_lines(result.stdout)}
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
        shared_image(os.path.join(photos, "0.png"), *PLASMA_LARGE)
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
        self.assertEqual(process.returncode, 128 + signal.SIGINT, errors)
        self.assertRegex(errors, r"converted \d+, skipped \d+, failed \d+")
        results = [json.loads(line) for line in [first] + rest.splitlines()]
        self.assertEqual(results.pop()["type"], "summary")
        self.assertEqual(len(results), 10)
        self.assertTrue(any(r["reason"] == "interrupted" for r in results), results)
        self.assertFalse(any(r["outcome"] == "failed" for r in results), results)
        for entry in os.listdir(output):
            self.assertFalse(entry.startswith(".brevand-"), entry)
            self.assertEqual(identify(os.path.join(output, entry), "%m %wx%h"), "JPEG 2400x1800")
        converted = sorted(os.path.basename(r["output"]) for r in results
                           if r["outcome"] == "converted")
        self.assertEqual(sorted(os.listdir(output)), converted)
        self.assertEqual(os.listdir(self.runtime), [])


    def test_look_chooses_each_quality_and_reports_it(self):
        photos = [os.path.join(TESTDATA, "external/wesaturate/500px", name) for name in
                  ("u76c0g_bliznaca_srgb8.png", "cvo9xd_keong_macan_grayscale.png")]
        make_image(self.path("flat.png"), "-size", "480x320", "gradient:#3a6ea5-#f0c27b")
        sources = [*photos, self.path("flat.png")]
        looked = self.run_cli("--look", "Very-Close", "--json", "-o", self.path("look"), *sources)
        self.assertEqual(looked.returncode, 0, looked.stderr)
        lines = image_lines(looked.stdout)
        self.assertEqual([line["chosen_by"] for line in lines], ["look"] * 3)
        for line in lines:
            self.assertLessEqual(line["distance"], 1.2, line)
            self.assertGreaterEqual(line["quality"], 55, line)
        summary = json.loads(looked.stdout.splitlines()[-1])
        self.assertEqual((summary["chosen_by_look"], summary["chosen_by_size_limit"]), (3, 0))
        self.assertIn("; quality chosen by look for 3;", looked.stderr)
        # The images differ, and so do their qualities.
        self.assertGreater(len({line["quality"] for line in lines}), 1, lines)

        # A size limit beside it caps the file that would be larger.
        largest = max(lines, key=lambda line: line["bytes_after"])
        limit = (largest["bytes_after"] - 1) // 1000  # below the file, even one of whole KB
        capped = self.run_cli("--look", "very-close", "--max-size", str(limit), "--json", "-v",
                              "-o", self.path("capped"), largest["source"])
        self.assertEqual(capped.returncode, 0, capped.stderr)
        [line] = image_lines(capped.stdout)
        self.assertEqual(line["chosen_by"], "size limit")
        self.assertLessEqual(line["bytes_after"], limit * 1000)
        self.assertGreater(line["distance"], largest["distance"])
        self.assertIn(", quality %d, chosen by the size limit, written by mozjpeg\n" % line["quality"],
                      capped.stderr)

        fixed = self.run_cli("--json", "-o", self.path("fixed"), photos[0])
        [line] = image_lines(fixed.stdout)
        self.assertEqual((line["chosen_by"], line["distance"], line["quality"]),
                         ("quality", None, 65))

    def test_the_encoder_of_each_file_is_named(self):
        # jpegli writes colour at full chroma (the program's from quality 83 up, and a
        # JPEG source's own); mozjpeg the rest.
        colour, gray = (os.path.join(TESTDATA, "external/wesaturate/500px", name) for name in
                        ("u76c0g_bliznaca_srgb8.png", "cvo9xd_keong_macan_grayscale.png"))
        full = self.path("full.jpg")
        subprocess.run(["convert", colour, "-sampling-factor", "1x1", "-quality", "95", full],
                       check=True)
        for quality, source, encoder in ((65, colour, "mozjpeg"), (82, colour, "mozjpeg"),
                                         (83, colour, "jpegli"), (95, gray, "mozjpeg"),
                                         (65, full, "jpegli")):
            output = self.path("q%d-%s" % (quality, os.path.basename(source)))
            result = self.run_cli("--json", "-v", "--quality", str(quality), "-o", output, source)
            self.assertEqual(result.returncode, 0, result.stderr)
            [line] = image_lines(result.stdout)
            self.assertEqual(line["encoder"], encoder, (quality, source))
            self.assertIn(", quality %d, written by %s\n" % (quality, encoder), result.stderr)
            [jpeg] = os.listdir(output)
            self.assertEqual(subprocess.run(["djpeg", "-pnm", os.path.join(output, jpeg)],
                                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                            check=True).stderr, b"")


class Formats(unittest.TestCase):
    """--format: what each output is written in, its name, and what --json says of it."""

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="brevand-cli-")
        self.addCleanup(shutil.rmtree, self.folder, True)
        self.env = dict(os.environ, XDG_RUNTIME_DIR=self.folder)

    def path(self, *parts):
        return os.path.join(self.folder, *parts)

    def run_cli(self, *arguments):
        return subprocess.run([CLI, *arguments], text=True, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, env=self.env)

    def sources(self):
        photos = self.path("photos")
        os.makedirs(photos)
        make_image(os.path.join(photos, "logo.png"), "-size", "48x32", "xc:none", "-fill", "red",
                   "-draw", "circle 24,16 24,4")
        make_image(os.path.join(photos, "photo.jpg"), "-size", "64x48", "plasma:")
        make_image(os.path.join(photos, "anim.gif"), "-size", "16x16", "xc:blue")
        subprocess.run([CONVERT, "-size", "40x30", "gradient:red-blue",
                        "webp:" + os.path.join(photos, "shot.webp")], check=True)
        return photos

    def test_each_format_writes_its_own_files_under_its_extension(self):
        photos = self.sources()
        # The formats as identify names them (an AVIF reads as HEIC), and whether the
        # logo's transparency is kept.
        cases = [("jpeg", "JPEG", ".jpg", False), ("png", "PNG", ".png", True),
                 ("webp", "WEBP", ".webp", True), ("avif", "HEIC", ".avif", None),
                 ("PNG", "PNG", ".png", True)]
        for name, coder, extension, transparent in cases:
            output = self.path("out-" + name)
            result = self.run_cli("--json", "-v", "--format", name, photos, "-o", output)
            self.assertEqual(result.returncode, 0, result.stderr)
            lines = image_lines(result.stdout)
            self.assertEqual(len(lines), 4, name)
            for line in lines:
                # A source of the format that is smaller than its result keeps its picture.
                kept = (line["outcome"], line["reason"]) == (
                    "skipped", "kept the source's picture: the result was larger")
                self.assertTrue(line["outcome"] == "converted" or
                                (kept and line["source"].endswith(extension)), line)
                self.assertEqual(line["format"], name.lower(), line)
                stem = os.path.splitext(os.path.basename(line["source"]))[0]
                self.assertEqual(os.path.basename(line["output"]), stem + extension, line)
                self.assertEqual(identify(line["output"], "%m"), coder, line)
                if not kept:
                    self.assertEqual(line["encoder"] in ("mozjpeg", "jpegli"), name == "jpeg",
                                     line)
            logo = os.path.join(output, "logo" + extension)
            if transparent is not None:
                self.assertEqual(identify(logo, "%A"), "True" if transparent else "False", name)
            # A PNG has no quality: it is lossless.
            png = name.lower() == "png"
            self.assertEqual({line["quality"] for line in lines}, {None} if png else {65}, name)
            self.assertIn(", lossless, written by libpng\n" if png else ", quality 65, written by ",
                          result.stderr)
        # The JPEG of --format jpeg is the default's, byte for byte.
        default = self.path("out-default")
        self.assertEqual(self.run_cli(photos, "-o", default).returncode, 0)
        for name in os.listdir(default):
            with open(os.path.join(default, name), "rb") as a, \
                    open(self.path("out-jpeg", name), "rb") as b:
                self.assertEqual(a.read(), b.read(), name)

    def test_same_keeps_each_sources_format_where_it_is_one_of_them(self):
        photos = self.sources()
        result = self.run_cli("--json", "--format", "same", photos, "-o", self.path("out"))
        self.assertEqual(result.returncode, 0, result.stderr)
        made = {os.path.basename(line["source"]): (os.path.basename(line["output"]), line["format"])
                for line in image_lines(result.stdout)}
        self.assertEqual(made, {"logo.png": ("logo.png", "png"), "photo.jpg": ("photo.jpg", "jpeg"),
                                "anim.gif": ("anim.jpg", "jpeg"),
                                "shot.webp": ("shot.webp", "webp")})
        self.assertEqual(identify(self.path("out", "shot.webp"), "%m"), "WEBP")
        # Telling a source's format reads it: a pipe in a picture's place is no picture,
        # and is not waited on.
        pipe = self.path("pipe.png")
        os.mkfifo(pipe)
        result = subprocess.run([CLI, "--json", "--format", "same", pipe, "-o", self.path("p")],
                                text=True, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                env=self.env, timeout=60 * TIME_SCALE)
        [line] = image_lines(result.stdout)
        self.assertEqual((line["outcome"], line["reason"]), ("failed", "not a regular file"))

    def test_names_that_meet_and_second_runs_keep_working(self):
        photos = self.path("photos")
        os.makedirs(photos)
        for name in ("a.png", "a.gif", "b.webp"):
            make_image(os.path.join(photos, name), "-size", "16x16", "xc:red")
        output = self.path("out")
        first = self.run_cli("--json", "--format", "webp", photos, "-o", output)
        self.assertEqual(first.returncode, 0, first.stderr)
        self.assertEqual(sorted(os.listdir(output)), ["a.png.webp", "a.webp", "b.webp"])
        again = self.run_cli("--json", "--format", "webp", photos, "-o", output)
        self.assertEqual(again.returncode, 0, again.stderr)
        self.assertEqual({line["outcome"] for line in image_lines(again.stdout)}, {"skipped"})
        self.assertEqual({line["format"] for line in image_lines(again.stdout)}, {"webp"})
        # In its own folder, a PNG's output would be the source itself, which is never
        # replaced; another source's keeps its extension where it would meet a source,
        # and the second run knows the first's outputs as outputs.
        said = []
        for _ in range(2):
            mixed = self.run_cli("--json", "--format", "png", photos, "-o", photos)
            self.assertEqual(mixed.returncode, 0, mixed.stderr)
            said.append({os.path.basename(line["source"]): (line["outcome"], line["reason"])
                         for line in image_lines(mixed.stdout)})
        self.assertEqual(said[0], {"a.png": ("skipped", "the output is a source"),
                                   "a.gif": ("converted", ""), "b.webp": ("converted", "")})
        self.assertEqual({outcome for outcome, _ in said[1].values()}, {"skipped"})
        self.assertEqual(sorted(os.listdir(photos)),
                         ["a.gif", "a.gif.png", "a.png", "b.png", "b.webp"])

    def test_auto_gives_each_image_the_smallest_format_that_looks_right(self):
        photos = self.path("photos")
        os.makedirs(photos)
        make_image(os.path.join(photos, "photo.png"),
                   os.path.join(TESTDATA, "external/wesaturate/500px/u76c0g_bliznaca_srgb8.png"),
                   "-crop", "240x180+100+100", "+repage")
        make_image(os.path.join(photos, "chart.png"), "-size", "240x160", "xc:white",
                   "-fill", "#3366cc", "-draw", "rectangle 20,40 100,150", "-fill", "black",
                   "-pointsize", "16", "-annotate", "+20,24", "Sales")
        make_image(os.path.join(photos, "logo.png"), "-size", "64x64", "xc:none", "-fill", "red",
                   "-draw", "circle 32,32 32,6")
        output = self.path("out")
        result = self.run_cli("--json", "--format", "auto", "--look", "very-close", photos,
                              "-o", output)
        self.assertEqual(result.returncode, 0, result.stderr)
        lines = {os.path.basename(line["source"]): line for line in image_lines(result.stdout)}
        allowed = {"photo.png": ("avif", "webp", "jpeg"), "chart.png": ("png", "webp"),
                   "logo.png": ("png", "webp", "avif")}
        extensions = {"jpeg": ".jpg", "png": ".png", "webp": ".webp", "avif": ".avif"}
        for name, line in lines.items():
            self.assertEqual(line["outcome"], "converted", line)
            self.assertIn(line["format"], allowed[name], line)
            self.assertEqual(line["chosen_by"], "look", line)
            self.assertEqual(os.path.basename(line["output"]),
                             os.path.splitext(name)[0] + extensions[line["format"]], line)
            self.assertLessEqual(line["distance"], 1.05, line)
        self.assertEqual(identify(lines["logo.png"]["output"], "%A"), "True")
        self.assertEqual(sorted(os.listdir(output)),
                         sorted(os.path.basename(line["output"]) for line in lines.values()))
        # A second run knows the outputs whatever their format; --overwrite makes them again.
        again = self.run_cli("--json", "--format", "auto", "--look", "very-close", photos,
                             "-o", output)
        self.assertEqual({(line["outcome"], line["reason"]) for line in image_lines(again.stdout)},
                         {("skipped", "the output exists (--overwrite replaces it)")})
        replaced = self.run_cli("--json", "--overwrite", "--format", "auto", "--look",
                                "very-close", photos, "-o", output)
        self.assertEqual({line["outcome"] for line in image_lines(replaced.stdout)}, {"converted"})
        self.assertEqual(len(os.listdir(output)), 3)
        # Only the formats allowed.
        narrow = self.run_cli("--json", "--format", "auto", "--formats", "jpeg,png", "--look",
                              "close", photos, "-o", self.path("narrow"))
        self.assertEqual(narrow.returncode, 0, narrow.stderr)
        self.assertEqual({os.path.basename(line["source"]): line["format"]
                          for line in image_lines(narrow.stdout)},
                         {"photo.png": "jpeg", "chart.png": "png", "logo.png": "png"})
        # A dry run names each extension the look may give.
        dry = self.run_cli("-n", "--format", "auto", "--formats", "webp,avif", "--look", "close",
                           os.path.join(photos, "chart.png"), "-o", self.path("dry"))
        self.assertIn(os.path.join(self.path("dry"), "chart.{webp,avif}") + "\n", dry.stdout)
        refused = self.run_cli("--format", "auto", photos, "-o", self.path("refused"))
        self.assertEqual(refused.returncode, 2)
        self.assertIn("--format auto chooses each image's format by how it looks: it needs --look",
                      refused.stderr)
        self.assertFalse(os.path.exists(self.path("refused")))

    def test_a_larger_result_is_never_the_source_under_another_name(self):
        source = self.path("small.jpg")
        make_image(source, "-size", "64x48", "plasma:", "-quality", "20")
        for name, extension, coder, outcome in (("jpeg", ".jpg", "JPEG", "skipped"),
                                                ("png", ".png", "PNG", "converted"),
                                                ("webp", ".webp", "WEBP", "converted")):
            output = self.path("out-" + name)
            result = self.run_cli("--json", "--format", name, "--quality", "100", source,
                                  "-o", output)
            self.assertEqual(result.returncode, 0, result.stderr)
            [line] = image_lines(result.stdout)
            self.assertEqual(line["outcome"], outcome, line)
            self.assertEqual(identify(os.path.join(output, "small" + extension), "%m"), coder)

    def test_the_look_chooses_every_formats_quality_and_a_png_can_only_be_over_the_limit(self):
        make_image(self.path("photo.png"), "-size", "200x150", "plasma:")
        for name, quality in (("png", None), ("webp", int), ("avif", int), ("same", None)):
            result = self.run_cli("--json", "--look", "close", "--format", name,
                                  self.path("photo.png"), "-o", self.path("out-" + name))
            self.assertEqual(result.returncode, 0, result.stderr)
            [line] = image_lines(result.stdout)
            # A PNG is lossless, and so meets every level with no quality to choose.
            self.assertEqual(line["format"], "png" if name == "same" else name, line)
            self.assertLessEqual(line["distance"], 1.35, line)
            if quality:
                self.assertIsInstance(line["quality"], int, line)
                self.assertEqual(line["chosen_by"], "look", line)
            else:
                # Or its colours brought down, where that meets the level.
                self.assertIsNone(line["quality"], line)
                self.assertIn((line["colours"], line["chosen_by"]),
                              ((None, None), (256, "look")), line)
        bad = self.run_cli("--format", "gif", self.path("photo.png"), "-o", self.path("out"))
        self.assertEqual(bad.returncode, 2)
        self.assertIn("--format", bad.stderr)
        over = self.run_cli("--json", "--format", "png", "--max-size", "1", self.path("photo.png"),
                            "-o", self.path("png"))
        self.assertEqual(over.returncode, 0, over.stderr)
        [line] = image_lines(over.stdout)
        self.assertEqual((line["over_limit"], line["quality"], line["chosen_by"]),
                         (True, None, None), line)
        self.assertIn("(\u221265 %, over the 1 KB limit)", over.stderr)
        photo = os.path.join(TESTDATA, "external/wesaturate/500px/u76c0g_bliznaca_srgb8.png")
        for name in ("webp", "avif"):
            limited = self.run_cli("--json", "--format", name, "--max-size", "10", photo,
                                   "-o", self.path(name))
            [line] = image_lines(limited.stdout)
            self.assertEqual(line["chosen_by"], "size limit", line)
            self.assertLess(line["quality"], 65, line)
            self.assertLessEqual(line["bytes_after"], 10000, line)


class Details(unittest.TestCase):
    def test_details_and_file_date_are_kept_when_asked(self):
        folder = tempfile.mkdtemp(prefix="brevand-cli-")
        self.addCleanup(shutil.rmtree, folder, True)
        source = os.path.join(folder, "photo.jpg")
        make_image(source, "-size", "64x48", "plasma:")
        subprocess.run(["exiftool", "-q", "-overwrite_original", "-Copyright=(c) Ann",
                        "-GPSLatitude=48.1", "-GPSLatitudeRef=N", source], check=True)
        os.utime(source, (1577880000, 1577880000))
        cases = [([], None, ""), (["--keep-details", "--keep-file-date"], 1577880000,
                                   "(c) Ann")]
        for arguments, mtime, copyright in cases:
            output = os.path.join(folder, "out-%d" % len(arguments))
            result = subprocess.run([CLI, *arguments, source, "-o", output], text=True,
                                    stdout=subprocess.PIPE, stderr=subprocess.PIPE)
            self.assertEqual(result.returncode, 0, result.stderr)
            jpeg = os.path.join(output, "photo.jpg")
            tags = subprocess.run(["exiftool", "-s3", "-Copyright", "-GPSLatitude", jpeg],
                                  text=True, stdout=subprocess.PIPE).stdout.strip()
            self.assertEqual(tags, copyright, arguments)
            if mtime:
                self.assertEqual(os.stat(jpeg).st_mtime, mtime)
            else:
                self.assertGreater(os.stat(jpeg).st_mtime, time.time() - 600)


class Habits(unittest.TestCase):
    """What people who use jpegoptim, caesiumclt or xargs expect of such a tool."""

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="brevand-cli-")
        self.addCleanup(shutil.rmtree, self.folder, True)
        self.env = dict(os.environ, XDG_RUNTIME_DIR=self.folder)

    def path(self, *parts):
        return os.path.join(self.folder, *parts)

    def run_cli(self, *arguments, **options):
        return subprocess.run([CLI, *arguments], text=True, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, env=self.env, **options)

    def test_defaults_are_the_filters_dialogs_and_a_second_run_succeeds(self):
        make_image(self.path("photo.png"), "-size", "200x150", "plasma:")
        first = self.run_cli("--json", self.path("photo.png"), "-o", self.path("out"))
        self.assertEqual(first.returncode, 0, first.stderr)
        self.assertEqual(image_lines(first.stdout)[0]["quality"], 65)
        jpeg = self.path("out", "photo.jpg")
        before = (os.stat(jpeg).st_mtime_ns, open(jpeg, "rb").read())
        again = self.run_cli("--json", self.path("photo.png"), "-o", self.path("out"))
        self.assertEqual(again.returncode, 0, again.stderr)
        line, = image_lines(again.stdout)
        self.assertEqual((line["outcome"], line["reason"]),
                         ("skipped", "the output exists (--overwrite replaces it)"))
        self.assertEqual((os.stat(jpeg).st_mtime_ns, open(jpeg, "rb").read()), before)

    def test_sources_that_want_one_output_each_get_their_own(self):
        photos = self.path("photos")
        os.makedirs(photos)
        for name in ("a.png", "a.gif", "b.png", "b.PNG", "c.png"):
            make_image(os.path.join(photos, name), "-size", "16x16", "xc:red")
        cases = [
            ("names that meet", [photos], {"a.gif": "a.jpg", "a.png": "a.png.jpg",
                                           "b.PNG": "b.jpg", "b.png": "b.png.jpg",
                                           "c.png": "c.jpg"}),
            ("one file twice", [os.path.join(photos, "c.png")] * 2, {"c.png": "c.jpg"}),
            ("a folder and a file in it", [os.path.join(photos, "c.png"), photos],
             {"c.png": "c.jpg", "a.gif": "a.jpg", "a.png": "a.png.jpg", "b.PNG": "b.jpg",
              "b.png": "b.png.jpg"}),
        ]
        for name, sources, expected in cases:
            output = self.path("out " + name)
            result = self.run_cli("--json", *sources, "-o", output)
            self.assertEqual(result.returncode, 0, result.stderr)
            made = {os.path.basename(line["source"]): os.path.basename(line["output"])
                    for line in image_lines(result.stdout) if line["outcome"] == "converted"}
            self.assertEqual(made, expected, name)
            self.assertEqual(len(image_lines(result.stdout)), len(expected), name)
            self.assertEqual(sorted(os.listdir(output)), sorted(expected.values()), name)

    def test_a_folder_that_is_its_own_output_folder_can_be_run_again(self):
        folder = self.path("photos")
        os.makedirs(folder)
        make_image(os.path.join(folder, "photo.png"), "-size", "32x24", "plasma:")
        for name in ("camera.jpe", "phone.jfif"):
            make_image(os.path.join(folder, "plain.jpg"), "-size", "32x24", "plasma:")
            os.rename(os.path.join(folder, "plain.jpg"), os.path.join(folder, name))
        first = self.run_cli("--json", "--allow-larger", folder, "-o", folder)
        self.assertEqual(first.returncode, 0, first.stderr)
        made = sorted(os.listdir(folder))
        self.assertEqual(made, ["camera.jpe", "camera.jpg", "phone.jfif", "phone.jpg",
                                "photo.jpg", "photo.png"])
        for _ in range(2):
            again = self.run_cli("--json", folder, "-o", folder)
            self.assertEqual(again.returncode, 0, again.stderr)
            reasons = {os.path.basename(line["source"]): line["reason"]
                       for line in image_lines(again.stdout)}
            # The earlier outputs are outputs that exist, not sources of their own.
            self.assertEqual(set(reasons.values()),
                             {"the output exists (--overwrite replaces it)"}, reasons)
            self.assertEqual(sorted(reasons), ["camera.jpe", "phone.jfif", "photo.png"])
            self.assertEqual(sorted(os.listdir(folder)), made)

    def test_a_source_is_never_replaced_by_another_sources_output(self):
        folder = self.path("photos")
        os.makedirs(folder)
        make_image(os.path.join(folder, "a.jpg"), "-size", "40x30", "plasma:")
        make_image(os.path.join(folder, "a.png"), "-size", "32x24", "xc:blue")
        with open(os.path.join(folder, "a.jpg"), "rb") as photo:
            before = photo.read()
        first = self.run_cli("--json", "--overwrite", folder, "-o", folder)
        self.assertEqual(first.returncode, 0, first.stderr)
        outcomes = {os.path.basename(line["source"]): (line["outcome"], line["output"])
                    for line in image_lines(first.stdout)}
        self.assertEqual(outcomes, {"a.jpg": ("skipped", os.path.join(folder, "a.jpg")),
                                    "a.png": ("converted", os.path.join(folder, "a.png.jpg"))})
        made = sorted(os.listdir(folder))
        self.assertEqual(made, ["a.jpg", "a.png", "a.png.jpg"])
        times = {name: os.stat(os.path.join(folder, name)).st_mtime_ns for name in made}
        again = self.run_cli("--json", folder, "-o", folder)
        self.assertEqual(again.returncode, 0, again.stderr)
        self.assertEqual(sorted(os.listdir(folder)), made)
        self.assertEqual({name: os.stat(os.path.join(folder, name)).st_mtime_ns
                          for name in made}, times)
        with open(os.path.join(folder, "a.jpg"), "rb") as photo:
            self.assertEqual(photo.read(), before)

    def test_named_outputs_beside_their_sources_can_be_run_again(self):
        photos = self.path("photos")
        os.makedirs(os.path.join(photos, "trip"))
        for name in ("b.png", "a.png", "trip/c.gif"):
            make_image(os.path.join(photos, name), "-size", "32x24", "plasma:")
        cases = [
            (["--beside-source", "--suffix", "-small"],
             {"a.png": "a-small.jpg", "b.png": "b-small.jpg", "trip/c.gif": "trip/c-small.jpg"}),
            (["--beside-source", "--name", "pic-{n}"],
             {"a.png": "pic-1.jpg", "b.png": "pic-2.jpg", "trip/c.gif": "trip/pic-3.jpg"}),
            (["-o", photos, "--prefix", "s-"],
             {"a.png": "s-a.jpg", "b.png": "s-b.jpg", "trip/c.gif": "trip/s-c.jpg"}),
        ]
        sources = ["a.png", "b.png", "trip/c.gif"]
        for arguments, expected in cases:
            first = self.run_cli("--json", "-r", *arguments, photos)
            self.assertEqual(first.returncode, 0, first.stderr)
            made = {os.path.relpath(line["source"], photos): os.path.relpath(line["output"], photos)
                    for line in image_lines(first.stdout)}
            self.assertEqual(made, expected, arguments)
            listed = files_below(photos)
            # Run again, the outputs are known as the earlier outputs they are: each source's
            # output exists, and none is taken for a source of its own, nor renumbered.
            for _ in range(2):
                again = self.run_cli("--json", "-r", *arguments, photos)
                self.assertEqual(again.returncode, 0, again.stderr)
                reasons = {os.path.relpath(line["source"], photos): line["reason"]
                           for line in image_lines(again.stdout)}
                self.assertEqual(reasons, {source: "the output exists (--overwrite replaces it)"
                                           for source in sources}, arguments)
                self.assertEqual(files_below(photos), listed, arguments)
            replaced = self.run_cli("--json", "-r", "--overwrite", *arguments, photos)
            self.assertEqual(replaced.returncode, 0, replaced.stderr)
            self.assertEqual({os.path.relpath(line["output"], photos)
                              for line in image_lines(replaced.stdout)},
                             set(expected.values()), arguments)
            for output in expected.values():
                os.remove(os.path.join(photos, output))
        # A pattern that would leave the folder is a usage error, and writes nothing.
        for pattern in ("../{name}", "/tmp/{name}", "sub/{n}"):
            refused = self.run_cli("--name", pattern, "-o", self.path("out"), photos)
            self.assertEqual(refused.returncode, 2, pattern)
            self.assertIn("every name stays inside its folder", refused.stderr)
            self.assertFalse(os.path.exists(self.path("out")))
        self.assertEqual(files_below(photos), ["a.png", "b.png", "trip/", "trip/c.gif"])

    def test_a_picture_smaller_than_asked_is_said_to_be_left_at_its_size(self):
        make_image(self.path("small.png"), "-size", "300x200", "gradient:red-blue")
        make_image(self.path("large.png"), "-size", "3000x2000", "gradient:red-blue")
        cases = [
            (["--long-edge", "1000"], {"small.png": ("300x200", "not enlarged"),
                                       "large.png": ("1000x667", "resized")}),
            (["--long-edge", "1000", "--enlarge"], {"small.png": ("1000x667", "enlarged"),
                                                    "large.png": ("1000x667", "resized")}),
            (["--width", "1000"], {"small.png": ("1000x667", "enlarged"),
                                   "large.png": ("1000x667", "resized")}),
        ]
        for arguments, expected in cases:
            output = self.path("out", *arguments)
            result = self.run_cli("--json", *arguments, "-o", output, self.path("small.png"),
                                  self.path("large.png"))
            self.assertEqual(result.returncode, 0, result.stderr)
            said = {}
            for line in image_lines(result.stdout):
                resize = line["resize"]
                self.assertEqual(resize["mode"], arguments[0][2:])
                self.assertEqual(resize["never_enlarge"], "--long-edge" in arguments and
                                 "--enlarge" not in arguments)
                size = identify(line["output"], "%wx%h")
                self.assertEqual(size, "%dx%d" % (resize["width"], resize["height"]))
                said[os.path.basename(line["source"])] = (size, resize["outcome"])
            self.assertEqual(said, expected, arguments)
            left = [line for line in result.stderr.splitlines() if "not enlarged" in line]
            self.assertEqual(left, ["note: %s: not enlarged: 300 \u00d7 200 is smaller than asked"
                                    % self.path("small.png")] if "not enlarged" in str(expected)
                             else [], arguments)
        plain = self.run_cli("--json", "-o", self.path("plain"), self.path("small.png"))
        self.assertIsNone(image_lines(plain.stdout)[0]["resize"])

    def test_dry_run_shows_the_plan_and_writes_nothing(self):
        make_image(self.path("photo.png"), "-size", "16x16", "xc:red")
        open(self.path("empty.png"), "w").close()
        os.makedirs(self.path("sub"))
        result = self.run_cli("-n", self.path("photo.png"), self.path("missing.png"),
                              self.folder, "-o", self.path("out"))
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertIn("convert: %s \u2192 %s\n" % (self.path("photo.png"),
                                                 self.path("out", "photo.jpg")), result.stdout)
        self.assertIn("failed: %s: no such file\n" % self.path("missing.png"), result.stdout)
        self.assertFalse(os.path.exists(self.path("out")))
        self.assertEqual(sorted(os.listdir(self.folder)), ["empty.png", "photo.png", "sub"])

    def test_names_come_from_a_list_as_find_and_xargs_write_them(self):
        for name in ("one.png", "two words.png", "new\nline.png"):
            make_image(self.path(name), "-size", "16x16", "xc:red")
        listing = "".join(self.path(name) + "\0"
                          for name in ("one.png", "two words.png", "new\nline.png"))
        result = self.run_cli("--json", "-0", "--files-from", "-", "-o", self.path("out"),
                              input=listing)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(sorted(os.listdir(self.path("out"))),
                         ["new\nline.jpg", "one.jpg", "two words.jpg"])
        with open(self.path("list.txt"), "w") as listing:
            listing.write(self.path("one.png") + "\n" + self.path("two words.png") + "\n")
        result = self.run_cli("--json", "--files-from", self.path("list.txt"), "-o",
                              self.path("out2"))
        self.assertEqual(sorted(os.listdir(self.path("out2"))), ["one.jpg", "two words.jpg"])

    def test_jobs_follow_the_cores_this_process_may_use(self):
        make_image(self.path("photo.png"), "-size", "16x16", "xc:red")
        result = subprocess.run(["taskset", "-c", "0", CLI, "--jobs", "5", self.path("photo.png"),
                                 "-o", self.path("out")], text=True, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, env=self.env)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("--jobs 5 is more than is useful here; using 2\n", result.stderr)

    def test_gnu_parallel_spreads_one_job_over_workers(self):
        # The recipe of the manual page, with two local workers in place of two machines.
        photos = self.path("photos")
        os.makedirs(photos)
        for index in range(7):
            make_image(os.path.join(photos, "p%d.png" % index), "-size", "32x24", "plasma:")
        with open(os.path.join(photos, "broken.png"), "wb") as broken:
            broken.write(b"\x89PNG\r\n\x1a\n but nothing after")
        output = self.path("out")
        recipe = ("find %s -type f -print0 | parallel --will-cite -0 --pipe --recend '\\0' "
                  "-N 3 -j 2 %s -0 --files-from - --json -o %s > %s"
                  % (photos, CLI, output, self.path("results.jsonl")))
        result = subprocess.run(["sh", "-c", recipe], text=True, stderr=subprocess.PIPE,
                                env=self.env)
        # parallel's status counts the workers that failed: the one with the broken image.
        self.assertEqual(result.returncode, 1, result.stderr)
        with open(self.path("results.jsonl")) as results:
            lines = [json.loads(line) for line in results]
        images = [line for line in lines if line["type"] == "image"]
        summaries = [line for line in lines if line["type"] == "summary"]
        self.assertEqual(len(summaries), 3)
        self.assertEqual(sum(s["converted"] for s in summaries), 7)
        self.assertEqual(sum(s["failed"] for s in summaries), 1)
        self.assertEqual(len(images), 8)
        self.assertEqual(sorted(os.listdir(output)), ["p%d.jpg" % i for i in range(7)])

    def test_a_result_that_would_be_larger_is_not_written_over_a_jpeg(self):
        make_image(self.path("rough.jpg"), "-size", "400x304", "plasma:", "-quality", "30")
        shutil.copy(self.path("rough.jpg"), self.path("turned.jpg"))
        subprocess.run(["exiftool", "-q", "-overwrite_original", "-Orientation#=6",
                        "-GPSLatitude=48.1", "-GPSLatitudeRef=N", self.path("turned.jpg")],
                       check=True)
        # Its turn would move blocks cut by the edge: no lossless copy.
        make_image(self.path("odd.jpg"), "-size", "400x300", "plasma:", "-quality", "30")
        subprocess.run(["exiftool", "-q", "-overwrite_original", "-Orientation#=6",
                        self.path("odd.jpg")], check=True)
        make_image(self.path("flat.png"), "-size", "64x48", "xc:#336699")
        sources = [self.path(name) for name in ("rough.jpg", "turned.jpg", "odd.jpg", "flat.png")]
        result = self.run_cli("--json", *sources, "-o", self.path("out"))
        self.assertEqual(result.returncode, 0, result.stderr)
        lines = {os.path.basename(line["source"]): line for line in image_lines(result.stdout)}
        for name in ("rough.jpg", "turned.jpg"):
            self.assertEqual((lines[name]["outcome"], lines[name]["reason"]),
                             ("skipped", "kept the source's picture: the result was larger"))
        # The source's own picture: the same pixels, upright, and none of its metadata.
        self.assertEqual(identify(self.path("out", "rough.jpg"), "%#"),
                         identify(self.path("rough.jpg"), "%#"))
        self.assertEqual(identify(self.path("out", "turned.jpg"), "%wx%h"), "304x400")
        tags = subprocess.run(["exiftool", "-s", "-G1", "-EXIF:all", "-XMP:all",
                               self.path("out", "turned.jpg")], text=True,
                              stdout=subprocess.PIPE).stdout
        self.assertEqual(tags, "")
        self.assertEqual((lines["odd.jpg"]["outcome"], lines["odd.jpg"]["larger"],
                          lines["odd.jpg"]["warnings"]),
                         ("converted", True,
                          [{"kind": "source not kept",
                            "text": "the result is larger, and the source's own picture could "
                                    "not be kept: transformation is not perfect"}]))
        # Not a JPEG: written, and said to be larger.
        self.assertEqual((lines["flat.png"]["outcome"], lines["flat.png"]["larger"]),
                         ("converted", True))
        allowed = self.run_cli("--json", "--allow-larger", self.path("rough.jpg"), "-o",
                               self.path("allowed"))
        line, = image_lines(allowed.stdout)
        self.assertEqual((line["outcome"], line["larger"]), ("converted", True))

    def test_a_smaller_source_keeps_its_own_picture_in_its_own_format(self):
        make_image(self.path("rough.jpg"), "-size", "400x304", "plasma:", "-quality", "20")
        subprocess.run([CONVERT, "-size", "400x300", "plasma:", "-quality", "30",
                        "webp:" + self.path("rough.webp")], check=True)
        subprocess.run(["exiftool", "-q", "-overwrite_original", "-GPSLatitude=48.1",
                        "-GPSLatitudeRef=N", self.path("rough.webp")], check=True)
        cases = [(["--format", "webp", "--quality", "95"], "rough.webp", "rough.webp"),
                 (["--format", "auto", "--look", "very-close"], "rough.jpg", "rough.jpg"),
                 (["--format", "same", "--quality", "95"], "rough.webp", "rough.webp")]
        for index, (arguments, source, written) in enumerate(cases):
            output = self.path("out%d" % index)
            result = self.run_cli("--json", *arguments, self.path(source), "-o", output)
            self.assertEqual(result.returncode, 0, result.stderr)
            [line] = image_lines(result.stdout)
            self.assertEqual((line["outcome"], line["reason"], os.path.basename(line["output"])),
                             ("skipped", "kept the source's picture: the result was larger",
                              written), arguments)
            self.assertEqual(identify(line["output"], "%#"), identify(self.path(source), "%#"))
            self.assertEqual(sorted(os.listdir(output)), [written])
        gps = subprocess.run(["exiftool", "-s", "-GPS:all", self.path("out0", "rough.webp")],
                             text=True, stdout=subprocess.PIPE).stdout
        self.assertEqual(gps, "")
        # A picture resized is not the source's, however many bytes it takes.
        resized = self.run_cli("--json", "--width", "800", self.path("rough.jpg"), "-o",
                               self.path("wide"))
        [line] = image_lines(resized.stdout)
        self.assertEqual((line["outcome"], line["larger"]), ("converted", True), line)
        self.assertEqual(identify(line["output"], "%w"), "800")

    def test_quiet_and_verbose(self):
        make_image(self.path("photo.png"), "-size", "16x16", "xc:red")
        cases = [(["-q"], ""), (["-v"], "converted: %s" % self.path("photo.png"))]
        for arguments, said in cases:
            output = self.path("out" + arguments[0])
            result = self.run_cli(*arguments, self.path("photo.png"), "-o", output)
            self.assertEqual(result.returncode, 0, result.stderr)
            if said:
                self.assertIn(said, result.stderr)
                self.assertIn("converted 1, skipped 0, failed 0", result.stderr)
            else:
                self.assertEqual(result.stderr, "")
            again = self.run_cli(*arguments, self.path("photo.png"), "-o", output)
            self.assertEqual(again.returncode, 0)
            self.assertEqual(again.stderr == "", arguments == ["-q"], again.stderr)


class Failures(unittest.TestCase):
    """What goes wrong in a batch is told, counted and cleaned up, never passed off as
    success."""

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="brevand-cli-")
        self.addCleanup(shutil.rmtree, self.folder, True)
        os.chmod(self.folder, 0o755)
        self.runtime = os.path.join(self.folder, "runtime")
        os.makedirs(self.runtime)
        os.chmod(self.runtime, 0o777)
        self.env = dict(os.environ, XDG_RUNTIME_DIR=self.runtime)

    def path(self, *parts):
        return os.path.join(self.folder, *parts)

    def run_cli(self, *arguments, user=None, **options):
        prefix = []
        if user is not None:
            prefix = ["setpriv", "--reuid=%d" % user, "--regid=%d" % user, "--clear-groups"]
        return subprocess.run([*prefix, CLI, *arguments], text=True, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, env=self.env, **options)

    def converters_alive(self):
        """Processes that hold a name in this test's runtime folder: its converters."""
        alive = []
        for pid in filter(str.isdigit, os.listdir("/proc")):
            try:
                with open("/proc/%s/cmdline" % pid, "rb") as text:
                    if self.runtime.encode() in text.read():
                        alive.append(int(pid))
            except OSError:
                pass
        return alive

    def wait_until_no_converter(self, seconds):
        until = time.monotonic() + seconds
        while self.converters_alive() and time.monotonic() < until:
            time.sleep(0.05)
        return self.converters_alive()

    def photos(self, count, size="1200x900"):
        photos = self.path("photos")
        os.makedirs(photos, exist_ok=True)
        shared_image(os.path.join(photos, "0.png"), "-size", size, "plasma:", "-blur", "0x1")
        for index in range(1, count):
            shutil.copy(os.path.join(photos, "0.png"), os.path.join(photos, "%d.png" % index))
        return photos

    def test_folders_that_cannot_be_read_are_failures_and_the_walk_goes_on(self):
        if not shutil.which("setpriv") or os.getuid() != 0:
            self.skipTest("needs root to run as another user")
        nobody = 65534
        photos = self.photos(1, "64x48")
        for sub in ("locked", "open"):
            os.makedirs(os.path.join(photos, sub))
            shutil.copy(os.path.join(photos, "0.png"), os.path.join(photos, sub, "1.png"))
        for root, folders, files in os.walk(photos):
            os.chmod(root, 0o755)
        os.chmod(os.path.join(photos, "locked"), 0o700)
        output = self.path("out")
        os.makedirs(output, mode=0o777)
        os.chmod(output, 0o777)
        cases = [
            ("an unreadable sub-folder", ["-r", photos], ["0.jpg", "open/1.jpg"],
             os.path.join(photos, "locked")),
            ("an unreadable source folder", [os.path.join(photos, "locked")], [],
             os.path.join(photos, "locked")),
        ]
        for name, sources, converted, unreadable in cases:
            shutil.rmtree(output)
            os.makedirs(output)
            os.chmod(output, 0o777)
            result = self.run_cli("--json", *sources, "-o", output, user=nobody)
            self.assertEqual(result.returncode, 1, name)
            self.assertIn("failed: %s: the folder cannot be read: Permission denied\n"
                          % unreadable, result.stderr, name)
            lines = image_lines(result.stdout)
            self.assertIn({"source": unreadable, "outcome": "failed",
                           "reason": "the folder cannot be read: Permission denied"},
                          [{k: line[k] for k in ("source", "outcome", "reason")}
                           for line in lines], name)
            self.assertEqual(sorted(os.path.relpath(line["output"], output) for line in lines
                                    if line["outcome"] == "converted"), converted,
                             result.stderr)

    def test_a_report_that_is_lost_is_a_failure(self):
        photos = self.photos(1, "64x48")
        with open("/dev/full", "w") as full:
            result = subprocess.run([CLI, "--json", photos, "-o", self.path("out")], text=True,
                                    stdout=full, stderr=subprocess.PIPE, env=self.env)
        self.assertEqual(result.returncode, 1)
        self.assertIn("brevand-cli: the report could not be written whole\n", result.stderr)

    def test_a_damaged_source_is_converted_with_a_warning(self):
        with open(TESTDATA + "/jxl/flower/flower_cropped.jpg", "rb") as photo:
            whole = photo.read()
        with open(self.path("cut.jpg"), "wb") as cut:
            cut.write(whole[:20000])
        result = self.run_cli("--json", self.path("cut.jpg"), "-o", self.path("out"))
        self.assertEqual(result.returncode, 1)
        line, = image_lines(result.stdout)
        self.assertEqual((line["outcome"], line["warning"]),
                         ("converted", "the source is damaged: Premature end of JPEG file"))
        self.assertIn("warning: %s: the source is damaged: Premature end of JPEG file\n"
                      % self.path("cut.jpg"), result.stderr)
        self.assertIn("converted 1 (1 from a damaged source), skipped 0, failed 0",
                      result.stderr)

    def test_broken_details_are_no_damage(self):
        with open(TESTDATA + "/jxl/flower/flower_cropped.jpg", "rb") as photo:
            whole = photo.read()
        # An XMP packet whose last tag is never closed.
        payload = (b"http://ns.adobe.com/xap/1.0/\0<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">"
                   b"<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
                   b"<rdf:Description rdf:about=\"\"/></rdf:RDF></x:xmpmeta")
        with open(self.path("xmp.jpg"), "wb") as source:
            source.write(whole[:2] + b"\xff\xe1" + (len(payload) + 2).to_bytes(2, "big") +
                         payload + whole[2:])
        for keep, warnings in (((), []),
                               (("--keep-details",),
                                [{"kind": "details left out",
                                  "text": "the source's details are damaged and were left out "
                                          "(CorruptImageProfile (XMP))"}])):
            result = self.run_cli("--json", "--overwrite", *keep, self.path("xmp.jpg"), "-o",
                                  self.path("out"))
            self.assertEqual(result.returncode, 0, result.stderr)
            line, = image_lines(result.stdout)
            self.assertEqual((line["outcome"], line["warnings"]), ("converted", warnings))
            self.assertIn("converted 1, skipped 0, failed 0", result.stderr)
            self.assertEqual("warning:" in result.stderr, bool(warnings), result.stderr)

    def test_a_size_limit_no_quality_meets_is_said(self):
        make_image(self.path("noise.png"), "-size", "1200x1200", "xc:", "+noise", "Random")
        result = self.run_cli("--json", "--max-size", "1", self.path("noise.png"), "-o",
                              self.path("out"))
        self.assertEqual(result.returncode, 0, result.stderr)
        line, = image_lines(result.stdout)
        self.assertEqual((line["outcome"], line["over_limit"], line["quality"]),
                         ("converted", True, 1))
        self.assertRegex(result.stderr, r"warning: .*noise\.png: .* MB \u2192 .* KB \(.*, over "
                                        r"the 1 KB limit\)\n")
        self.assertIn("; 1 over the size limit;", result.stderr)
        self.assertEqual(json.loads(result.stdout.splitlines()[-1])["over_limit"], 1)

    def test_overwrite_with_a_broken_source_keeps_the_good_output(self):
        make_image(self.path("broken.png"), "-size", "64x48", "plasma:")
        output = self.path("out")
        self.assertEqual(self.run_cli(self.path("broken.png"), "-o", output).returncode, 0)
        with open(os.path.join(output, "broken.jpg"), "rb") as good:
            before = good.read()
        with open(self.path("broken.png"), "wb") as broken:
            broken.write(b"\x89PNG\r\n\x1a\n but nothing after")
        result = self.run_cli("--overwrite", "--json", self.path("broken.png"), "-o", output)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(image_lines(result.stdout)[0]["reason"],
                         "the image is damaged (insufficient image data in file)")
        with open(os.path.join(output, "broken.jpg"), "rb") as kept:
            self.assertEqual(kept.read(), before)
        self.assertEqual(os.listdir(output), ["broken.jpg"])

    def test_each_cause_is_named(self):
        make_image(self.path("whole.webp"), "-size", "64x48", "gradient:")
        with open(self.path("whole.webp"), "rb") as whole:
            webp = whole.read()
        svg = b'<svg xmlns="http://www.w3.org/2000/svg" width="9" height="9"/>'
        sources = {"empty.png": b"", "text.jpg": b"hello\n", "drawing.png": svg,
                   "drawing.heic": svg, "text.heic": b"hello\n", "text.tiff": b"hello\n",
                   "cut.webp": webp[:30]}
        for name, content in sources.items():
            with open(self.path(name), "wb") as source:
                source.write(content)
        result = self.run_cli("--json", *map(self.path, sources), "-o", self.path("out"))
        self.assertEqual(result.returncode, 1)
        reasons = {os.path.basename(line["source"]): line["reason"]
                   for line in image_lines(result.stdout)}
        self.assertEqual(reasons, {
            "empty.png": "the file is empty",
            "text.jpg": "the image is damaged (insufficient image data in file)",
            "drawing.png": "the converter's policy does not take this kind of file (attempt to "
                           "perform an operation not allowed by the security policy)",
            "drawing.heic": "the converter's policy does not take this kind of file (attempt to "
                            "perform an operation not allowed by the security policy)",
            "text.heic": "the file is not an image the converter reads (Invalid input: No "
                         "'ftyp' box)",
            "text.tiff": "the file is not an image the converter reads (Cannot read TIFF header)",
            "cut.webp": "the image is damaged (insufficient image data in file)"})

    def test_a_closed_pipe_stops_the_batch_and_leaves_nothing(self):
        photos = self.photos(8)
        output = self.path("out")
        batch = subprocess.Popen([CLI, "--json", "--jobs", "2", photos, "-o", output],
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=self.env)
        batch.stdout.read(1)
        batch.stdout.close()
        _, errors = batch.communicate(timeout=120)
        self.assertEqual(batch.returncode, 128 + signal.SIGPIPE, errors)
        self.assertEqual(self.wait_until_no_converter(1), [])
        self.assertEqual(os.listdir(self.runtime), [])
        for entry in os.listdir(output):
            self.assertFalse(entry.startswith(".brevand-"), entry)

    def test_killed_batch_leaves_no_converter_running(self):
        photos = self.photos(4, "2400x1800")
        batch = subprocess.Popen([CLI, "--jobs", "2", photos, "-o", self.path("out")],
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                 env=self.env)
        until = time.monotonic() + 20
        while not self.converters_alive() and time.monotonic() < until:
            time.sleep(0.02)
        self.assertTrue(self.converters_alive())
        batch.kill()
        batch.wait()
        self.assertEqual(self.wait_until_no_converter(1), [])

    def test_signals_end_with_the_statuses_shells_expect(self):
        photos = self.photos(6)
        for sent in (signal.SIGINT, signal.SIGTERM):
            output = self.path("out-%d" % sent)
            batch = subprocess.Popen([CLI, "--json", "--jobs", "1", photos, "-o", output],
                                     text=True, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, env=self.env)
            batch.stdout.readline()
            batch.send_signal(sent)
            rest, _ = batch.communicate(timeout=60)
            self.assertEqual(batch.returncode, 128 + sent)
            reasons = {line["reason"] for line in image_lines(rest)}
            self.assertEqual(reasons, {"interrupted"}, sent)
            self.assertEqual(self.wait_until_no_converter(1), [])

    def test_a_stop_after_the_converter_takes_effect_at_once(self):
        # Large enough that encoding and the look's search take seconds after the
        # converter has ended.
        shared_image(self.path("big.bmp"), *NOISE_HUGE)
        for options in (("--quality", "90"), ("--look", "very-close")):
            output = self.path("out")
            batch = subprocess.Popen([CLI, *options, self.path("big.bmp"), "-o", output],
                                     stderr=subprocess.PIPE, text=True, env=self.env)
            until = time.monotonic() + 60
            while not self.converters_alive() and time.monotonic() < until:
                time.sleep(0.01)
            self.assertEqual(self.wait_until_no_converter(60), [])
            time.sleep(0.3)
            self.assertIsNone(batch.poll(), "ended before the stop: %s" % (options,))
            sent = time.monotonic()
            batch.send_signal(signal.SIGTERM)
            batch.communicate(timeout=60)
            # A second on an idle machine; the margin is for a loaded test run, and more
            # under the sanitizers.
            self.assertLess(time.monotonic() - sent, 1.5 * TIME_SCALE, options)
            self.assertEqual(batch.returncode, 128 + signal.SIGTERM)
            self.assertEqual(os.listdir(output), [], options)
            self.assertEqual(os.listdir(self.runtime), [], options)

    def test_too_many_jobs_are_capped_and_said(self):
        photos = self.photos(3, "64x48")
        result = self.run_cli("--jobs", "500", photos, "-o", self.path("out"))
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertRegex(result.stderr, r"--jobs 500 is more than is useful here; using \d+\n")
        self.assertEqual(sorted(os.listdir(self.path("out"))), ["0.jpg", "1.jpg", "2.jpg"])
        self.assertEqual(os.listdir(self.runtime), [])

    def test_names_that_are_not_utf8_still_give_json_lines(self):
        folder = self.path("names").encode()
        os.makedirs(folder)
        names = [b"caf\xe9.png", b"\xff\xfe.png", b"ok-\xc3\xa9.png", b"half-\xe2\x82.png"]
        make_image(self.path("names", "plain.png"), "-size", "8x8", "xc:red")
        for name in names:
            shutil.copy(os.path.join(folder, b"plain.png"), os.path.join(folder, name))
        os.remove(os.path.join(folder, b"plain.png"))
        result = subprocess.run([CLI.encode(), b"--json", folder, b"-o", self.path("o").encode()],
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=self.env)
        self.assertEqual(result.returncode, 0, result.stderr)
        lines = image_lines(result.stdout.decode("utf-8"))
        self.assertEqual(len(lines), 4)
        # The surrogate escapes give the bytes back, as Python's file names hold them.
        self.assertEqual(sorted(os.fsencode(os.path.basename(line["source"])) for line in lines),
                         sorted(names))

    def test_bad_arguments_are_usage_errors_that_say_what_to_do(self):
        make_image(self.path("-dash.png"), "-size", "8x8", "xc:red")
        cases = [
            (["-o", "", self.path("-dash.png")], "--output: the folder's name is empty"),
            (["-o", self.path("out"), "-dash.png"],
             "'-dash.png' looks like an option; options end at --"),
        ]
        for arguments, said in cases:
            result = self.run_cli(*arguments, cwd=self.folder)
            self.assertEqual(result.returncode, 2, arguments)
            self.assertIn(said, result.stderr, arguments)
            self.assertTrue(result.stderr.endswith("Run with --help for more.\n"), arguments)
        result = self.run_cli("-o", self.path("out"), "--", "-dash.png", cwd=self.folder)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(os.listdir(self.path("out")), ["-dash.jpg"])


if __name__ == "__main__":
    if sys.argv[1:] == ["--draw-shared-pictures"]:
        # Side by side: each drawing keeps one core busy.
        drawers = [subprocess.Popen([sys.executable, "-c",
                                     "import cli_test; cli_test.kept_picture(*%r)" % (picture,)],
                                    cwd=os.path.dirname(os.path.abspath(__file__)))
                   for picture in SHARED_PICTURES]
        sys.exit(max(drawer.wait() for drawer in drawers))
    CLI = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
