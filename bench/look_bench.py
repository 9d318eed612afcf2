"""Quality chosen by look against one fixed quality of the same encoder, on real photos,
side by side in one run, by three judges: SSIMULACRA and Butteraugli (Debian's
libjxl-devtools) and SSIMULACRA 2 (libjxl 0.11's, built as the target jxl_tools). Not a
test: it prints figures.

Usage: look_bench.py ENCODE_PIXELS LIBRARY SSIMULACRA2 [--calibrate] [--photos FOLDER]

--calibrate prints, for each level's thresholds, the quality that each of Debian's
libjxl-testdata photos needs to reach them (the look's distance and SSIMULACRA 2's score),
their median (where the search starts) and their lowest (the floor stays at least
thirteen below it). --photos adds the real photos of scikit-image's data folder (Debian's
python3-skimage) to the set compared."""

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

ENCODE, LIBRARY, SSIMULACRA2 = (os.path.abspath(arg) for arg in sys.argv[1:4])
CALIBRATE = "--calibrate" in sys.argv[4:]
MORE = (os.path.abspath(sys.argv[sys.argv.index("--photos") + 1]) if "--photos" in sys.argv
        else None)
CONVERT = "/usr/bin/convert"
TESTDATA = "/usr/share/libjxl-testdata"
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
JOBS = max(1, min(6, (os.cpu_count() or 2) // 2))


def run(command):
    return subprocess.run(command, check=True, env=ENV, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE).stdout


def pixels(source, folder):
    """The converter's pixels of a photo, as the program asks for them."""
    name = os.path.join(folder, os.path.basename(source) + ".pnm")
    run([ENCODE, "converted", source, name])
    return name


def distances(source, qualities):
    lines = run([ENCODE, "distances", source, *map(str, qualities)]).decode().splitlines()
    return {row["quality"]: row for row in map(json.loads, lines)}


# The levels' thresholds: the look's distance as ConversionOptions.h fixes it, and the
# SSIMULACRA 2 score each level should reach too.
THRESHOLDS = {"Indistinguishable": (0.65, 90), "Very close": (1.05, 80), "Close": (1.35, 70)}


def calibrate(folder, pool):
    qualities = list(range(40, 100))
    sources = [os.path.join(TESTDATA, p) for p in PHOTOS]
    rows = list(pool.map(lambda source: distances(source, qualities), sources))
    references = list(pool.map(lambda source: pixels(source, folder), sources))

    def score(job):
        index, quality = job
        jpeg = os.path.join(folder, "%d.q%d.jpg" % job)
        convert(sources[index], jpeg, quality)
        return job, ssimulacra2(references[index], jpeg)

    scores = dict(pool.map(score, [(i, q) for i in range(len(sources)) for q in qualities]))
    print("the quality each of %d photos needs, whole picture (the look's distance; "
          "SSIMULACRA 2's score; both):" % len(PHOTOS))
    for level, (threshold, least_score) in THRESHOLDS.items():
        def needed(meets):
            return [min([q for q in qualities if meets(i, q)] or [100])
                    for i in range(len(sources))]

        by_look = needed(lambda i, q: rows[i][q]["whole"] <= threshold)
        by_score = needed(lambda i, q: scores[(i, q)] >= least_score)
        both = needed(lambda i, q: rows[i][q]["whole"] <= threshold and
                      scores[(i, q)] >= least_score)
        for caption, label, needs in ((level, "distance %.2f" % threshold, by_look),
                                      ("", "score %d" % least_score, by_score),
                                      ("", "both", both)):
            print("  %-18s %-14s %s; start %d, lowest %d"
                  % (caption, label + ":", needs, statistics.median(needs), min(needs)))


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


def ssimulacra2(reference, distorted):
    return float(run([SSIMULACRA2, reference, distorted]).split()[0])


def reference_png(source, folder):
    """The converter's pixels of a photo, as PNM and as a PNG, for the judges. Stripped:
    else the PNG says gamma 0.45455, which the judges read as another colour space than
    the JPEG's sRGB, and a dark photo reads far off at every quality."""
    pnm = pixels(source, folder)
    reference = os.path.join(folder, os.path.basename(source) + ".png")
    subprocess.run([CONVERT, pnm, "-strip", reference], check=True, env=PLAIN)
    return reference, pnm


# The judges, as the tables name them. SSIMULACRA and Butteraugli give a distance (lower
# looks better); SSIMULACRA 2 a score (higher looks better, 100 is the same picture).
TOOLS = ("ssimulacra", "butteraugli", "ssimulacra2")
SCORES = {"ssimulacra2"}


def badness(tool, value):
    """A judge's figure as a distance: lower looks better, whichever way the judge counts."""
    return -value if tool in SCORES else value


def worst(tool, values):
    return max(values, key=lambda value: badness(tool, value))


def megapixels(pnm):
    with open(pnm, "rb") as file:
        fields = file.read(64).split()
    return int(fields[1]) * int(fields[2]) / 1e6


def measured(result, references, jpeg):
    """A conversion's figures, with the three judges' figures of its file."""
    png, pnm = references
    return dict(result, ssimulacra=ssimulacra(png, jpeg), butteraugli=butteraugli(png, jpeg),
                ssimulacra2=ssimulacra2(pnm, jpeg))


def spread(tool, values):
    """How far the worst photo is from the middle one, and the standard deviation."""
    middle = statistics.median(values)
    if tool in SCORES:
        far = "median - worst %.1f" % (middle - worst(tool, values))
    else:
        far = "worst/median %.2f" % (worst(tool, values) / middle)
    return "%s, sd %.3f" % (far, statistics.pstdev(values))


def bytes_at(fixed, index, tool, target):
    """A photo's bytes at exactly this figure by the judge, between the two fixed
    qualities either side of it (the bytes' logarithm linear in the figure): what a
    search that could pick any quality, not only whole ones, would spend on it."""
    target = badness(tool, target)
    for previous, quality in zip([None] + QUALITIES, QUALITIES):
        row = fixed[(index, quality)]
        if badness(tool, row[tool]) > target:
            continue
        if previous is None:
            return row["bytes"]
        before = fixed[(index, previous)]
        part = ((badness(tool, before[tool]) - target) /
                (badness(tool, before[tool]) - badness(tool, row[tool])))
        return math.exp(math.log(before["bytes"]) +
                        part * (math.log(row["bytes"]) - math.log(before["bytes"])))
    return fixed[(index, QUALITIES[-1])]["bytes"]


def side_by_side(first, second, rounds=3):
    """Two conversions' times and peaks, one at a time, each going first in turn."""
    a, b = [], []
    for index in range(rounds):
        if index % 2 == 0:
            a.append(first())
            b.append(second())
        else:
            b.append(second())
            a.append(first())
    return a, b


def median_seconds(runs):
    return statistics.median(seconds for seconds, _ in runs)


def main():
    began = time.monotonic()
    with tempfile.TemporaryDirectory() as folder, ThreadPoolExecutor(JOBS) as pool:
        if CALIBRATE:
            calibrate(folder, pool)
            print("\nrun time %.0f s" % (time.monotonic() - began))
            return
        sources = [os.path.join(TESTDATA, p) for p in PHOTOS]
        if MORE:
            sources += [os.path.join(MORE, name) for name in MORE_PHOTOS]
        names = [os.path.basename(source) for source in sources]
        references = list(pool.map(lambda source: reference_png(source, folder), sources))

        print("every fixed quality from %d to %d on %d photos, by the three judges..."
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

        everyone = range(len(sources))
        for caption, files in looked.items():
            print("\n\"%s\":" % caption)
            print("  %-34s %8s %8s %8s %8s %8s %8s" % ("photo", "quality", "encoder", "bytes",
                                                     "ssimul.", "butter.", "ssim. 2"))
            for name, row in zip(names, files):
                print("  %-34s %8d %8s %8d %8.4f %8.3f %8.2f" % (
                    name[:34], row["quality"], row.get("encoder", "mozjpeg"), row["bytes"],
                    row["ssimulacra"], row["butteraugli"], row["ssimulacra2"]))
            print("  mean trial encodes: %.1f (target <= 6)" % statistics.mean(
                row["encodes"] for row in files))
            look_bytes = sum(row["bytes"] for row in files)
            for tool in TOOLS:
                for kind, summary, goal in (("worst", worst, 0.85),
                                            ("median", lambda _, v: statistics.median(v), 1.0)):
                    target = summary(tool, [row[tool] for row in files])
                    quality = next((q for q in QUALITIES if badness(tool, summary(
                        tool, [fixed[(i, q)][tool] for i in everyone])) <= badness(tool, target)),
                        QUALITIES[-1])
                    fixed_bytes = sum(fixed[(i, quality)]["bytes"] for i in everyone)
                    # The most any search by this judge could save against that fixed
                    # quality: every photo at exactly the figure.
                    even_bytes = sum(bytes_at(fixed, i, tool, target) for i in everyone)
                    print("  %-11s total bytes / fixed quality %2d of no worse a %-6s photo: "
                          "%.3f (target <= %.2f; every photo at exactly that figure: %.3f)"
                          % (tool, quality, kind, look_bytes / fixed_bytes, goal,
                             even_bytes / fixed_bytes))
                    if (caption, tool, kind) == (LEVELS[VERY_CLOSE], "butteraugli", "median"):
                        timed_quality = quality
                    if kind == "median":
                        by_fixed = [fixed[(i, quality)][tool] for i in everyone]
                        print("  %-11s spread, look: %s; fixed quality %d: %s"
                              % (tool, spread(tool, [row[tool] for row in files]), quality,
                                 spread(tool, by_fixed)))
        disorder = [name for index, name in enumerate(names)
                    if not (looked[LEVELS[0]][index]["bytes"] >= looked[LEVELS[1]][index]["bytes"]
                            >= looked[LEVELS[2]][index]["bytes"])]
        print("\nphotos whose levels do not order the bytes: %s" % (", ".join(disorder) or "none"))

        large_png = os.path.join(folder, "flower-12mp.png")
        print("\nmaking the 12-megapixel photo (the flower, twice as wide and high)...",
              flush=True)
        run([CONVERT, sources[0], "-filter", "Lanczos", "-resize", "200%", large_png])
        table = list(pool.map(lambda source: distances(source, [60, 70, 80, 90]),
                              sources + [large_png]))
        sampled = [(name, row) for name, row in zip(names + ["flower-12mp.png"], table)
                   if abs(row[80]["sample"] - row[80]["whole"]) > 0]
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
        print("and its SSIMULACRA 2 score (sample - whole, in points):")
        for name, row in sampled:
            print("  %-34s %s" % (name, ", ".join(
                "q%d %+.2f (%.2f)" % (q, row[q]["score_sample"] - row[q]["score_whole"],
                                      row[q]["score_whole"]) for q in (60, 70, 80, 90))))
        gaps = [row[q]["score_sample"] - row[q]["score_whole"] for _, row in sampled
                for q in (60, 70, 80, 90)]
        print("  mean %+.2f, worst %+.2f" % (statistics.mean(gaps), max(gaps, key=abs)))

        # The times, one conversion at a time, with nothing else running: the photos of
        # up to a megapixel, and the 12-megapixel one.
        fixed_jpeg, look_jpeg = (os.path.join(folder, name) for name in ("f.jpg", "l.jpg"))

        def timed_pair(source):
            return side_by_side(lambda: timed_convert(source, fixed_jpeg, timed_quality),
                                lambda: timed_convert(source, look_jpeg, look=VERY_CLOSE))

        small = [source for source, (_, pnm) in zip(sources, references) if megapixels(pnm) <= 1.1]
        pairs = [timed_pair(source) for source in small]
        fixed_time = sum(median_seconds(fixed_runs) for fixed_runs, _ in pairs) / len(small)
        look_time = sum(median_seconds(look_runs) for _, look_runs in pairs) / len(small)
        print("\ntime per image, one conversion at a time (median of 3 rounds, side by side), "
              "fixed quality %d against \"Very close\":" % timed_quality)
        print("  %d photos of up to a megapixel: %.3f s against %.3f s: %.2f (target <= 4)"
              % (len(small), fixed_time, look_time, look_time / fixed_time))
        fixed_runs, look_runs = timed_pair(large_png)
        fixed_time, look_time = median_seconds(fixed_runs), median_seconds(look_runs)
        # The program's own memory; the converter's is the same for both.
        fixed_memory = max(peak for _, peak in fixed_runs)
        look_memory = max(peak for _, peak in look_runs)
        print("  the 12-megapixel photo: %.2f s against %.2f s: %.2f (target <= 2); "
              "the program's peak %.0f MB against %.0f MB: %+.0f MB (target <= 300)"
              % (fixed_time, look_time, look_time / fixed_time, fixed_memory, look_memory,
                 look_memory - fixed_memory))
    print("\nrun time %.0f s" % (time.monotonic() - began))


main()
