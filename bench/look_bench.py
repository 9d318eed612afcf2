"""Quality chosen by look against one fixed quality of the same encoder, on real photos,
side by side in one run. Not a test: it prints figures.

Usage: look_bench.py ENCODE_PIXELS LIBRARY [--calibrate] [--photos FOLDER]

--calibrate prints, for each level's threshold, the quality that each of Debian's
libjxl-testdata photos needs to reach it, their median (where the search starts) and
their lowest (the floor stays at least thirteen below it). --photos adds the real photos of
scikit-image's data folder (Debian's python3-skimage) to the set compared."""

import json
import math
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time
from concurrent.futures import ThreadPoolExecutor

ENCODE, LIBRARY = (os.path.abspath(arg) for arg in sys.argv[1:3])
CALIBRATE = "--calibrate" in sys.argv[3:]
MORE = (os.path.abspath(sys.argv[sys.argv.index("--photos") + 1]) if "--photos" in sys.argv
        else None)
CONVERT = "/usr/bin/convert"
TESTDATA = "/usr/share/libjxl-testdata"
# What the program asks of the converter before the pixels are handed back.
LOOK = ["-auto-orient", "-profile", "/usr/share/color/icc/colord/sRGB.icc",
        "-background", "white", "-alpha", "remove", "-alpha", "off", "-strip", "-depth", "8"]
ENV = dict(os.environ, MAGICK_CONFIGURE_PATH=LIBRARY)
# Debian's real photos; the flower again as a camera's JPEG, cropped.
PHOTOS = [
    "jxl/flower/flower.png",
    "jxl/flower/flower_cropped.jpg",
    "jxl/hdr_room.png",
    "external/wesaturate/500px/cvo9xd_keong_macan_srgb8.png",
    "external/wesaturate/500px/tmshre_riaphotographs_srgb8.png",
    "external/wesaturate/500px/u76c0g_bliznaca_srgb8.png",
    "external/wesaturate/500px/cvo9xd_keong_macan_grayscale.png",
]
# Of scikit-image's data, the photos a camera took (not textures, scans or telescopes).
MORE_PHOTOS = ["astronaut.png", "chelsea.png", "coffee.png", "rocket.jpg",
               "motorcycle_left.png", "camera.png"]
VERY_CLOSE = 1  # index of "Very close" in the levels
QUALITIES = list(range(50, 98))
LEVELS = ["Indistinguishable", "Very close", "Close"]  # as kLookLevels lists them
# The converter without the program's policy, which lets it write only the pixels.
PLAIN = dict(os.environ)


def run(command):
    return subprocess.run(command, check=True, env=ENV, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE).stdout


def pixels(source, folder):
    """The converter's pixels of a photo, as the program asks for them."""
    name = os.path.join(folder, os.path.basename(source) + ".pnm")
    run([CONVERT, source + "[0]", *LOOK, "pnm:" + name])
    return name


def distances(source, qualities):
    lines = run([ENCODE, "distances", source, *map(str, qualities)]).decode().splitlines()
    return {row["quality"]: row for row in map(json.loads, lines)}


# The levels' thresholds, as ConversionOptions.h fixes them.
THRESHOLDS = {"Indistinguishable": 0.65, "Very close": 1.05, "Close": 1.35}


def calibrate(folder):
    qualities = list(range(40, 100))
    rows = [distances(os.path.join(TESTDATA, p), qualities) for p in PHOTOS]
    print("the quality each of %d photos needs, whole picture:" % len(PHOTOS))
    for level, threshold in THRESHOLDS.items():
        needed = [min([q for q in qualities if row[q]["whole"] <= threshold] or [100])
                  for row in rows]
        print("  %-18s %.2f: %s; start %d, lowest %d"
              % (level, threshold, needed, statistics.median(needed), min(needed)))


def convert(source, output, quality="-", look=None):
    arguments = [ENCODE, "convert", source, output, str(quality)]
    if look is not None:
        arguments += ["-", str(look)]
    return json.loads(run(arguments))


def timed_convert(source, output, quality="-", look=None):
    """A conversion's wall time (the converter's included) and the program's peak memory
    (the converter's is its own, the same either way)."""
    start = time.monotonic()
    result = convert(source, output, quality, look)
    return time.monotonic() - start, result["peak_mb"]


