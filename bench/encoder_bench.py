"""The program's JPEG files against the formats' own encoders (jpegli's cjpegli and
mozjpeg's cjpeg, fed the same pixels) and against the previous way (the converter writing
the JPEG itself), at equal look by three judges: SSIMULACRA and Butteraugli (Debian's
libjxl-devtools) and SSIMULACRA 2 (libjxl 0.11's). Then the quality scale's order, the
scan script against cjpeg's scan search, times and the size limit, side by side in one
run. Not a test: it prints figures.

Usage: encoder_bench.py ENCODE_PIXELS LIBRARY CJPEG CJPEGLI SSIMULACRA2 [--photos FOLDER]
                        [--only ANCHOR]...

--photos adds the real photos of scikit-image's data folder (Debian's python3-skimage).
--only, once or more, compares with the anchors named (as the tables name them: "cjpeg
-quality 75") and checks the quality scale's order, and stops there."""

import concurrent.futures
import contextlib
import json
import os
from concurrent.futures import ThreadPoolExecutor
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

ENCODE, LIBRARY, CJPEG, CJPEGLI, SSIMULACRA2 = (os.path.abspath(arg) for arg in sys.argv[1:6])
MORE = (os.path.abspath(sys.argv[sys.argv.index("--photos") + 1]) if "--photos" in sys.argv
        else None)
CONVERT = "/usr/bin/convert"
TESTDATA = "/usr/share/libjxl-testdata"
# What the old way asks of the converter (and the pipeline timed against the program):
# every profile converted to sRGB's. The references and the other encoders take the
# program's own pixels (encode_pixels converted).
LOOK = ["-auto-orient", "-profile", "/usr/share/color/icc/colord/sRGB.icc",
        "-background", "white", "-alpha", "remove", "-alpha", "off", "-strip"]
ENV = dict(os.environ, MAGICK_CONFIGURE_PATH=LIBRARY)
# The converter without the program's policy, which lets it write only the pixels.
PLAIN = dict(os.environ)
PHOTOS = [
    "jxl/flower/flower.png",
    "jxl/flower/flower_cropped.jpg",
    "jxl/flower/flower.png.im_q85_420.jpg",
    "jxl/hdr_room.png",
    "external/wesaturate/500px/cvo9xd_keong_macan_srgb8.png",
    "external/wesaturate/500px/tmshre_riaphotographs_srgb8.png",
    "external/wesaturate/500px/u76c0g_bliznaca_srgb8.png",
    "external/wesaturate/500px/cvo9xd_keong_macan_grayscale.png",
]
# Of scikit-image's data, the photos a camera took (not textures, scans or telescopes).
MORE_PHOTOS = ["astronaut.png", "chelsea.png", "coffee.png", "rocket.jpg",
               "motorcycle_left.png", "camera.png"]
