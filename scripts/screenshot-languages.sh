#!/bin/sh
# Builds Brevand and makes docs/main-de.png and docs/filters-de.png, the main window after
# a run on a photo, and the Filters dialog in German, so that the README's pictures can be
# made again when the windows or their German change.
set -eu
cd "$(dirname "$0")/.."
sh scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j2 --target brevand
# A photo of some megabytes, so that the line shows a decimal comma.
python3 scripts/screenshot-languages.py build/bin/brevand \
    /usr/share/libjxl-testdata/jxl/flower/flower.png docs/main-de.png docs/filters-de.png
