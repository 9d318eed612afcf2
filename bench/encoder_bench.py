"""The program's JPEG files against the previous way (the converter writing the JPEG at
quality 65) and against mozjpeg's own cjpeg, on real photos, side by side in one run.
Not a test: it prints figures.

Usage: encoder_bench.py ENCODE_PIXELS LIBRARY CJPEG"""

import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ENCODE, LIBRARY, CJPEG = (os.path.abspath(arg) for arg in sys.argv[1:4])
CONVERT = "/usr/bin/convert"
TESTDATA = "/usr/share/libjxl-testdata"
# What the program asks of the converter before the pixels are handed back.
LOOK = ["-auto-orient", "-profile", "/usr/share/color/icc/colord/sRGB.icc",
        "-background", "white", "-alpha", "remove", "-alpha", "off", "-strip"]
ENV = dict(os.environ, MAGICK_CONFIGURE_PATH=LIBRARY)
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
ROUNDS = 5


def run(command, **options):
    return subprocess.run(command, check=True, env=ENV, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, **options).stdout


def timed(command, **options):
    start = time.monotonic()
    run(command, **options)
    return time.monotonic() - start


def ssimulacra(reference, distorted):
    return float(run(["ssimulacra_main", reference, distorted]).split()[0])


def butteraugli(reference, distorted):
    text = run(["butteraugli_main", reference, distorted, "--pnorm", "3"]).decode()
    return float(text.split("3-norm:")[1].split()[0])


def ours(source, output, quality, limit=None):
    arguments = [ENCODE, "convert", source, output, str(quality)]
    if limit:
        arguments.append(str(limit))
    return json.loads(run(arguments))


def old_way(source, output, quality=65, limit=None):
    extent = ["-define", "jpeg:extent=%dkb" % limit] if limit else []
    return [CONVERT, source + "[0]", *LOOK[:-1], *extent, "-quality", str(quality), "-strip",
            "-interlace", "Plane", output]


def lowest_quality_as_good(source, reference, folder, metric, target, cache):
    """The lowest quality whose distance by metric is no worse than target."""
    low, high = 1, 100
    while low < high:
        middle = (low + high) // 2
        jpeg = os.path.join(folder, "q%d.jpg" % middle)
        if middle not in cache:
            cache[middle] = ours(source, jpeg, middle)["bytes"]
        key = (metric.__name__, middle)
        if key not in cache:
            cache[key] = metric(reference, jpeg)
        if cache[key] <= target:
            high = middle
        else:
            low = middle + 1
    if low not in cache:
        cache[low] = ours(source, os.path.join(folder, "q%d.jpg" % low), low)["bytes"]
    return low, cache[low]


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


def main():
    folder = tempfile.mkdtemp(prefix="brevand-encoder-bench-")
    try:
        photos = [os.path.join(TESTDATA, name) for name in PHOTOS]
        # No photo of 12 megapixels comes with Debian: the flower, twice as wide and
        # high, as a PNG and as a camera's JPEG.
        large_png = os.path.join(folder, "flower-12mp.png")
        large_jpeg = os.path.join(folder, "flower-12mp.jpg")
        print("making the 12-megapixel photos...", flush=True)
        run([CONVERT, photos[0], "-filter", "Lanczos", "-resize", "200%", large_png])
        run([CONVERT, large_png, "-quality", "92", large_jpeg])
        large = [large_png, large_jpeg]

        print("\nbytes at equal look against the previous way (quality 65):")
        print("%-44s %9s %8s %8s %5s %8s %5s %8s" % ("photo", "old", "ssimul.", "butter.",
                                                   "q", "ratio", "q", "ratio"))
        ratios = {"small": {"ssimulacra": [], "butteraugli": []},
                  "12 MP": {"ssimulacra": [], "butteraugli": []}}
        for source in photos + large:
            work = os.path.join(folder, "w")
            os.makedirs(work)
            reference = os.path.join(work, "reference.png")
            old = os.path.join(work, "old.jpg")
            run([CONVERT, source + "[0]", *LOOK, "-depth", "8", reference])
            run(old_way(source, old))
            old_bytes = os.path.getsize(old)
            targets = {"ssimulacra": ssimulacra(reference, old),
                       "butteraugli": butteraugli(reference, old)}
            cache = {}
            row = []
            for metric in (ssimulacra, butteraugli):
                quality, size = lowest_quality_as_good(source, reference, work, metric,
                                                       targets[metric.__name__], cache)
                group = "12 MP" if source in large else "small"
                ratios[group][metric.__name__].append(size / old_bytes)
                row += [quality, size / old_bytes]
            print("%-44s %9d %8.4f %8.4f %5d %8.3f %5d %8.3f" % (
                os.path.basename(source)[:44], old_bytes, targets["ssimulacra"],
                targets["butteraugli"], *row), flush=True)
            shutil.rmtree(work)
        for group, by_metric in ratios.items():
            for metric, values in by_metric.items():
                print("median bytes new / old at equal %s, %s photos: %.3f (target <= 0.92)"
                      % (metric, group, statistics.median(values)))

        print("\nagainst mozjpeg's cjpeg fed the same pixels, quality 65, the same settings:")
        differences = []
        for source in photos + large:
            pixels = os.path.join(folder, "pixels.pnm")
            run([CONVERT, source + "[0]", *LOOK, "-depth", "8", pixels])
            mine = os.path.join(folder, "mine.jpg")
            theirs = os.path.join(folder, "theirs.jpg")
            chosen = ours(source, mine, 65)
            sampling = run(["identify", "-format", "%[jpeg:sampling-factor]", mine]).decode()
            sample = ["-sample", "1x1"] if sampling.startswith("1x1") else []
            run([CJPEG, "-quality", "65", "-fastcrush", "-quant-baseline", *sample, "-outfile",
                 theirs, pixels])
            difference = 100.0 * (chosen["bytes"] / os.path.getsize(theirs) - 1)
            differences.append(abs(difference))
            print("  %-44s %+.3f %%" % (os.path.basename(source)[:44], difference))
        print("largest bytes difference: %.3f %% (target within 0.5 %%)" % max(differences))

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

        print("\nwith a size limit (quality 65 and a limit of 60 % of its file):")
        encodes = []
        for source in photos + large:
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
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
