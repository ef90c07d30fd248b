#!/bin/sh
# Makes data/dictionary.txt, the default dictionary, from Debian's Russian hunspell word list:
# the count on the first line is dropped, each entry keeps only the word before its '/' flags,
# and the result is converted from UTF-8 to code page 1251. Does nothing when the file is up to date.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
source_dic=/usr/share/hunspell/ru_RU.dic
target="$root/data/dictionary.txt"

install_source() {
  if ! apt-get install -y hunspell-ru; then
    apt-get update
    apt-get install -y hunspell-ru
  fi
}

[ -f "$source_dic" ] || install_source

if [ -f "$target" ] && [ "$target" -nt "$source_dic" ]; then
  echo "make_dictionary: $target is up to date"
  exit 0
fi

mkdir -p "$root/data"
tmp="$target.tmp.$$"
trap 'rm -f "$tmp"' EXIT
tail -n +2 "$source_dic" | cut -d/ -f1 | iconv -f UTF-8 -t CP1251 > "$tmp"
mv "$tmp" "$target"
trap - EXIT
echo "make_dictionary: wrote $(wc -l < "$target") lines to $target"
