#!/bin/sh
# Builds Brevand and prints what the compare view costs on a 12-megapixel photo: the
# time to show and to have the differences, the memory while open and after, the
# longest stretch of the user-interface thread. On Qt's offscreen platform.
set -eu
cd "$(dirname "$0")/.."
sh scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j2 --target compare_bench
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Debian's flower photo, enlarged to 4242 x 2828.
convert /usr/share/libjxl-testdata/jxl/flower/flower.png -resize 4242x2828! "$work/photo.png"
QT_QPA_PLATFORM=offscreen build/bin/compare_bench "$work/photo.png"
