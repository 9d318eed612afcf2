"""Quality chosen by look against one fixed quality of the same encoder, on real photos,
side by side in one run. Not a test: it prints figures.

Usage: look_bench.py ENCODE_PIXELS LIBRARY [--calibrate]

--calibrate prints the median distance that qualities 90, 80 and 70 reach on the photos:
the thresholds of the levels."""

import json
import os
import re
import statistics
import subprocess
import sys
import tempfile

ENCODE, LIBRARY = (os.path.abspath(arg) for arg in sys.argv[1:3])
CALIBRATE = "--calibrate" in sys.argv[3:]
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
VERY_CLOSE = 1  # index of "Very close" in the levels
QUALITIES = list(range(40, 99, 2))


def run(command):
    return subprocess.run(command, check=True, env=ENV, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE).stdout


def pixels(source, folder):
    """The converter's pixels of a photo, as the program asks for them."""
    name = os.path.join(folder, os.path.basename(source) + ".pnm")
    run([CONVERT, source + "[0]", *LOOK, "pnm:" + name])
    return name


def distances(pnm, qualities):
    lines = run([ENCODE, "distances", pnm, *map(str, qualities)]).decode().splitlines()
    return {row["quality"]: row for row in map(json.loads, lines)}


def calibrate(folder):
    print("median distance over %d photos, whole picture (sample in brackets):" % len(PHOTOS))
    rows = [distances(pixels(os.path.join(TESTDATA, p), folder), [90, 80, 70]) for p in PHOTOS]
    for quality in (90, 80, 70):
        whole = statistics.median(r[quality]["whole"] for r in rows)
        sample = statistics.median(r[quality]["sample"] for r in rows)
        print("  quality %d: %.3f (%.3f)" % (quality, whole, sample))


def main():
    with tempfile.TemporaryDirectory() as folder:
        if CALIBRATE:
            calibrate(folder)
            return
        print("not yet")


main()
