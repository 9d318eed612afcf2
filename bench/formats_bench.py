"""The output formats beside JPEG: PNG's bytes and time against optipng, WebP's and AVIF's
look against the JPEG of the same quality, and AVIF's time on a 12-megapixel photo.

    formats_bench.py ENCODE_PIXELS [--calibrate | --looks | --speed | --smallest | --field]
                     [--photos FOLDER]

ENCODE_PIXELS is the build's bench tool (its "format" mode runs the program's encoders on
the converter's pixels). The looks are measured with the field's tools, Debian's
ssimulacra_main (lower is better) and butteraugli_main (its 3-norm); --calibrate measures
the libraries' own quality settings (with cwebp and avifenc, the same libraries) that
match the JPEG's look at each of the program's qualities, and AVIF's chroma sampling;
--looks leaves PNG's figures out, --speed all but the 12-megapixel ones. --smallest
prints only "Smallest that looks right" against the JPEG the look chooses alone, on
Debian's photos (and with --photos, scikit-image's, as scripts/skimage-photos.sh unpacks
them) at "Very close" and "Close", and on the drawings and icons at "Indistinguishable".
--field sets WebP and AVIF against cwebp and avifenc at their defaults, on the same photos:
each tool's file is judged, the program's quality found whose file is as far from the
pixels by each judge, and the bytes and encode times compared there.
"""

import glob
import hashlib
import os
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

CONVERT = "/usr/bin/convert"
TESTDATA = "/usr/share/libjxl-testdata"
PHOTOS = [
    "jxl/flower/flower_cropped.jpg",
    "jxl/hdr_room.png",
    "external/wesaturate/500px/cvo9xd_keong_macan_srgb8.png",
    "external/wesaturate/500px/tmshre_riaphotographs_srgb8.png",
    "external/wesaturate/500px/u76c0g_bliznaca_srgb8.png",
    "external/wesaturate/500px/cvo9xd_keong_macan_grayscale.png",
]
QUALITIES = [30, 50, 65, 80, 90, 95]


# The photos "Smallest that looks right" is measured on: Debian's, and scikit-image's
# camera photos where --photos gives their folder.
SMALLEST_PHOTOS = ["jxl/flower/flower.png", "jxl/flower/flower_cropped.jpg", "jxl/hdr_room.png",
                   "external/wesaturate/500px/cvo9xd_keong_macan_srgb8.png",
                   "external/wesaturate/500px/tmshre_riaphotographs_srgb8.png",
                   "external/wesaturate/500px/u76c0g_bliznaca_srgb8.png",
                   "external/wesaturate/500px/cvo9xd_keong_macan_grayscale.png"]
MORE_PHOTOS = ["astronaut.png", "chelsea.png", "coffee.png", "rocket.jpg",
               "motorcycle_left.png", "camera.png"]
# The look levels as kLookLevels lists them: their index, and Butteraugli's threshold.
LEVELS = {"Indistinguishable": (0, 0.65), "Very close": (1, 1.05), "Close": (2, 1.35)}


def run(*command):
    return subprocess.run(command, check=True, text=True, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE).stdout


def timed(*command):
    start = time.monotonic()
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.monotonic() - start


class Bench:
    def __init__(self, encode_pixels, folder):
        self.tool = encode_pixels
        self.folder = folder

    def encode(self, source, output, fmt, quality, deflate="libdeflate"):
        import json
        line = run(self.tool, "format", source, output, fmt, str(quality), deflate)
        return json.loads(line)

    def path(self, name):
        return os.path.join(self.folder, name)

    # The converter's pixels of a source as a PNG, which every tool reads alike.
    def pixels(self, source, name):
        png = self.path(name + ".png")
        self.encode(source, png, "png", 100, "zlib")
        return png

    def as_png(self, encoded, name):
        png = self.path(name + "-decoded.png")
        if encoded.endswith(".webp"):
            run("dwebp", "-quiet", encoded, "-o", png)
        elif encoded.endswith(".avif"):
            run("avifdec", encoded, png)
        else:
            run(CONVERT, encoded, "-strip", png)
        return png

    def look(self, reference, encoded, name):
        decoded = self.as_png(encoded, name)
        ssimulacra = float(run("ssimulacra_main", reference, decoded).split()[0])
        butteraugli = float(run("butteraugli_main", reference, decoded, "--pnorm", "3")
                            .splitlines()[1].split()[-1])
        return ssimulacra, butteraugli


