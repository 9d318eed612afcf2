#!/bin/sh
# Builds Brevand and makes docs/compare.png, the compare view on Debian's flower photo,
# so that the README's picture can be made again when the view changes.
set -eu
cd "$(dirname "$0")/.."
sh scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j2 --target brevand
python3 scripts/screenshot-compare.py build/bin/brevand \
    /usr/share/libjxl-testdata/jxl/flower/flower_cropped.jpg docs/compare.png
