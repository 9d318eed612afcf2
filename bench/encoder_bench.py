"""The program's JPEG files against the previous way (the converter writing the JPEG
itself) and against mozjpeg's own cjpeg, on real photos, side by side in one run. Not a
test: it prints figures.

Usage: encoder_bench.py ENCODE_PIXELS LIBRARY CJPEG [--photos FOLDER]

--photos adds the real photos of scikit-image's data folder (Debian's python3-skimage)."""

import json
import os
from concurrent.futures import ThreadPoolExecutor
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ENCODE, LIBRARY, CJPEG = (os.path.abspath(arg) for arg in sys.argv[1:4])
MORE = (os.path.abspath(sys.argv[sys.argv.index("--photos") + 1]) if "--photos" in sys.argv
        else None)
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
# Of scikit-image's data, the photos a camera took (not textures, scans or telescopes).
MORE_PHOTOS = ["astronaut.png", "chelsea.png", "coffee.png", "rocket.jpg",
               "motorcycle_left.png", "camera.png"]
ROUNDS = 5
# The looks compared: the previous way's at these qualities, and the targets of new / old.
LOOKS = {65: 0.95, 90: 0.85}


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


def equal_look_row(source, folder):
    """For one photo, at each of LOOKS: the previous way's bytes, and for each tool the
    lowest quality of ours that looks no worse and its bytes over the previous way's."""
    work = tempfile.mkdtemp(dir=folder)
    reference = os.path.join(work, "reference.png")
    run([CONVERT, source + "[0]", *LOOK, "-depth", "8", reference])
    cache = {}
    row = {}
    for look in LOOKS:
        old = os.path.join(work, "old%d.jpg" % look)
        run(old_way(source, old, look))
        old_bytes = os.path.getsize(old)
        row[look] = {"old": old_bytes}
        for metric in (ssimulacra, butteraugli):
            target = metric(reference, old)
            quality, size = lowest_quality_as_good(source, reference, work, metric, target,
                                                   cache)
            row[look][metric.__name__] = (quality, size / old_bytes, target)
    shutil.rmtree(work)
    return row


def main():
    folder = tempfile.mkdtemp(prefix="brevand-encoder-bench-")
    try:
        photos = [os.path.join(TESTDATA, name) for name in PHOTOS]
        if MORE:
            photos += [os.path.join(MORE, name) for name in MORE_PHOTOS]
        # No photo of 12 megapixels comes with Debian: the flower, twice as wide and
        # high, as a PNG and as a camera's JPEG.
        large_png = os.path.join(folder, "flower-12mp.png")
        large_jpeg = os.path.join(folder, "flower-12mp.jpg")
        print("making the 12-megapixel photos...", flush=True)
        run([CONVERT, photos[0], "-filter", "Lanczos", "-resize", "200%", large_png])
        run([CONVERT, large_png, "-quality", "92", large_jpeg])
        large = [large_png, large_jpeg]

        print("\nbytes at equal look against the previous way, at its quality-%s looks:"
              % " and ".join(map(str, LOOKS)))
        with ThreadPoolExecutor(max(1, (os.cpu_count() or 2) // 2)) as pool:
            rows = list(pool.map(lambda source: equal_look_row(source, folder),
                                 photos + large))
        print("%-40s %5s %9s %5s %7s %5s %7s" % ("photo", "look", "old", "q ss.", "ratio",
                                               "q bu.", "ratio"))
        for source, row in zip(photos + large, rows):
            for look in LOOKS:
                r = row[look]
                print("%-40s %5d %9d %5d %7.3f %5d %7.3f" % (
                    os.path.basename(source)[:40], look, r["old"], r["ssimulacra"][0],
                    r["ssimulacra"][1], r["butteraugli"][0], r["butteraugli"][1]))
        for look, target in LOOKS.items():
            for group, members in (("real", rows[:len(photos)]), ("12 MP", rows[len(photos):])):
                print("median new / old at the quality-%d look, %d %s photos: ssimulacra %.3f, "
                      "butteraugli %.3f (target <= %.2f)" % (
                          look, len(members), group,
                          statistics.median(r[look]["ssimulacra"][1] for r in members),
                          statistics.median(r[look]["butteraugli"][1] for r in members), target))
        sys.stdout.flush()

        print("\nmozjpeg's files at quality 65, the program's scan script against cjpeg's scan "
              "search, fed the same pixels at the same sampling (bytes, encoding seconds):")
        differences = []
        for source in photos + large:
            pixels = os.path.join(folder, "pixels.pnm")
            run([CONVERT, source + "[0]", *LOOK, "-depth", "8", pixels])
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
