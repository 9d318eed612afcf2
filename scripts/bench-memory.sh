#!/bin/sh
# Builds Brevand and prints the window's idle memory at the start and after each of
# ROUNDS rounds of mixed use (5 unless given): conversions in the main window, the
# compare view opened and closed, a run of the window for many images. Three photos of
# 12 megapixels and three smaller ones. On Qt's offscreen platform.
set -eu
cd "$(dirname "$0")/.."
rounds=${1:-5}
sh scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j2 --target memory_bench
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/photos"
# Debian's flower photo, enlarged to 4242 x 2828 and made smaller, each copy turned a
# little so that no two are the same picture.
flower=/usr/share/libjxl-testdata/jxl/flower/flower.png
i=0
for size in 4242x2828 4242x2828 4242x2828 2268x1512 1600x1067 800x533; do
    convert "$flower" -resize "$size!" -modulate 100,100,$((92 + 3 * i)) "$work/photos/$i.png"
    i=$((i + 1))
done
QT_QPA_PLATFORM=offscreen build/bin/memory_bench "$work/photos" "$rounds"