def drawings(bench):
    """Screenshots and drawings as people save them: flat colours, text, hard edges."""
    made = []
    cases = {
        "chart": ["-size", "1200x800", "xc:white", "-stroke", "black", "-strokewidth", "2",
                  "-fill", "steelblue", "-draw", "rectangle 100,500 200,750",
                  "-fill", "orange", "-draw", "rectangle 250,300 350,750",
                  "-fill", "seagreen", "-draw", "rectangle 400,150 500,750",
                  "-draw", "line 80,750 1150,750", "-pointsize", "28",
                  "-draw", "text 600,200 'Sales by quarter, 2026'"],
        "window": ["-size", "1280x800", "gradient:#ececec-#d8d8d8", "-fill", "#3465a4",
                   "-draw", "rectangle 0,0 1280,36", "-fill", "white",
                   "-draw", "rectangle 40,80 1240,760", "-fill", "#2e3436", "-pointsize", "16",
                   "-draw", "text 60,120 'File  Edit  View  Help'",
                   "-draw", "text 60,160 'The quick brown fox jumps over the lazy dog.'",
                   "-fill", "#cc0000", "-draw", "circle 1200,18 1210,28"],
        "diagram": ["-size", "900x600", "xc:none", "-fill", "#729fcf", "-stroke", "#204a87",
                    "-strokewidth", "3", "-draw", "roundrectangle 50,50 350,200 20,20",
                    "-draw", "roundrectangle 500,350 850,550 20,20", "-fill", "none",
                    "-draw", "line 350,125 500,450"],
        "palette": ["-size", "800x600", "-seed", "1", "plasma:", "-colors", "64", "+dither"],
    }
    for name, drawing in cases.items():
        path = bench.path("drawing-" + name + ".png")
        subprocess.run([CONVERT, *drawing, path], check=True)
        made.append(path)
    return made


def icons(count=40):
    """The largest PNGs of the installed icon themes, each picture once."""
    files = sorted(glob.glob("/usr/share/icons/*/**/*.png", recursive=True),
                   key=lambda path: (-os.path.getsize(path), path))
    chosen, seen = [], set()
    for path in files:
        digest = hashlib.sha256(open(path, "rb").read()).hexdigest()
        if digest not in seen:
            seen.add(digest)
            chosen.append(path)
        if len(chosen) == count:
            break
    return chosen


def png_figures(bench):
    sources = icons() + drawings(bench)
    totals = {key: [0, 0.0] for key in ("zlib", "libdeflate", "o2", "o7")}
    for index, source in enumerate(sources):
        pixels = bench.pixels(source, "png%d" % index)
        for deflate in ("zlib", "libdeflate"):
            figures = bench.encode(pixels, bench.path("mine.png"), "png", 100, deflate)
            totals[deflate][0] += figures["bytes"]
            totals[deflate][1] += figures["seconds"]
        for level in ("o2", "o7"):
            out = bench.path(level + ".png")
            if os.path.exists(out):
                os.remove(out)
            seconds = timed("optipng", "-quiet", "-strip", "all", "-" + level, "-out", out,
                            pixels)
            totals[level][0] += os.path.getsize(out)
            totals[level][1] += seconds
    print("PNG, %d icons of the installed themes and %d drawings (lossless, the same pixels):"
          % (len(sources) - 4, 4))
    for key, label in (("zlib", "libpng, zlib 9, filters x strategies"),
                       ("libdeflate", "libpng's rows, libdeflate 12 (the program's)"),
                       ("o2", "optipng -o2"),
                       ("o7", "optipng -o7")):
        print("  %-46s %10d bytes %8.2f s" % (label, totals[key][0], totals[key][1]))
    mine = totals["libdeflate"]
    print("  the program's bytes / optipng -o7's: %.3f (target <= 1)"
          % (mine[0] / totals["o7"][0]))
    print("  the program's time / optipng -o2's: %.3f (target <= 1)"
          % (mine[1] / totals["o2"][1]))


def photo_pixels(bench):
    return [bench.pixels(os.path.join(TESTDATA, name), "photo%d" % index)
            for index, name in enumerate(PHOTOS)]


