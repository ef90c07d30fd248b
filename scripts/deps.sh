#!/usr/bin/env bash
# Installs the Debian packages the program, its tests and its tools need; does nothing when all are there.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev libgl-dev libx11-dev libwayland-dev fonts-liberation fonts-dejavu-core
  librsvg2-bin
  libgtest-dev libgmock-dev libbenchmark-dev libmarisa-dev libxxhash-dev
  hunspell-ru hunspell-tools fortunes-ru debian-faq-ru
  libxtst-dev libxcb1-dev libsdl2-dev
  libspeechd-dev speech-dispatcher speech-dispatcher-espeak-ng espeak-ng
  xvfb xauth xdotool wmctrl imagemagick parcellite xclip
  openbox xterm x11-xkb-utils
  qt6-wayland sway wtype grim
  dbus dbus-x11 at-spi2-core python3 python3-pyatspi gir1.2-atspi-2.0
  orca
  clang libclang-rt-14-dev
  dpkg-dev file desktop-file-utils
  pyflakes3
  lintian devscripts appstream man-db
  g++-mingw-w64-x86-64-posix wine wine64 fonts-wine nsis
  gettext locales
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"

# The messages' tests run the program under a Russian locale, which a clean system has not generated.
generate_russian_locale() {
  locale -a 2>/dev/null | grep -qix 'ru_RU.utf8' && return 0
  $sudo sed -i 's/^# *\(ru_RU.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^ru_RU.UTF-8 UTF-8' /etc/locale.gen || echo 'ru_RU.UTF-8 UTF-8' | $sudo tee -a /etc/locale.gen >/dev/null
  $sudo locale-gen >/dev/null
}

if [ ${#missing[@]} -eq 0 ]; then
  generate_russian_locale
  exit 0
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
generate_russian_locale
