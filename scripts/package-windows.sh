#!/usr/bin/env bash
# Builds the Windows installer build-win32/fivekeys-setup.exe with NSIS (packaging/windows/fivekeys.nsi):
# the cross build's static fivekeys.exe and fivekeys-cost.exe and the three sets of data/.
#   scripts/package-windows.sh [BUILD_FOLDER]     (default build-win32; JOBS=N)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="${JOBS:-2}"
build="${1:-$root/build-win32}"

"$root/scripts/deps.sh"
"$root/scripts/make_dictionary.sh"
cmake -S "$root" -B "$build" -G Ninja -DFIVEKEYS_TESTS=ON \
      -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" >/dev/null
cmake --build "$build" -j "$jobs" --target fivekeys_setup
echo "$build/fivekeys-setup.exe"
