#!/bin/sh
# Builds Brevand and libjxl's ssimulacra2 (target jxl_tools), and prints the figures of
# the quality chosen by look, on Debian's test photos and scikit-image's; --calibrate
# prints the levels' starting points instead.
set -eu
cd "$(dirname "$0")/.."
sh scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j2 --target encode_pixels jxl_tools
photos=$(sh scripts/skimage-photos.sh)
python3 bench/look_bench.py build/bin/encode_pixels build/bin/library \
    build/jxl-tools/build/tools/ssimulacra2 --photos "$photos" "$@"
