#!/bin/sh
# Makes data/dictionary.txt, the default dictionary, from Debian's Russian hunspell word list:
# the count on the first line is dropped, each entry keeps only the word before its '/' flags,
# the result is converted from UTF-8 to code page 1251 and put in the program's alphabetical order.
# Does nothing when the file is up to date.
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

if [ -f "$target" ] && [ "$target" -nt "$source_dic" ] && [ "$target" -nt "$0" ]; then
  echo "make_dictionary: $target is up to date"
  exit 0
fi

mkdir -p "$root/data"
tmp="$target.tmp.$$"
trap 'rm -f "$tmp"' EXIT
# In the order of the program's letters (а…е, ё, ж…я, then the hyphen; either case), by each line's
# word: the program loads any order, and this one it loads fastest, since each word then shares its
# first letters with the one before and adds the rest after every letter already below them. The sort
# is stable, so a word given in several cases keeps the same last entry, which decides its case.
tail -n +2 "$source_dic" | cut -d/ -f1 | iconv -f UTF-8 -t CP1251 | python3 -c '
import sys
lower = bytes(range(0xE0, 0xE6)) + b"\xB8" + bytes(range(0xE6, 0x100))
upper = bytes(range(0xC0, 0xC6)) + b"\xA8" + bytes(range(0xC6, 0xE0))
index = {b: i for i, b in enumerate(lower)} | {b: i for i, b in enumerate(upper)} | {0x2D: 33}
def word(line):
    key = []
    for b in line:
        if b not in index:
            break
        key.append(index[b])
    return key
lines = [line.rstrip(b"\n") + b"\n" for line in sys.stdin.buffer.read().splitlines(keepends=True)]
sys.stdout.buffer.writelines(sorted(lines, key=word))
' > "$tmp"
mv "$tmp" "$target"
trap - EXIT
echo "make_dictionary: wrote $(wc -l < "$target") lines to $target"
