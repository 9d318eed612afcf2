#!/bin/sh
# Installs what is missing, builds Brevand and runs every test; then builds the command
# line alone, without Qt, and runs its tests.
set -eu
cd "$(dirname "$0")/.."
sh scripts/install-deps.sh
# The encoders' source tarballs are fetched once, for both builds.
downloads="$(pwd)/build/downloads"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBREVAND_DOWNLOADS="$downloads"
cmake --build build -j2
ctest --test-dir build --output-on-failure -j2
# The command line alone, as a server builds it: without Qt. The encoders are the ones
# just built.
cmake -S . -B build-cli -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBREVAND_GUI=OFF \
    -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON -DBREVAND_ENCODERS_FROM="$(pwd)/build"
cmake --build build-cli -j2
ctest --test-dir build-cli --output-on-failure -j2
