#!/usr/bin/env bash
# Installs what is missing, builds the program, makes the default dictionary and starts the program
# with data/ as its working folder.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

"$root/scripts/deps.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DFIVEKEYS_TESTS=OFF >/dev/null
cmake --build "$root/build" --target fivekeys
"$root/scripts/make_dictionary.sh"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  cat >&2 <<'MSG'
There is no display to show the window on (neither DISPLAY nor WAYLAND_DISPLAY is set).
Run this command from a desktop session, or start a virtual display first:
  Xvfb :1 -screen 0 1280x800x24 & DISPLAY=:1 scripts/run.sh
The program is built at build/main/fivekeys; start it from the data/ folder.
MSG
  exit 1
fi
cd "$root/data"
exec "$root/build/main/fivekeys"
