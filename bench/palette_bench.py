"""A palette PNG of a picture of many colours: bytes and look against the lossless PNG,
without and with dithering, on icons, drawings, charts, screenshots and photos.

    palette_bench.py PALETTE_PIXELS [COLOURS...]

PALETTE_PIXELS is the build's bench tool (bench/palette_pixels.cpp). For each picture and
number of colours (256 unless given) it prints the lossless PNG's bytes, each palette
PNG's bytes as a share of those, and its look: by the program's own judges (Butteraugli's
distance, SSIMULACRA 2's score, the picture laid on white) and by Debian's tools
(butteraugli_main's 3-norm, ssimulacra_main; lower is better for all but SSIMULACRA 2).
Pictures that already have at most that many colours are left out: they are written with
a palette as they are.
"""

import glob
import json
import os
import subprocess
import sys
import tempfile

CONVERT = "/usr/bin/convert"
TESTDATA = "/usr/share/libjxl-testdata/external/wesaturate/500px/"
PHOTOS = [TESTDATA + name for name in ("u76c0g_bliznaca_srgb8.png", "cvo9xd_keong_macan_srgb8.png",
                                       "tmshre_riaphotographs_srgb8.png",
                                       "tmshre_riaphotographs_alpha.png")]
# Screenshots, charts and diagrams that Debian's packages ship with their documents.
DOCUMENTS = [
    "/usr/share/doc/valgrind/html/images/kcachegrind_xtree.png",
    "/usr/share/doc/nodejs/contributing/doc_img/youtube-stream-analytics.png",
    "/usr/share/doc/nodejs/contributing/doc_img/compare-boxplot.png",
    "/usr/share/doc/nodejs/contributing/doc_img/scatter-plot.png",
    "/usr/share/doc/sysstat/images/iostat.png",
    "/usr/share/doc/python3-pip/html/topics/deps.png",
    "/usr/share/doc/libimage-exiftool-perl/html/overview.png",
]
# Drawn here: a chart with soft edges and a shaded area, a window's screenshot with text,
# and a smooth gradient.
DRAWN = {
    "chart": ["-size", "900x600", "xc:white", "-stroke", "#888888", "-draw", "line 80,540 860,540",
              "-draw", "line 80,40 80,540", "-stroke", "none", "-fill", "#4e79a7",
              "-draw", "rectangle 120,300 220,539", "-fill", "#f28e2b",
              "-draw", "rectangle 260,200 360,539", "-fill", "#59a14f",
              "-draw", "rectangle 400,120 500,539", "-fill", "#e1575980",
              "-draw", "polygon 540,539 600,300 700,350 800,150 850,539",
              "-stroke", "#222222", "-strokewidth", "3", "-fill", "none",
              "-draw", "polyline 100,500 250,420 400,450 550,250 700,300 850,100",
              "-stroke", "none", "-fill", "#222222", "-pointsize", "24",
              "-draw", "text 300,30 'Files by size, 2026'"],
    "screenshot": ["-size", "1280x800", "gradient:#f6f6f6-#e4e4e4", "-fill", "#3465a4",
                   "-draw", "rectangle 0,0 1280,40", "-fill", "white",
                   "-draw", "roundrectangle 40,80 1240,760 8,8", "-fill", "#2e3436",
                   "-pointsize", "16", "-draw", "text 60,120 'File  Edit  View  Help'",
                   "-draw", "text 60,160 'Smallest that looks right: 12 files, 4.2 MB saved'",
                   "-fill", "#ededed", "-stroke", "#b0b0b0",
                   "-draw", "roundrectangle 60,200 300,240 5,5", "-stroke", "none",
                   "-fill", "#2e3436", "-draw", "text 80,226 'Choose files...'",
                   "-fill", "#cc0000", "-draw", "circle 1250,20 1258,28"],
    "gradient": ["-size", "600x400", "gradient:", "-sparse-color", "Bilinear",
                 "0,0 #204a87 599,0 #fcaf3e 0,399 #ffffff 599,399 #4e9a06"],
}


def icons(count=6):
    """The installed icon themes' largest PNGs, of the most colours first."""
    files = sorted(glob.glob("/usr/share/icons/**/256x256/**/*.png", recursive=True) +
                   glob.glob("/usr/share/icons/**/512x512/**/*.png", recursive=True))
    return files[:count]


def look(reference, candidate):
    butteraugli = subprocess.run(["butteraugli_main", reference, candidate, "--pnorm", "3"],
                                 check=True, text=True, capture_output=True).stdout
    ssimulacra = subprocess.run(["ssimulacra_main", reference, candidate], check=True, text=True,
                                capture_output=True).stdout
    return float(butteraugli.split("3-norm:")[1].split()[0]), float(ssimulacra.split()[0])


def main():
    tool = sys.argv[1]
    counts = [int(count) for count in sys.argv[2:]] or [256]
    with tempfile.TemporaryDirectory() as folder:
        pictures = []
        for name, drawing in DRAWN.items():
            path = os.path.join(folder, name + ".png")
            subprocess.run([CONVERT, *drawing, path], check=True)
            pictures.append(("drawn", path))
        pictures += [("icon", path) for path in icons()]
        pictures += [("document", path) for path in DOCUMENTS if os.path.exists(path)]
        pictures += [("photo", path) for path in PHOTOS]
        # The colours: how many the picture has at most. Each reduction: its PNG's bytes as
        # a share of the lossless one's, Butteraugli and SSIMULACRA 2 by the program, then
        # butteraugli_main's 3-norm and ssimulacra_main, and the reduction's milliseconds.
        print("%-9s %-30s %6s %9s   %-40s %-40s" % ("kind", "picture", "cols", "lossless",
                                                  "plain: bytes bu s2 | bu-main ssim ms",
                                                  "dithered: bytes bu s2 | bu-main ssim ms"))
        for colours in counts:
            print("-- %d colours" % colours)
            for kind, path in pictures:
                line = subprocess.run([tool, path, folder, str(colours)], check=True, text=True,
                                      capture_output=True).stdout
                figures = json.loads(line)
                if figures["colours_up_to"] <= colours:
                    continue
                up_to = figures["colours_up_to"]
                row = "%-9s %-30s %6s %9d " % (kind, os.path.basename(path)[:30],
                                               "<=%dk" % (up_to // 1024) if up_to > 256 else "<=256",
                                               figures["lossless"])
                for name in ("plain", "dithered"):
                    result = figures[name]
                    main_butteraugli, ssimulacra = look(os.path.join(folder, "lossless.png"),
                                                        os.path.join(folder, name + ".png"))
                    row += " %5.1f%% %5.2f %5.1f | %5.2f %.4f %4.0f " % (
                        100.0 * result["bytes"] / figures["lossless"], result["distance"],
                        result["score"], main_butteraugli, ssimulacra, result["seconds"] * 1000)
                print(row, flush=True)


if __name__ == "__main__":
    main()
