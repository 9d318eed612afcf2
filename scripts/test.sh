#!/bin/sh
# Installs what is missing and fetches the encoders' sources, builds Brevand and runs
# every test. Then builds the command line alone, without Qt, as a server builds it, on
# the encoders the first build installed, and tests what that build makes differently:
# the command line's tests run there, and the core's tests of the built programs again.
set -eu
cd "$(dirname "$0")/.."
downloads="$(pwd)/downloads"
BREVAND_DOWNLOADS="$downloads" sh scripts/install-deps.sh
# As many jobs as the cores this may use (nproc follows taskset).
jobs="$(nproc)"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBREVAND_DOWNLOADS="$downloads"
cmake --build build -j"$jobs"
cmake --install build --component encoders --prefix build/encoders
ctest --test-dir build --output-on-failure -j"$jobs" -E '^command_line\.'
cmake -S . -B build-cli -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBREVAND_GUI=OFF \
    -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON -DBREVAND_ENCODERS_FROM="$(pwd)/build/encoders" \
    -DBREVAND_PROGRAM_TESTS_ONLY=ON
cmake --build build-cli -j"$jobs"
ctest --test-dir build-cli --output-on-failure -j"$jobs"