def ssimulacra(reference, distorted):
    return float(run(["ssimulacra_main", reference, distorted]).split()[0])


def butteraugli(reference, distorted):
    text = run(["butteraugli_main", reference, distorted, "--pnorm", "3"]).decode()
    return float(text.split("3-norm:")[1].split()[0])


def reference_png(source, folder):
    """The converter's pixels of a photo as a PNG, for the tools. Stripped: else the PNG
    says gamma 0.45455, which the tools read as another colour space than the JPEG's sRGB,
    and a dark photo reads far off at every quality."""
    reference = os.path.join(folder, os.path.basename(source) + ".png")
    subprocess.run([CONVERT, pixels(source, folder), "-strip", reference], check=True,
                   env=PLAIN)
    return reference


TOOLS = ("ssimulacra", "butteraugli")


def measured(result, reference, jpeg):
    """A conversion's figures, with both tools' distances of its file."""
    return dict(result, ssimulacra=ssimulacra(reference, jpeg),
                butteraugli=butteraugli(reference, jpeg))


def spread(values):
    """How far the worst photo is from the middle one, and the standard deviation."""
    return "worst/median %.2f, sd %.3f" % (max(values) / statistics.median(values),
                                           statistics.pstdev(values))


def bytes_at(fixed, index, tool, distance):
    """A photo's bytes at exactly this distance by the tool, between the two fixed
    qualities either side of it (the bytes' logarithm linear in the distance): what a
    search that could pick any quality, not only whole ones, would spend on it."""
    for previous, quality in zip([None] + QUALITIES, QUALITIES):
        row = fixed[(index, quality)]
        if row[tool] > distance:
            continue
        if previous is None:
            return row["bytes"]
        before = fixed[(index, previous)]
        part = (before[tool] - distance) / (before[tool] - row[tool])
        return math.exp(math.log(before["bytes"]) +
                        part * (math.log(row["bytes"]) - math.log(before["bytes"])))
    return fixed[(index, QUALITIES[-1])]["bytes"]


