#!/bin/sh
# Builds Brevand and prints what the window for many images costs against brevand-cli:
# COUNT photos of 12 megapixels (200 unless given), each side ROUNDS times (3 unless
# given), then 5,000 small files. On Qt's offscreen platform.
set -eu
cd "$(dirname "$0")/.."
count=${1:-200}
rounds=${2:-3}
sh scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j2 --target batch_window_bench brevand-cli
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/photos" "$work/small"
# Debian's flower photo, enlarged to 4242 x 2828, each copy turned a little so that no
# two are the same file.
convert /usr/share/libjxl-testdata/jxl/flower/flower.png -resize 4242x2828! "$work/photo.png"
i=0
while [ "$i" -lt "$count" ]; do
    convert "$work/photo.png" -modulate 100,100,$((90 + i % 20)) -quality 95 "$work/photos/$i.jpg"
    i=$((i + 1))
done
convert -size 64x48 plasma: "$work/small.png"
i=0
while [ "$i" -lt 5000 ]; do
    cp "$work/small.png" "$work/small/$i.png"
    i=$((i + 1))
done
QT_QPA_PLATFORM=offscreen build/bin/batch_window_bench "$work/photos" "$work/small" "$rounds"
