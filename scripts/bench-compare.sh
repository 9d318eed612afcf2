#!/bin/sh
# Builds Brevand and prints what the compare view costs on a 12-megapixel photo: the
# time to show, to the first map of the differences and to the whole, from the main window
# and from a batch window's row with and without the pixels its run kept, the memory while
# open and after, the longest stretch of the user-interface thread. On Qt's offscreen platform, on all the cores and then on two.
set -eu
cd "$(dirname "$0")/.."
sh scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j2 --target compare_bench
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Debian's flower photo, enlarged to 4242 x 2828.
convert /usr/share/libjxl-testdata/jxl/flower/flower.png -resize 4242x2828! "$work/photo.png"
echo "On all the cores:"
QT_QPA_PLATFORM=offscreen build/bin/compare_bench "$work/photo.png"
echo "On two cores (taskset -c 0,1):"
QT_QPA_PLATFORM=offscreen taskset -c 0,1 build/bin/compare_bench "$work/photo.png"