def look_figures(bench):
    photos = photo_pixels(bench)
    print("\nThe look at each quality, medians of %d photos (ssimulacra_main, lower is better; "
          "butteraugli_main 3-norm) and the bytes over the JPEG's:" % len(photos))
    print("  %7s %-6s %10s %11s %9s" % ("quality", "format", "ssimulacra", "butteraugli",
                                         "bytes/jpeg"))
    for quality in QUALITIES:
        jpeg_bytes = None
        for fmt, extension in (("jpeg", ".jpg"), ("webp", ".webp"), ("avif", ".avif")):
            looks, sizes = [], []
            for index, photo in enumerate(photos):
                out = bench.path("look%d%s" % (index, extension))
                sizes.append(bench.encode(photo, out, fmt, quality)["bytes"])
                looks.append(bench.look(photo, out, "look%d" % index))
            total = sum(sizes)
            jpeg_bytes = jpeg_bytes or total
            print("  %7d %-6s %10.5f %11.3f %9.2f" % (
                quality, fmt, statistics.median(l[0] for l in looks),
                statistics.median(l[1] for l in looks), total / jpeg_bytes))


def speed_figures(bench):
    large = bench.path("flower-12mp.png")
    subprocess.run([CONVERT, os.path.join(TESTDATA, "jxl/flower/flower.png"), "-resize",
                    "4242x2828!", large], check=True)
    print("\nEncoding a 12-megapixel photo (the encode's wall time alone, median of 3; AVIF's "
          "tiles run on several cores, and its CPU time is the whole run's):")
    for quality in (65, 90):
        seconds, cpu = {}, {}
        for fmt, extension in (("jpeg", ".jpg"), ("webp", ".webp"), ("avif", ".avif")):
            out = bench.path("large" + extension)
            before = resource.getrusage(resource.RUSAGE_CHILDREN)
            seconds[fmt] = statistics.median(
                bench.encode(large, out, fmt, quality)["seconds"] for _ in range(3))
            after = resource.getrusage(resource.RUSAGE_CHILDREN)
            cpu[fmt] = (after.ru_utime + after.ru_stime - before.ru_utime - before.ru_stime) / 3
        print("  quality %d: JPEG %.2f s, WebP %.2f s (%.2f times; target <= 1.5), AVIF %.2f s "
              "(%.2f times; target <= 3); CPU time per run, the converter's reading included: "
              "AVIF %.1f s, JPEG %.1f s" % (quality, seconds["jpeg"], seconds["webp"],
                                        seconds["webp"] / seconds["jpeg"], seconds["avif"],
                                        seconds["avif"] / seconds["jpeg"], cpu["avif"],
                                        cpu["jpeg"]))


def convert(bench, source, level, fmt=None):
    """One conversion as the window makes it, by look: its JSON line."""
    import json
    out = bench.path("smallest.jpg")
    for extension in (".jpg", ".png", ".webp", ".avif"):
        if os.path.exists(bench.path("smallest" + extension)):
            os.remove(bench.path("smallest" + extension))
    command = [bench.tool, "convert", source, out, "-", "-", str(level)]
    if fmt:
        command.append(fmt)
    return json.loads(run(*command))


