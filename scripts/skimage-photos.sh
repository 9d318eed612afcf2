#!/bin/sh
# Prints the folder of scikit-image's photos, unpacked from Debian's package into the
# build folder when first asked: its data only, nothing installed.
set -eu
cd "$(dirname "$0")/.."
photos=build/photos/usr/lib/python3/dist-packages/skimage/data
if [ ! -d "$photos" ]; then
    mkdir -p build/photos
    (cd build/photos && apt-get download python3-skimage >/dev/null &&
        dpkg-deb -x python3-skimage_*.deb .)
fi
echo "$photos"
