#!/bin/sh
# Installs what Brevand needs to build, run and test on Debian 12, and fetches the
# encoders' source tarballs into the folder the build reads them from (BREVAND_DOWNLOADS,
# downloads/ unless set), so that the build itself needs no network. Run as root when
# packages are missing; packages and tarballs that are already there are not fetched
# again.
set -eu
cd "$(dirname "$0")/.."
downloads="${BREVAND_DOWNLOADS:-$(pwd)/downloads}"

PACKAGES="cmake g++ make pkgconf dpkg-dev
qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev qt6-qpa-plugins fonts-dejavu-core
libcurl4-openssl-dev ca-certificates
imagemagick colord-data libjpeg-turbo-progs
nasm
libcli11-dev libexiv2-dev zlib1g-dev
libgtest-dev libgmock-dev python3
xvfb xauth xdotool x11-utils openbox wmctrl
lintian desktop-file-utils appstream
dbus at-spi2-core python3-gi gir1.2-atspi-2.0
libjxl-testdata libjxl-devtools libimage-exiftool-perl parallel
liblcms2-dev libbrotli-dev"
# The benchmarks' SSIMULACRA 2 (built from jpegli's source) reads JPEGs with Debian's libjpeg.
PACKAGES="$PACKAGES libjpeg-dev"
# The other output formats' libraries (PNG with libdeflate; WebP; AVIF with libaom), and
# their tools for the tests and benchmarks.
PACKAGES="$PACKAGES libpng-dev libdeflate-dev libwebp-dev libavif-dev"
PACKAGES="$PACKAGES webp libavif-bin optipng"
# The windows' translations are made by Qt's lrelease; Qt's own texts (standard buttons
# and dialogs) come translated from Debian's package.
PACKAGES="$PACKAGES qt6-l10n-tools qt6-translations-l10n"
# The tests' CMYK and gray colour profiles (Ghostscript's ICC profiles, data only).
PACKAGES="$PACKAGES libgs-common"

missing=""
# The encoder's source comes from the npm registry; any npm will do.
command -v npm >/dev/null 2>&1 || PACKAGES="$PACKAGES npm"
for package in $PACKAGES; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
        missing="$missing $package"
done
if [ -n "$missing" ]; then
    if [ "$(id -u)" -ne 0 ]; then
        echo "Missing packages:$missing; run this script as root to install them." >&2
        exit 1
    fi
    export DEBIAN_FRONTEND=noninteractive
    apt-get update
    # shellcheck disable=SC2086
    apt-get install -y --no-install-recommends $missing
fi

# jpegli's tarballs come from the Debian archive apt reads, mozjpeg's from the npm
# registry; each is checked against its SHA-256. apt names only the archives whose lists
# it has.
if [ "$(id -u)" -eq 0 ] &&
    [ -z "$(apt-get indextargets --format '$(REPO_URI)' 'Label: Debian' 2>/dev/null)" ]; then
    apt-get update
fi
cmake -DDOWNLOADS="$downloads" -P cmake/FetchEncoderSources.cmake
