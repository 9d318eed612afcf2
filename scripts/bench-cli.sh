#!/bin/sh
# Builds brevand-cli and prints its batch figures against xargs running the converter
# piped into cjpeg.
set -eu
cd "$(dirname "$0")/.."
sh scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j2 --target brevand-cli
python3 bench/cli_bench.py build/bin/brevand-cli build/bin/library build/mozjpeg/bin/cjpeg
