#!/usr/bin/env bash
# Prints the figures of data/layouts/README.md for the given layouts files: presses per character letter by
# letter and with the word list, and the share of words taken from the list, on the three texts made from
# Debian's fortunes-ru (folded): the training text, the held-out text, and the held-out text without its
# attribution lines; and on prose of another register, the Russian Debian FAQ (debian-faq-ru), when it is
# installed. Needs the built tool (build/tools/fivekeys-cost) and data/dictionary.txt, or the dictionary
# named by FIVEKEYS_DICTIONARY. With FIVEKEYS_SCAN=one (or two) the figures are scan steps per character
# (fivekeys-cost --scan); FIVEKEYS_UNFOLDED=1 counts the texts as they are, digits and punctuation included;
# FIVEKEYS_RETURN_TO_LETTERS=1 counts them as the program does with return-to-letters on.
# FIVEKEYS_PREDICT=cursor counts with the predicting cursor (fivekeys-cost --predict=cursor).
#
#   tools/layout_figures.sh data/set.inf data/layouts/fast.inf
#   FIVEKEYS_DICTIONARY=data/fast/dictionary.txt tools/layout_figures.sh data/fast/set.inf
#   FIVEKEYS_SCAN=one FIVEKEYS_DICTIONARY=data/scan/dictionary.txt tools/layout_figures.sh data/scan/set.inf
#   FIVEKEYS_PREDICT=cursor FIVEKEYS_DICTIONARY=data/predict/dictionary.txt tools/layout_figures.sh data/fast/set.inf
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
tool="${FIVEKEYS_COST:-$root/build/tools/fivekeys-cost}"
dictionary="${FIVEKEYS_DICTIONARY:-$root/data/dictionary.txt}"
faq=/usr/share/doc/debian/FAQ/debian-faq.ru.txt.gz
fortunes=/usr/share/games/fortunes/ru
[ $# -gt 0 ] || { echo "usage: $0 LAYOUTS..." >&2; exit 2; }

# The 30 files named by month (2001.03 .. 2006.03) are held out; the 68 named by topic are the training text.
mapfile -t training < <(find "$fortunes" -maxdepth 1 -type f ! -name '*.dat' ! -name '*.u8' -printf '%f\n' |
  grep -vE '^[0-9]{4}\.[0-9]{2}$' | sort | sed "s|^|$fortunes/|")
mapfile -t heldout < <(find "$fortunes" -maxdepth 1 -type f -printf '%f\n' | grep -E '^[0-9]{4}\.[0-9]{2}$' |
  sort | sed "s|^|$fortunes/|")
prose="$(mktemp)"
other="$(mktemp)"
trap 'rm -f "$prose" "$other"' EXIT
cat "${heldout[@]}" | grep -vE '^[[:space:]]+--' >"$prose"  # "<tab><tab>-- Author" lines out

figures() {  # layouts, texts...
  local options=(--json)
  [ -n "${FIVEKEYS_UNFOLDED:-}" ] || options+=(--fold)
  [ -z "${FIVEKEYS_SCAN:-}" ] || options+=("--scan=$FIVEKEYS_SCAN")
  [ -z "${FIVEKEYS_RETURN_TO_LETTERS:-}" ] || options+=(--return-to-letters)
  [ -z "${FIVEKEYS_PREDICT:-}" ] || options+=("--predict=$FIVEKEYS_PREDICT")
  "$tool" "${options[@]}" "$@" | python3 -c '
import json, sys
r = json.load(sys.stdin)
w = r["withList"]
c = r["characters"]
print("%9d %7d %9.3f %9.3f %8.1f%%" % (c, r["words"], r["letters"]["presses"] / c, w["presses"] / c,
                                       100 * w["wordsFromList"] / r["words"]))'
}

printf '%-34s %-22s %9s %7s %9s %9s %9s\n' layouts text characters words letters "with list" "from list"
for layouts in "$@"; do
  printf '%-34s %-22s %s\n' "$layouts" "training (68 files)" "$(figures "$layouts" "$dictionary" "${training[@]}")"
  printf '%-34s %-22s %s\n' "$layouts" "held-out (30 files)" "$(figures "$layouts" "$dictionary" "${heldout[@]}")"
  printf '%-34s %-22s %s\n' "$layouts" "held-out, no authors" "$(figures "$layouts" "$dictionary" "$prose")"
  if [ -f "$faq" ]; then
    zcat "$faq" >"$other"
    printf '%-34s %-22s %s\n' "$layouts" "Debian FAQ (ru)" "$(figures "$layouts" "$dictionary" "$other")"
  fi
done
