#!/bin/sh
# Makes data/dictionary.txt, the default dictionary, from Debian's Russian hunspell word list: the count
# on the first line is dropped, each entry keeps only the word before its '/' flags, the result is
# converted from UTF-8 to code page 1251 and put in the program's alphabetical order; and each word gets
# its count, how often the training text (the topic files of Debian's fortunes-ru; never the month files,
# which the figures hold out) uses it. Gives the shipped sets' dictionaries (data/fast, data/scan) the
# same counts, their words as they are, and makes data/predict/dictionary.txt, the fast set's words with
# the inflected forms (hunspell's unmunch) that the training text uses, counted, for the predicting
# cursor. Does nothing when the files are up to date.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
source_dic=/usr/share/hunspell/ru_RU.dic
source_aff=/usr/share/hunspell/ru_RU.aff
fortunes=/usr/share/games/fortunes/ru
target="$root/data/dictionary.txt"
predict="$root/data/predict/dictionary.txt"
count="$root/tools/count_words.py"

install_sources() {
  if ! apt-get install -y hunspell-ru hunspell-tools fortunes-ru; then
    apt-get update
    apt-get install -y hunspell-ru hunspell-tools fortunes-ru
  fi
}

[ -f "$source_dic" ] && [ -d "$fortunes" ] && command -v unmunch >/dev/null || install_sources

up_to_date() {  # file: newer than every source and than this script
  [ -f "$1" ] && [ "$1" -nt "$source_dic" ] && [ "$1" -nt "$0" ] && [ "$1" -nt "$count" ] && [ "$1" -nt "$fortunes" ]
}
if up_to_date "$target" && up_to_date "$predict"; then
  echo "make_dictionary: $target and $predict are up to date"
  exit 0
fi

# The training text: the 68 files named by topic; the 30 named by month (2001.03 .. 2006.03) are held out.
training=$(find "$fortunes" -maxdepth 1 -type f ! -name '*.dat' ! -name '*.u8' -printf '%f\n' |
  grep -vE '^[0-9]{4}\.[0-9]{2}$' | sort | sed "s|^|$fortunes/|")

mkdir -p "$root/data" "$root/data/predict"
tmp="$target.tmp.$$"
forms="$target.forms.$$"
trap 'rm -f "$tmp" "$forms"' EXIT
tail -n +2 "$source_dic" | cut -d/ -f1 | iconv -f UTF-8 -t CP1251 > "$tmp"
# Each word once, with its count, in the order of the program's letters (а…е, ё, ж…я, then the hyphen;
# either case): the program loads any order, and this one it loads fastest, since each word then shares
# its first letters with the one before. Of a word given in several cases the last entry's case is kept,
# as the program itself would keep it.
# shellcheck disable=SC2086
python3 "$count" "$tmp" "$target" $training
for set in fast scan; do
  python3 "$count" "$root/data/$set/dictionary.txt" "$tmp" $training
  cp "$tmp" "$root/data/$set/dictionary.txt"
done
unmunch "$source_dic" "$source_aff" > "$forms" 2>/dev/null
python3 "$count" "$root/data/fast/dictionary.txt" "$predict" $training --forms "$forms"
rm -f "$tmp" "$forms"
trap - EXIT
echo "make_dictionary: wrote $(wc -l < "$target") lines to $target, $(wc -l < "$predict") to $predict"
