#!/bin/sh
# Builds Brevand and makes docs/compare.png, the compare view with its differences on a red
# photo (Debian's flower photo in reds), so that the README's picture can be made again when
# the view changes.
set -eu
cd "$(dirname "$0")/.."
sh scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j2 --target brevand
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
convert /usr/share/libjxl-testdata/jxl/flower/flower_cropped.jpg -colorspace Gray -colorspace sRGB -type TrueColor \
    +level-colors 'rgb(70,0,0)','rgb(255,70,45)' -quality 95 "$work/red.jpg"
python3 scripts/screenshot-compare.py build/bin/brevand "$work/red.jpg" docs/compare.png
