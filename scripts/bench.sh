#!/bin/sh
# Builds Brevand and prints the conversion benchmark's figures.
set -eu
cd "$(dirname "$0")/.."
sh scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j2 --target optimize_bench
QT_QPA_PLATFORM=offscreen build/bin/optimize_bench
