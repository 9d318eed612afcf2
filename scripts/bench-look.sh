#!/bin/sh
# Builds Brevand and prints the figures of the quality chosen by look, on Debian's test
# photos and scikit-image's; --calibrate prints the levels' thresholds instead.
set -eu
cd "$(dirname "$0")/.."
sh scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j2 --target encode_pixels
# scikit-image's photos, unpacked from Debian's package into the build folder: its
# data only, nothing installed.
photos=build/photos/usr/lib/python3/dist-packages/skimage/data
if [ ! -d "$photos" ]; then
    mkdir -p build/photos
    (cd build/photos && apt-get download python3-skimage && dpkg-deb -x python3-skimage_*.deb .)
fi
python3 bench/look_bench.py build/bin/encode_pixels build/bin/library --photos "$photos" "$@"
