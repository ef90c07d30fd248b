#!/usr/bin/env bash
# Installs what is missing, checks every Python file with pyflakes, then builds and runs every test
# twice: in a normal build and in an AddressSanitizer + UndefinedBehaviorSanitizer build, then runs each fuzz target briefly, then builds the
# Debian package and starts it as its menu entry would, then builds for Windows and runs the tests that
# need no Qt under wine. The benchmarks are built, not run.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="${JOBS:-2}"

"$root/scripts/deps.sh"
"$root/scripts/make_dictionary.sh"

run_suite() {  # build folder, extra cmake options...
  local dir="$1"
  shift
  cmake -S "$root" -B "$dir" -G Ninja -DFIVEKEYS_TESTS=ON "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  (cd "$dir" && ctest --output-on-failure -j "$jobs" --timeout 600)
}

echo "== Python files =="
# An undefined name in a test script would only show when the check that uses it fails.
find "$root" -name '*.py' -not -path "$root/build*" -not -path "$root/.git/*" -print0 | xargs -0 pyflakes3

echo "== normal build =="
run_suite "$root/build-test" -DFIVEKEYS_BENCH=ON
echo "== sanitizer build =="
run_suite "$root/build-asan" -DFIVEKEYS_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
echo "== fuzz targets, a short run each =="
"$root/scripts/fuzz.sh" --smoke 20
/usr/bin/python3 "$root/tests/package/package_test.py"  # builds the .deb, unpacks it, starts it as its menu entry says
echo "== Windows build, tests under wine =="
"$root/scripts/test-windows.sh" "$root/build-test-win32"