def main():
    with tempfile.TemporaryDirectory() as folder:
        if CALIBRATE:
            calibrate(folder)
            return
        sources = [os.path.join(TESTDATA, p) for p in PHOTOS]
        if MORE:
            sources += [os.path.join(MORE, name) for name in MORE_PHOTOS]
        names = [os.path.basename(source) for source in sources]
        pool = ThreadPoolExecutor(max(1, (os.cpu_count() or 2) // 2))
        references = list(pool.map(lambda source: reference_png(source, folder), sources))

        print("every fixed quality from %d to %d on %d photos, by both tools..."
              % (QUALITIES[0], QUALITIES[-1], len(sources)), flush=True)

        def fixed_file(job):
            index, quality = job
            jpeg = os.path.join(folder, "%s.q%d.jpg" % (names[index], quality))
            result = convert(sources[index], jpeg, quality)
            return (index, quality), measured(result, references[index], jpeg)

        fixed = dict(pool.map(fixed_file, [(i, q) for i in range(len(sources))
                                           for q in QUALITIES]))

        looked = {}  # level: one measured file per photo
        timed_quality = 80
        for level, caption in enumerate(LEVELS):
            def look_file(index, level=level):
                jpeg = os.path.join(folder, "%s.look%d.jpg" % (names[index], level))
                result = convert(sources[index], jpeg, look=level)
                return measured(result, references[index], jpeg)

            looked[caption] = list(pool.map(look_file, range(len(sources))))
        pool.shutdown()

        for caption, files in looked.items():
            print("\n\"%s\":" % caption)
            print("  %-34s %8s %8s %8s %8s %8s" % ("photo", "quality", "encoder", "bytes",
                                                 "ssimul.", "butter."))
            for name, row in zip(names, files):
                print("  %-34s %8d %8s %8d %8.3f %8.3f" % (
                    name[:34], row["quality"], row.get("encoder", "mozjpeg"), row["bytes"],
                    row["ssimulacra"],
                    row["butteraugli"]))
            print("  mean encodes: %.1f (target <= 6)" % statistics.mean(
                row["encodes"] for row in files))
            look_bytes = sum(row["bytes"] for row in files)
            for tool in TOOLS:
                for kind, summary in (("worst", max), ("median", statistics.median)):
                    target = summary(row[tool] for row in files)
                    quality = next((q for q in QUALITIES if summary(
                        fixed[(i, q)][tool] for i in range(len(sources))) <= target),
                        QUALITIES[-1])
                    fixed_bytes = sum(fixed[(i, quality)]["bytes"] for i in range(len(sources)))
                    # The most any search by this tool could save against that fixed
                    # quality: every photo at exactly the distance.
                    even_bytes = sum(bytes_at(fixed, i, tool, target)
                                     for i in range(len(sources)))
                    print("  %-11s total bytes / fixed quality %2d of no worse a %s photo: "
                          "%.3f (every photo at exactly that distance: %.3f)"
                          % (tool, quality, kind, look_bytes / fixed_bytes,
                             even_bytes / fixed_bytes))
                    if (caption, tool, kind) == (LEVELS[VERY_CLOSE], "butteraugli", "median"):
                        timed_quality = quality
                    if kind == "median":
                        by_fixed = [fixed[(i, quality)][tool] for i in range(len(sources))]
                        print("  %-11s spread, look: %s; fixed quality %d: %s"
                              % (tool, spread([row[tool] for row in files]), quality,
                                 spread(by_fixed)))
        disorder = [name for index, name in enumerate(names)
                    if not (looked[LEVELS[0]][index]["bytes"] >= looked[LEVELS[1]][index]["bytes"]
                            >= looked[LEVELS[2]][index]["bytes"])]
        print("\nphotos whose levels do not order the bytes: %s" % (", ".join(disorder) or "none"))

        table = [distances(source, [60, 70, 80, 90]) for source in sources]
        sampled = [(name, row) for name, row in zip(names, table)
                   if abs(row[80]["sample"] - row[80]["whole"]) > 0]
        large_png = os.path.join(folder, "flower-12mp.png")
        print("\nmaking the 12-megapixel photo (the flower, twice as wide and high)...",
              flush=True)
        run([CONVERT, sources[0], "-filter", "Lanczos", "-resize", "200%", large_png])
        large = distances(large_png, [60, 70, 80, 90])
        sampled.append(("flower-12mp.png", large))
        print("how well the sample predicts the whole picture's distance, on the photos that "
              "are sampled (sample / whole - 1):")
        for name, row in sampled:
            print("  %-34s %s" % (name, ", ".join(
                "q%d %+.1f %% (%.3f)" % (q, 100 * (row[q]["sample"] / row[q]["whole"] - 1),
                                          row[q]["whole"]) for q in (60, 70, 80, 90))))
        errors = [row[q]["sample"] / row[q]["whole"] - 1 for _, row in sampled
                  for q in (60, 70, 80, 90)]
        print("  mean %+.1f %%, worst %+.1f %%" % (100 * statistics.mean(errors),
                                                 100 * max(errors, key=abs)))

        rounds = 3
        times = {"fixed": [], "look": []}
        for _ in range(rounds):
            times["fixed"].append(timed_convert(large_png, os.path.join(folder, "f.jpg"),
                                                timed_quality))
            times["look"].append(timed_convert(large_png, os.path.join(folder, "l.jpg"),
                                               look=VERY_CLOSE))
        fixed_time = statistics.median(t for t, _ in times["fixed"])
        look_time = statistics.median(t for t, _ in times["look"])
        fixed_memory = max(m for _, m in times["fixed"])
        look_memory = max(m for _, m in times["look"])
        # The program's own; the converter's is the same for both.
        print("\none conversion of the 12-megapixel photo (median of %d, side by side):" % rounds)
        print("  fixed quality %d: %.2f s, the program's peak %.0f MB"
              % (timed_quality, fixed_time, fixed_memory))
        print("  \"Very close\":     %.2f s, the program's peak %.0f MB"
              % (look_time, look_memory))
        print("  time ratio %.2f (target <= 3); memory %+.0f MB (target <= 300)"
              % (look_time / fixed_time, look_memory - fixed_memory))


main()
