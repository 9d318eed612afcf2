#!/bin/sh
# Builds Brevand's bench tool and prints the output formats' figures: PNG against optipng,
# WebP's and AVIF's look against the JPEG's, AVIF's time on a 12-megapixel photo.
# With --calibrate, the libraries' own settings that match the JPEG's look instead; with
# --field (and --photos "$(sh scripts/skimage-photos.sh)" for scikit-image's photos too),
# WebP and AVIF against cwebp and avifenc at their defaults, as far from the pixels.
set -eu
cd "$(dirname "$0")/.."
sh scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j2 --target encode_pixels
python3 bench/formats_bench.py build/bin/encode_pixels "$@"