def smallest_figures(bench, more):
    photos = [os.path.join(TESTDATA, name) for name in SMALLEST_PHOTOS]
    if more:
        photos += [os.path.join(os.path.abspath(more), name) for name in MORE_PHOTOS]
    print('"Smallest that looks right" (all formats) against the JPEG the look chooses, '
          "on %d photos; every file checked by butteraugli_main (3-norm) against the "
          "converter's pixels:" % len(photos))
    references = [bench.pixels(photo, "ref%d" % index) for index, photo in enumerate(photos)]
    for caption, target in (("Very close", 0.80), ("Close", 0.70)):
        level, threshold = LEVELS[caption]
        totals = {"jpeg": 0, "auto": 0}
        seconds = {"jpeg": 0.0, "auto": 0.0}
        encodes, formats, misses = [], {}, []
        for index, photo in enumerate(photos):
            alone = convert(bench, photo, level)
            totals["jpeg"] += alone["bytes"]
            seconds["jpeg"] += alone["seconds"]
            chosen = convert(bench, photo, level, "auto")
            totals["auto"] += chosen["bytes"]
            seconds["auto"] += chosen["seconds"]
            encodes.append(chosen["encodes"])
            formats[chosen["format"]] = formats.get(chosen["format"], 0) + 1
            _, distance = bench.look(references[index], chosen["output"], "auto%d" % index)
            if distance > threshold * 1.02:
                misses.append("%s %.2f" % (os.path.basename(photo), distance))
        print("  %-11s bytes %9d against %9d: %.3f (target <= %.2f); formats %s; trial "
              "encodes %.1f a photo (target <= 10); %.2f s a photo against %.2f s; above the "
              "level by butteraugli_main: %s" % (
                  caption, totals["auto"], totals["jpeg"], totals["auto"] / totals["jpeg"],
                  target, ", ".join("%s %d" % item for item in sorted(formats.items())),
                  statistics.mean(encodes), seconds["auto"] / len(photos),
                  seconds["jpeg"] / len(photos), ", ".join(misses) or "none"))
    sources = icons() + drawings(bench)
    level, _ = LEVELS["Indistinguishable"]
    formats, jpegs_beaten, total = {}, [], 0
    for index, source in enumerate(sources):
        pixels = bench.pixels(source, "drawing%d" % index)
        chosen = convert(bench, pixels, level, "auto")
        total += chosen["bytes"]
        formats[chosen["format"]] = formats.get(chosen["format"], 0) + 1
        if chosen["format"] == "jpeg":
            lossless = min(bench.encode(pixels, bench.path("l.png"), "png", 100)["bytes"],
                           bench.encode(pixels, bench.path("l.webp"), "webp", 100)["bytes"])
            if lossless < chosen["bytes"]:
                jpegs_beaten.append(os.path.basename(source))
    print('  %d icons and drawings at "Indistinguishable": %d bytes; formats %s; JPEGs where '
          "a lossless PNG or WebP is smaller: %s (target none)" % (
              len(sources), total, ", ".join("%s %d" % item for item in sorted(formats.items())),
              ", ".join(jpegs_beaten) or "none"))


def field_tool(fmt, source, output):
    """The field tool's file at its defaults, and its time: cwebp's encode alone, avifenc's
    whole run (the PNG's reading too)."""
    if fmt == "webp":
        verbose = subprocess.run(["cwebp", "-v", source, "-o", output], check=True, text=True,
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE).stderr
        line = next(l for l in verbose.splitlines() if l.startswith("Time to encode picture"))
        return float(line.split(":")[1].strip().rstrip("s"))
    return timed("avifenc", source, output)


def field_figures(bench, more):
    names = [os.path.join(TESTDATA, name) for name in PHOTOS]
    if more:
        names += [os.path.join(os.path.abspath(more), name) for name in MORE_PHOTOS]
    photos = [bench.pixels(name, "field%d" % index) for index, name in enumerate(names)]
    print("\nAgainst the field's tools at their defaults (cwebp; avifenc, one thread), on %d "
          "photos: the program's file as far from the pixels by each judge (its quality "
          "searched, the bytes and time between the two nearest qualities), over the tool's "
          "(the encode's time, median of 3; avifenc's includes reading the PNG):"
          % len(photos))
    for fmt in ("webp", "avif"):
        looks = {}

        def mine(index, quality):
            # The program's file at one quality: its bytes and look.
            if (index, quality) not in looks:
                out = bench.path("field%d-%d.%s" % (index, quality, fmt))
                figures = bench.encode(photos[index], out, fmt, quality)
                looks[(index, quality)] = (figures["bytes"],
                                           bench.look(photos[index], out, "field%d" % index))
                os.remove(out)
            return looks[(index, quality)]

        rows = []
        for index, photo in enumerate(photos):
            out = bench.path("tool%d.%s" % (index, fmt))
            seconds = statistics.median(field_tool(fmt, photo, out) for _ in range(3))
            tool = (os.path.getsize(out), bench.look(photo, out, "tool%d" % index), seconds)
            matches = []
            for judge in (0, 1):
                target = tool[1][judge]
                # The look grows finer with the quality: halve the range to the two
                # qualities either side of the tool's distance.
                low, high = 1, 99
                while high - low > 1:
                    middle = (low + high) // 2
                    if mine(index, middle)[1][judge] > target:
                        low = middle
                    else:
                        high = middle
                far, near = mine(index, low), mine(index, high)
                span = far[1][judge] - near[1][judge]
                share = min(max((far[1][judge] - target) / span, 0.0), 1.0) if span > 0 else 1.0
                times = [statistics.median(
                    bench.encode(photo, bench.path("t." + fmt), fmt, q)["seconds"]
                    for _ in range(3)) for q in (low, high)]
                matches.append((far[0] + share * (near[0] - far[0]),
                                times[0] + share * (times[1] - times[0]), low + share))
            rows.append((tool, matches))
        name = {"webp": "WebP against cwebp", "avif": "AVIF against avifenc"}[fmt]
        print("  %s (the tool's files %d bytes, %.2f s):" % (
            name, sum(r[0][0] for r in rows), sum(r[0][2] for r in rows)))
        for judge, label in ((0, "ssimulacra"), (1, "butteraugli")):
            ratios = [m[judge][0] / t[0] for t, m in rows]
            print("    as far by %-11s total bytes %.3f, median per photo %.3f (target <= 1); "
                  "time %.2f (target <= 1.5); the program's quality %s" % (
                      label, sum(m[judge][0] for _, m in rows) / sum(t[0] for t, _ in rows),
                      statistics.median(ratios),
                      sum(m[judge][1] for _, m in rows) / sum(t[2] for t, _ in rows),
                      " ".join("%.1f" % m[judge][2] for _, m in rows)))


