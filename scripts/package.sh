#!/usr/bin/env bash
# Builds the Debian package build-package/fivekeys_<version>_<arch>.deb: installs what is missing, makes
# the default dictionary, builds the program and its tool for release, hardened, under the prefix /usr and
# packs them with CPack.
# Prints the package's path last. Install it with: apt-get install ./build-package/fivekeys_*.deb
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-package"
jobs="${JOBS:-2}"

"$root/scripts/deps.sh"
"$root/scripts/make_dictionary.sh"

# Debian's compiler and linker flags, hardened (see buildflags.sh).
cd "$root"
. "$root/scripts/buildflags.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DCMAKE_CXX_FLAGS="$FIVEKEYS_CXXFLAGS" -DCMAKE_C_FLAGS="$FIVEKEYS_CFLAGS" -DCMAKE_EXE_LINKER_FLAGS="$FIVEKEYS_LDFLAGS" \
  -DFIVEKEYS_TESTS=OFF -DFIVEKEYS_BENCH=OFF -DFIVEKEYS_FUZZ=OFF -DFIVEKEYS_SANITIZE=OFF >/dev/null
# Everything the package holds: the program, the typing-cost tool, the compressed changelog and manual pages.
cmake --build "$build" -j "$jobs"
# An older version's package must not be taken for this one.
rm -f "$build"/fivekeys_*.deb
(cd "$build" && cpack --config CPackConfig.cmake >/dev/null)

packages=("$build"/fivekeys_*.deb)
[ -f "${packages[0]}" ] || { echo "package.sh: CPack made no package in $build" >&2; exit 1; }
echo "${packages[0]}"
