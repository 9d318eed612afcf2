#!/bin/sh
# Builds Brevand and prints the encoder benchmark's figures, on Debian's test photos
# and scikit-image's.
set -eu
cd "$(dirname "$0")/.."
sh scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j2 --target encode_pixels
photos=$(sh scripts/skimage-photos.sh)
python3 bench/encoder_bench.py build/bin/encode_pixels build/bin/library build/mozjpeg/bin/cjpeg \
    --photos "$photos"