def calibrate(bench):
    """The libraries' own settings whose median look matches the JPEG's at each quality."""
    photos = photo_pixels(bench)

    def median_look(encode, extension):
        looks, sizes = [], []
        for index, photo in enumerate(photos):
            out = bench.path("cal%d%s" % (index, extension))
            encode(photo, out)
            sizes.append(os.path.getsize(out))
            looks.append(bench.look(photo, out, "cal%d" % index))
        return (statistics.median(l[0] for l in looks), statistics.median(l[1] for l in looks),
                sum(sizes))

    jpeg = {q: median_look(lambda p, o, q=q: bench.encode(p, o, "jpeg", q), ".jpg")
            for q in QUALITIES}
    webp = {w: median_look(lambda p, o, w=w: run("cwebp", "-quiet", "-m", "4", "-q", str(w), p,
                                                 "-o", o), ".webp")
            for w in range(5, 101, 5)}
    avif = {}
    for sampling in ("420", "444"):
        for a in range(0, 64, 3):
            avif[(sampling, a)] = median_look(
                lambda p, o, a=a, s=sampling: run("avifenc", "-s", "6", "-y", s, "-r", "full",
                                                  "--min", str(a), "--max", str(a), p, o),
                ".avif")

    def matching(table, target, judge):
        # The setting whose median look is nearest the JPEG's, by one judge.
        return min(table, key=lambda key: abs(table[key][judge] - target))

    print("\nCalibration: the setting whose median look matches the JPEG's")
    print("  %7s %-11s %8s %10s %12s %12s" % ("quality", "judge", "webp -q", "avif 420 q",
                                              "avif 444 q", "444/420 bytes"))
    for quality in QUALITIES:
        for judge, label in ((0, "ssimulacra"), (1, "butteraugli")):
            target = jpeg[quality][judge]
            w = matching(webp, target, judge)
            a420 = matching({k: v for k, v in avif.items() if k[0] == "420"}, target, judge)
            a444 = matching({k: v for k, v in avif.items() if k[0] == "444"}, target, judge)
            print("  %7d %-11s %8d %10d %12d %12.2f" % (quality, label, w, a420[1], a444[1],
                                                         avif[a444][2] / avif[a420][2]))


def main():
    tool = sys.argv[1]
    folder = tempfile.mkdtemp(prefix="brevand-formats-")
    try:
        bench = Bench(tool, folder)
        if "--calibrate" in sys.argv:
            calibrate(bench)
            return
        if "--speed" in sys.argv:
            speed_figures(bench)
            return
        more = (sys.argv[sys.argv.index("--photos") + 1] if "--photos" in sys.argv
                else None)
        if "--smallest" in sys.argv:
            smallest_figures(bench, more)
            return
        if "--field" in sys.argv:
            field_figures(bench, more)
            return
        if "--looks" in sys.argv:
            look_figures(bench)
            speed_figures(bench)
            return
        png_figures(bench)
        look_figures(bench)
        speed_figures(bench)
    finally:
        shutil.rmtree(folder, True)


if __name__ == "__main__":
    main()
