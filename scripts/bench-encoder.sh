#!/bin/sh
# Builds Brevand and libjxl's cjpegli and ssimulacra2 (target jxl_tools), and prints the
# encoder benchmark's figures, on Debian's test photos and scikit-image's.
set -eu
cd "$(dirname "$0")/.."
sh scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j2 --target encode_pixels jxl_tools
photos=$(sh scripts/skimage-photos.sh)
python3 bench/encoder_bench.py build/bin/encode_pixels build/bin/library build/mozjpeg/bin/cjpeg \
    build/jxl-tools/build/tools/cjpegli build/jxl-tools/build/tools/ssimulacra2 --photos "$photos"
