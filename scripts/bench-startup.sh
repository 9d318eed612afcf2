#!/bin/sh
# Builds Brevand and prints its start-up time and idle memory against a minimal Qt
# window, both in one X server of the benchmark's own.
set -eu
cd "$(dirname "$0")/.."
sh scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j2 --target startup_bench
home=$(mktemp -d)
trap 'kill "$xvfb" 2>/dev/null; rm -rf "$home"' EXIT
Xvfb :73 -screen 0 1600x1000x24 -nolisten tcp &
xvfb=$!
sleep 1
# A settings store of its own, so the user's own settings play no part.
DISPLAY=:73 XDG_CONFIG_HOME="$home" QT_QPA_PLATFORM=xcb \
    build/bin/startup_bench build/bin/brevand build/bin/minimal_window
