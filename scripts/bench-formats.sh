#!/bin/sh
# Builds Brevand's bench tool and prints the output formats' figures: PNG against optipng,
# WebP's and AVIF's look against the JPEG's, AVIF's time on a 12-megapixel photo.
# With --calibrate, the libraries' own settings that match the JPEG's look instead; with
# --field, WebP and AVIF against cwebp and avifenc at their defaults, as far from the
# pixels; with --smallest, "Smallest that looks right" against the JPEG the look chooses.
# The last two take scikit-image's photos too.
set -eu
cd "$(dirname "$0")/.."
sh scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j2 --target encode_pixels
case " $* " in
*" --field "* | *" --smallest "*) set -- "$@" --photos "$(sh scripts/skimage-photos.sh)" ;;
esac
python3 bench/formats_bench.py build/bin/encode_pixels "$@"