ROUNDS = 5
# At most this many jobs at once, and of those at most LARGE_JOBS judging a 12-megapixel
# photo: Butteraugli holds more than 3 GB for one.
JOBS = max(1, min(6, (os.cpu_count() or 2) // 2))
LARGE_JOBS = threading.BoundedSemaphore(2)
# The qualities whose order is checked: the program changes encoder and sampling among them.
SCALE = range(80, 96)


def run(command, **options):
    return subprocess.run(command, check=True, env=ENV, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, **options).stdout


def timed(command, **options):
    start = time.monotonic()
    run(command, **options)
    return time.monotonic() - start


def ssimulacra(photo, distorted):
    return float(run(["ssimulacra_main", photo.png, distorted]).split()[0])


def butteraugli(photo, distorted):
    text = run(["butteraugli_main", photo.png, distorted, "--pnorm", "3"]).decode()
    return float(text.split("3-norm:")[1].split()[0])


def ssimulacra2(photo, distorted):
    return float(run([SSIMULACRA2, photo.pnm, distorted]).split()[0])


# The judges, as the tables name them. SSIMULACRA and Butteraugli give a distance (lower
# looks better); SSIMULACRA 2 a score (higher looks better, 100 is the same picture).
JUDGES = {"ssimulacra": ssimulacra, "butteraugli": butteraugli, "ssimulacra2": ssimulacra2}
SCORES = {"ssimulacra2"}


def no_worse(judge, value, than):
    return value >= than if judge in SCORES else value <= than


def ours(source, output, quality, limit=None):
    arguments = [ENCODE, "convert", source, output, str(quality)]
    if limit:
        arguments.append(str(limit))
    return json.loads(run(arguments))


def old_way(source, output, quality=65, limit=None):
    extent = ["-define", "jpeg:extent=%dkb" % limit] if limit else []
    return [CONVERT, source + "[0]", *LOOK[:-1], *extent, "-quality", str(quality), "-strip",
            "-interlace", "Plane", output]


# The files compared with ours: each encoder fed the pixels the program gets (the previous
# way converts from the photo itself, as it did), and the most ours / theirs may be.
ALL_ANCHORS = [
    ("cjpegli -q 90", 1.00, lambda photo, out: [CJPEGLI, "-q", "90", photo.pnm, out]),
    ("cjpeg -quality 90", 0.95,
     lambda photo, out: [CJPEG, "-quality", "90", "-outfile", out, photo.pnm]),
    ("cjpeg -quality 75", 0.97,
     lambda photo, out: [CJPEG, "-quality", "75", "-outfile", out, photo.pnm]),
    ("previous way q65", 0.90, lambda photo, out: old_way(photo.source, out, 65)),
    ("previous way q90", 0.90, lambda photo, out: old_way(photo.source, out, 90)),
]
ONLY = [sys.argv[index + 1] for index, arg in enumerate(sys.argv) if arg == "--only"]
if set(ONLY) - {anchor for anchor, _, _ in ALL_ANCHORS}:
    sys.exit("--only takes one of: " + ", ".join(anchor for anchor, _, _ in ALL_ANCHORS))
ANCHORS = [entry for entry in ALL_ANCHORS if not ONLY or entry[0] in ONLY]


class Once:
    """Values computed once whichever thread asks first; the others wait for it."""

    def __init__(self):
        self.lock = threading.Lock()
        self.futures = {}

    def get(self, key, compute):
        with self.lock:
            future = self.futures.get(key)
            mine = future is None
            if mine:
                future = self.futures[key] = concurrent.futures.Future()
        if mine:
            try:
                future.set_result(compute())
            except BaseException as error:
                future.set_exception(error)
        return future.result()


class Photo:
    """A photo, its pixels as the program gets them, the anchors' files, and our files and
    their judges' figures, each made once whichever job needs it."""

    def __init__(self, source, folder, large):
        self.source, self.large = source, large
        self.name = os.path.basename(source)
        self.folder = tempfile.mkdtemp(dir=folder)
        self.pnm = os.path.join(self.folder, "pixels.pnm")
        self.png = os.path.join(self.folder, "pixels.png")
        self.once = Once()

    def prepare(self):
        run([ENCODE, "converted", self.source, self.pnm])
        # Stripped: else the PNG says gamma 0.45455, which the judges read as another
        # colour space than the JPEG's sRGB.
        subprocess.run([CONVERT, self.pnm, "-strip", self.png], check=True, env=PLAIN)
        self.anchors = {}
        for index, (name, _, command) in enumerate(ANCHORS):
            jpeg = os.path.join(self.folder, "anchor%d.jpg" % index)
            run(command(self, jpeg))
            self.anchors[name] = (jpeg, os.path.getsize(jpeg))
        return self

    def judged(self, judge, jpeg):
        with LARGE_JOBS if self.large else contextlib.nullcontext():
            return JUDGES[judge](self, jpeg)

    def ours(self, quality):
        """Our file at a quality, and its bytes."""
        def make():
            jpeg = os.path.join(self.folder, "q%d.jpg" % quality)
            return jpeg, ours(self.source, jpeg, quality)["bytes"]
        return self.once.get(quality, make)

    def figure(self, judge, quality):
        return self.once.get((judge, quality), lambda: self.judged(judge, self.ours(quality)[0]))

    def anchor_figure(self, judge, anchor):
        return self.once.get((judge, anchor), lambda: self.judged(judge, self.anchors[anchor][0]))

    def lowest_as_good(self, judge, anchor):
        """The lowest quality of ours that looks no worse than the anchor's file by the
        judge (a bisection: the figures rise with the quality), its bytes over the
        anchor's, and the bytes over the anchor's between that quality and the one below
        where the judge's figure, drawn straight between them, meets the anchor's."""
        target = self.anchor_figure(judge, anchor)
        low, high = 1, 100
        while low < high:
            middle = (low + high) // 2
            if no_worse(judge, self.figure(judge, middle), target):
                high = middle
            else:
                low = middle + 1
        size = self.ours(low)[1]
        between = size
        if low > 1:
            below, here = self.figure(judge, low - 1), self.figure(judge, low)
            if here != below:
                share = min(1.0, max(0.0, (target - below) / (here - below)))
                between = self.ours(low - 1)[1] + share * (size - self.ours(low - 1)[1])
        return low, size / self.anchors[anchor][1], between / self.anchors[anchor][1]


def side_by_side(first, second, rounds=ROUNDS):
    """Median times of two commands, each going first in turn."""
    a, b = [], []
    for index in range(rounds):
        if index % 2 == 0:
            a.append(first())
            b.append(second())
        else:
            b.append(second())
            a.append(first())
    return statistics.median(a), statistics.median(b)


# How the tables print each judge's figure.
FIGURE = {"ssimulacra": "%.5f", "butteraugli": "%.4f", "ssimulacra2": "%.3f"}


def scale_faults(photo, judge):
    """Where our quality scale turns back on a photo by a judge: the qualities that look
    worse than the one below."""
    faults = []
    for quality in SCALE[1:]:
        here, below = photo.figure(judge, quality), photo.figure(judge, quality - 1)
        if not no_worse(judge, here, below):
            faults.append((quality, "%s (%s against %s)" % (
                judge, FIGURE[judge] % here, FIGURE[judge] % below)))
    return faults


def size_faults(photo):
    """The qualities whose file is larger than the next quality's."""
    faults = []
    for quality in SCALE[:-1]:
        size, larger = photo.ours(quality)[1], photo.ours(quality + 1)[1]
        if size > larger:
            faults.append((quality, "%d against %d bytes" % (size, larger)))
    return faults


def equal_looks(photos, pool):
    """For each photo, anchor and judge: the lowest quality of ours that looks no worse
    than the anchor's file, and its bytes over the anchor's; and the scale's faults."""
    # The 12-megapixel photos' jobs go first: they take longest.
    jobs = {}
    for photo in sorted(photos, key=lambda photo: not photo.large):
        for judge in JUDGES:
            for anchor, _, _ in ANCHORS:
                jobs[(photo.name, anchor, judge)] = pool.submit(photo.lowest_as_good, judge,
                                                                anchor)
    for photo in photos:
        if not photo.large:
            for judge in JUDGES:
                jobs[(photo.name, "scale", judge)] = pool.submit(scale_faults, photo, judge)
            jobs[(photo.name, "scale", "bytes")] = pool.submit(size_faults, photo)
    return {key: job.result() for key, job in jobs.items()}


def print_equal_looks(photos, found):
    short = {"ssimulacra": "ss.", "butteraugli": "bu.", "ssimulacra2": "s2"}
    width = 6 * len(JUDGES)
    for caption, column in (("ours / theirs in bytes", lambda q, ratio, _: "%6.3f" % ratio),
                            ("our quality", lambda q, ratio, _: "%6d" % q)):
        print("\n%s, the lowest quality of ours that looks no worse by each judge:" % caption)
        print("%-26s" % "" + "".join("  %-*s" % (width, anchor) for anchor, _, _ in ANCHORS))
        print("%-26s" % "photo" + "".join(
            "  " + "".join("%6s" % short[judge] for judge in JUDGES) for _ in ANCHORS))
        for photo in photos:
            print("%-26s" % photo.name[:26] + "".join(
                "  " + "".join(column(*found[(photo.name, anchor, judge)]) for judge in JUDGES)
                for anchor, _, _ in ANCHORS))
    print("\nmedian ours / theirs in bytes at equal look:")
    for anchor, target, _ in ANCHORS:
        for group, members in (("real", [p for p in photos if not p.large]),
                               ("12 MP", [p for p in photos if p.large])):
            print("  %-18s %2d %-5s photos: %s (target <= %.2f)" % (
                anchor, len(members), group, ", ".join(
                    "%s %.3f" % (judge, statistics.median(
                        found[(p.name, anchor, judge)][1] for p in members))
                    for judge in JUDGES), target))
    # Each quality step is some 3 % of bytes, which the figures above move by whole steps.
    print("\nthe same, our bytes drawn straight between the two qualities either side of the "
          "anchor's look:")
    for anchor, _, _ in ANCHORS:
        members = [p for p in photos if not p.large]
        print("  %-18s %2d real  photos: %s" % (anchor, len(members), ", ".join(
            "%s %.3f" % (judge, statistics.median(
                found[(p.name, anchor, judge)][2] for p in members)) for judge in JUDGES)))
    print("\nour quality scale from %d to %d, each quality's file no larger than the next's "
          "and no worse-looking than the one below's (the photos and qualities where not):"
          % (SCALE[0], SCALE[-1]))
    failing = {}
    for photo in photos:
        if photo.large:
            continue
        faults = {}
        for judge in [*JUDGES, "bytes"]:
            for quality, fault in found[(photo.name, "scale", judge)]:
                failing.setdefault(quality, set()).add(photo.name)
                kind = "larger than q%d" % (quality + 1) if judge == "bytes" else \
                    "worse than q%d by" % (quality - 1)
                faults.setdefault((quality, kind), []).append(fault)
        if faults:
            print("  %-26s %s" % (photo.name[:26], "; ".join(
                "q%d %s %s" % (quality, kind, ", ".join(found_faults))
                for (quality, kind), found_faults in sorted(faults.items()))))
    print("  qualities where it fails (photos): %s" % (", ".join(
        "q%d (%d)" % (quality, len(names)) for quality, names in sorted(failing.items()))
        or "none"))


def main():
    began = time.monotonic()
    folder = tempfile.mkdtemp(prefix="brevand-encoder-bench-")
    try:
        sources = [os.path.join(TESTDATA, name) for name in PHOTOS]
        if MORE:
            sources += [os.path.join(MORE, name) for name in MORE_PHOTOS]
        # No photo of 12 megapixels comes with Debian: the flower, twice as wide and
        # high, as a PNG and as a camera's JPEG.
        large_png = os.path.join(folder, "flower-12mp.png")
        large_jpeg = os.path.join(folder, "flower-12mp.jpg")
        print("making the 12-megapixel photos...", flush=True)
        run([CONVERT, sources[0], "-filter", "Lanczos", "-resize", "200%", large_png])
        run([CONVERT, large_png, "-quality", "92", large_jpeg])
        large = [large_png, large_jpeg]
        photos = [Photo(source, folder, False) for source in sources]
        photos += [Photo(source, folder, True) for source in large]

        print("bytes at equal look against %s, by %s..." % (
            ", ".join(anchor for anchor, _, _ in ANCHORS), ", ".join(JUDGES)), flush=True)
        with ThreadPoolExecutor(JOBS) as pool:
            list(pool.map(Photo.prepare, photos))
            found = equal_looks(photos, pool)
        print_equal_looks(photos, found)
        print("(%.0f s so far)" % (time.monotonic() - began), flush=True)
        if ONLY:
            return

        print("\nmozjpeg's files at quality 65, the program's scan script against cjpeg's scan "
              "search, fed the same pixels at the same sampling (bytes, encoding seconds):")
        differences = []
        for source in sources + large:
            pixels = os.path.join(folder, "pixels.pnm")
            run([ENCODE, "converted", source, pixels])
            mine = os.path.join(folder, "mine.jpg")
            theirs = os.path.join(folder, "theirs.jpg")
            if ours(source, mine, 65).get("encoder", "mozjpeg") != "mozjpeg":
                continue
            sampling = run(["identify", "-format", "%[jpeg:sampling-factor]", mine]).decode()
            full = sampling.startswith("1x1")
            fixed = json.loads(run([ENCODE, "pixels", pixels, mine, "65",
                                    "full" if full else "halved"]))
            start = time.monotonic()
            run([CJPEG, "-quality", "65", "-quant-baseline", *(["-sample", "1x1"] if full else []),
                 "-outfile", theirs, pixels])
            searched = time.monotonic() - start
            difference = 100.0 * (fixed["bytes"] / os.path.getsize(theirs) - 1)
            differences.append(difference)
            print("  %-44s %+.2f %%, %.3f s against %.3f s (cjpeg's whole run)"
                  % (os.path.basename(source)[:44], difference, fixed["seconds"], searched))
        print("median bytes difference: %+.2f %%" % statistics.median(differences))

        print("\nwall time of one conversion at quality 65, 12 MP (median of %d, side by side):"
              % ROUNDS)
        for source in large:
            mine = os.path.join(folder, "mine.jpg")
            peer = os.path.join(folder, "peer.jpg")
            ours(source, mine, 65)
            sampling = run(["identify", "-format", "%[jpeg:sampling-factor]", mine]).decode()
            sample = "-sample 1x1" if sampling.startswith("1x1") else ""
            pipeline = ("%s '%s[0]' %s -depth 8 pnm:- | %s -quality 65 -fastcrush "
                        "-quant-baseline %s > '%s'"
                        % (CONVERT, source, " ".join(LOOK), CJPEG, sample, peer))
            new, piped = side_by_side(lambda: timed([ENCODE, "convert", source, mine, "65"]),
                                      lambda: timed(["sh", "-c", pipeline]))
            new2, old = side_by_side(lambda: timed([ENCODE, "convert", source, mine, "65"]),
                                     lambda: timed(old_way(source, os.path.join(folder, "o.jpg"))))
            print("  %s: new %.2f s, converter | cjpeg %.2f s (%.2f), previous way %.2f s"
                  % (os.path.basename(source), new, piped, new / piped, old))
            print("  new / previous way: %.2f (target <= 1.8)" % (new2 / old))
        mine = os.path.join(folder, "mine.jpg")
        new, old = side_by_side(
            lambda: timed([ENCODE, "convert", large_png, mine, "90"]),
            lambda: timed(old_way(large_png, os.path.join(folder, "o.jpg"), 90)))
        print("  at quality 90, %s by %s: new %.2f s, previous way %.2f s: %.2f (target <= 1.8)"
              % (os.path.basename(large_png), ours(large_png, mine, 90).get("encoder", "mozjpeg"), new, old,
                 new / old))

        print("\nwith a size limit (quality 65 and a limit of 60 % of its file):")
        encodes = []
        for source in sources + large:
            mine = os.path.join(folder, "mine.jpg")
            limit = max(1, int(ours(source, mine, 65)["bytes"] * 0.6 / 1000))
            chosen = ours(source, mine, 65, limit)
            encodes.append(chosen["encodes"])
            line = "  %-44s limit %5d KB: quality %3d, %7d bytes, %d encodes" % (
                os.path.basename(source)[:44], limit, chosen["quality"], chosen["bytes"],
                chosen["encodes"])
            if source in large:
                new, old = side_by_side(
                    lambda: timed([ENCODE, "convert", source, mine, "65", str(limit)]),
                    lambda: timed(old_way(source, os.path.join(folder, "o.jpg"), limit=limit)),
                    rounds=3)
                line += "; %.2f s against jpeg:extent %.2f s: %.2f (target <= 1.5)" % (
                    new, old, new / old)
            print(line, flush=True)
        print("trial encodes per photo, mean: %.1f" % statistics.mean(encodes))
        print("\nrun time %.0f s" % (time.monotonic() - began))
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
