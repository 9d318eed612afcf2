"""brevand-cli on 40 generated 2000 x 1500 PNGs against xargs running the same pipeline
by hand (the converter with the same arguments piped into mozjpeg's cjpeg at the same
settings), side by side; and against itself with --jobs 1. Not a test: it prints
figures."""

import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

CLI, LIBRARY, CJPEG = (os.path.abspath(arg) for arg in sys.argv[1:4])
CONVERT = "/usr/bin/convert"
# What brevand-cli hands the converter with no option given, and how it encodes.
ARGUMENTS = ["-auto-orient", "-profile", "/usr/share/color/icc/colord/sRGB.icc",
             "-background", "white", "-alpha", "remove", "-alpha", "off",
             "-strip", "-depth", "8", "pnm:-"]
CORES = os.cpu_count()
ROUNDS = 3


def timed(command, env=None):
    start = time.monotonic()
    subprocess.run(command, check=True, env=env, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    return time.monotonic() - start


def main():
    folder = tempfile.mkdtemp(prefix="brevand-cli-bench-")
    try:
        photos = os.path.join(folder, "photos")
        os.makedirs(photos)
        print("making 40 PNGs of 2000 x 1500...", flush=True)
        for index in range(4):
            subprocess.run([CONVERT, "-size", "2000x1500", "-seed", str(index), "plasma:",
                            "-blur", "0x1", os.path.join(photos, "photo%02d.png" % index)],
                           check=True)
        for index in range(4, 40):
            shutil.copy(os.path.join(photos, "photo%02d.png" % (index % 4)),
                        os.path.join(photos, "photo%02d.png" % index))
        names = sorted(os.listdir(photos))
        env = dict(os.environ, MAGICK_CONFIGURE_PATH=LIBRARY)

        def xargs():
            out = tempfile.mkdtemp(dir=folder)
            script = ('"$0" "$1[0]" "$@" | %s -quality 65 -fastcrush -quant-baseline '
                      '> "%s/$(basename "$1" .png).jpg"' % (CJPEG, out))
            listing = "\n".join(os.path.join(photos, name) for name in names)
            start = time.monotonic()
            subprocess.run(["xargs", "-P", str(CORES), "-I{}", "sh", "-c",
                            script.replace('"$@"', " ".join(ARGUMENTS)), CONVERT, "{}"],
                           input=listing, text=True, check=True, env=env)
            return time.monotonic() - start

        def cli(*options):
            out = tempfile.mkdtemp(dir=folder)
            return timed([CLI, *options, photos, "--output", out])

        runs = {"xargs": [], "cli": [], "cli1": []}
        for round_ in range(ROUNDS):
            # Each goes first in turn.
            order = [("xargs", xargs), ("cli", cli), ("cli1", lambda: cli("--jobs", "1"))]
            order = order[round_ % 3:] + order[:round_ % 3]
            for name, run in order:
                runs[name].append(run())
            print("round %d: brevand-cli %.2f s, xargs -P %d %.2f s, brevand-cli --jobs 1 %.2f s"
                  % (round_ + 1, runs["cli"][-1], CORES, runs["xargs"][-1], runs["cli1"][-1]),
                  flush=True)
        ratio = statistics.median(c / x for c, x in zip(runs["cli"], runs["xargs"]))
        speedup = statistics.median(one / c for one, c in zip(runs["cli1"], runs["cli"]))
        print("brevand-cli (default jobs) / xargs -P %d (median of %d, side by side): %.3f "
              "(target <= 1.05)" % (CORES, ROUNDS, ratio))
        print("speed-up of the default jobs over --jobs 1: %.2f on %d cores" % (speedup, CORES))
    finally:
        shutil.rmtree(folder, True)


main()
