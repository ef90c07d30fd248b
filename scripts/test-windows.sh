#!/usr/bin/env bash
# Builds the program's rooms for Windows with MinGW-w64 (cmake/mingw-w64-x86_64.cmake) and runs their
# tests that need no Qt under wine, headless, in a wine prefix of their own that is removed at the end.
#   scripts/test-windows.sh [BUILD_FOLDER]     (default build-win32; JOBS=N as in scripts/test.sh)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="${JOBS:-2}"
build="${1:-$root/build-win32}"

"$root/scripts/deps.sh"

cmake -S "$root" -B "$build" -G Ninja -DFIVEKEYS_TESTS=ON \
      -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" >/dev/null
cmake --build "$build" -j "$jobs"

prefix="$(mktemp -d "${TMPDIR:-/tmp}/fivekeys-wine.XXXXXX")"
export WINEPREFIX="$prefix/wine" WINEDEBUG=-all WINEARCH=win64
# No Mono or Gecko: wine would offer to download them.
export WINEDLLOVERRIDES="mscoree,mshtml="
# UTF-8, so that Cyrillic names on the command line reach the program as they are.
export LANG=C.UTF-8
# Made without a display, and nothing may open one.
unset DISPLAY WAYLAND_DISPLAY
cleanup() {
  wineserver -k 2>/dev/null || true
  rm -rf "$prefix"
}
trap cleanup EXIT
wineboot --init >/dev/null 2>&1
(cd "$build" && ctest --output-on-failure -j "$jobs" --timeout 600)
