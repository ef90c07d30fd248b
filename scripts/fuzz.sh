#!/usr/bin/env bash
# Builds the libFuzzer targets of the three data-file readers, the trie's image and the typing-cost tool in build-fuzz/
# (clang, ASan + UBSan) and
# runs them one after another: first the kept regression inputs, then fuzzing from a fresh copy of the
# seed corpus (the shipped seeds stay small), then, for the dictionary and the text, a pass that allows
# inputs with lines longer than the line buffer. Prints executions, coverage and findings per target;
# exits non-zero when any target crashes or breaks an invariant.
#
#   scripts/fuzz.sh                   1,000,000 executions per target
#   scripts/fuzz.sh -runs=N           N executions per target
#   scripts/fuzz.sh --smoke SECONDS   each target for that many seconds (CI)
#   scripts/fuzz.sh --parallel P      P processes side by side on one corpus, the executions split among them
#   ... [layouts|dictionary|text|image|cost]...  only those targets
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-fuzz"
seeds="$root/tests/fuzz/corpus"
regressions="$root/tests/fuzz/regressions"
jobs="${JOBS:-2}"

runs=1000000
smoke=""
parallel=1
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    -runs=*) runs="${1#-runs=}" ;;
    --smoke) smoke="${2:?--smoke needs a number of seconds}"; shift ;;
    --parallel) parallel="${2:?--parallel needs a number of processes}"; shift ;;
    layouts|dictionary|text|image|cost) targets+=("$1") ;;
    *) echo "usage: $0 [-runs=N | --smoke SECONDS] [--parallel P] [layouts|dictionary|text|image|cost]..." >&2; exit 2 ;;
  esac
  shift
done
[ ${#targets[@]} -gt 0 ] || targets=(layouts dictionary text image cost)
[[ "$parallel" =~ ^[1-9][0-9]*$ ]] || { echo "--parallel needs a positive number" >&2; exit 2; }

max_len() {  # target: the longest input the main pass makes
  case "$1" in
    layouts|cost) echo 4096 ;;
    *) echo 65536 ;;
  esac
}
readonly long_len=300000  # past the 99,999-byte line buffer

echo "== building the fuzz targets in $build =="
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DFIVEKEYS_FUZZ=ON -DFIVEKEYS_TESTS=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null || exit 1
cmake --build "$build" -j "$jobs" --target fuzz_layouts fuzz_dictionary fuzz_text fuzz_image fuzz_cost >/dev/null || {
  cmake --build "$build" -j 1 --target fuzz_layouts fuzz_dictionary fuzz_text fuzz_image fuzz_cost
  exit 1
}

work="$build/fuzz-work"
artifacts="$build/fuzz-artifacts"
mkdir -p "$work/tmp" "$artifacts"
export TMPDIR="$work/tmp"  # the targets' scratch folders, left behind by a crash, stay in the build
export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/tests/fuzz/lsan.supp}"

failed=0
summary=()

# Long lines no mutation reaches quickly: one letter line past the buffer, one with words, and one of
# UTF-8 letters that is still past the buffer once each two bytes have become one.
long_seeds() {  # folder
  head -c 120000 /dev/zero | tr '\0' '\340' >"$1/long-letters"
  { head -c 150000 /dev/zero | tr '\0' '\341'; printf ' \342\n\r\n\340'; } >"$1/long-words"
  { yes 'ж' | head -n 110000 | tr -d '\n'; printf ' слово\n'; } >"$1/long-utf8"
}

report() {  # target, pass, exit code, executions when the logs do not say, log...
  local target="$1" pass="$2" code="$3" fallback="$4"
  shift 4
  local execs=0 cov=- ft=- log n
  for log in "$@"; do
    # Each process's executions add up; the coverage is the best any process reached.
    n=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*$')
    execs=$(( execs + ${n:-0} ))
    n=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*$')
    [ -n "$n" ] && [ "$n" -gt "${cov/-/0}" ] && cov=$n
    n=$(grep -o 'ft: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*$')
    [ -n "$n" ] && [ "$n" -gt "${ft/-/0}" ] && ft=$n
  done
  [ "$execs" -gt 0 ] || execs="${fallback:-?}"
  local finding="none"
  if [ "$code" -ne 0 ]; then
    finding="FOUND (exit $code), see $*"
    failed=1
    grep -hE 'invariant broken|ERROR: |runtime error|SUMMARY|Test unit written|deadly signal|timeout' "$@" | head -8 | sed 's/^/    /'
  fi
  summary+=("$(printf '%-11s %-11s execs %-9s cov %-6s ft %-7s findings: %s' "$target" "$pass" "$execs" "$cov" "$ft" "$finding")")
}

fuzz() {  # target, pass, corpus folder, libFuzzer options...
  local target="$1" pass="$2" corpus="$3"
  shift 3
  echo "-- $target: $pass"
  mkdir -p "$artifacts/$target"
  local logs=() pids=() i code=0
  for (( i = 1; i <= parallel; i++ )); do
    local log="$work/$target-$pass.log"
    [ "$parallel" -gt 1 ] && log="$work/$target-$pass-$i.log"
    logs+=("$log")
    # The processes share the corpus folder; libFuzzer seeds each from the clock and its process id.
    "$build/tests/fuzz/fuzz_$target" -print_final_stats=1 -timeout=60 -rss_limit_mb=2048 \
      -artifact_prefix="$artifacts/$target/" "$@" "$corpus" >"$log" 2>&1 &
    pids+=($!)
  done
  for i in "${pids[@]}"; do wait "$i" || code=$?; done
  report "$target" "$pass" "$code" "" "${logs[@]}"
}

for target in "${targets[@]}"; do
  bin="$build/tests/fuzz/fuzz_$target"

  # Every kept regression input runs once; a failure there is a finding like any other.
  mapfile -t kept < <(find "$regressions/$target" -type f ! -name '.*' 2>/dev/null | sort)
  if [ ${#kept[@]} -gt 0 ]; then
    log="$work/$target-regressions.log"
    echo "-- $target: ${#kept[@]} regression inputs"
    "$bin" -timeout=60 "${kept[@]}" >"$log" 2>&1
    report "$target" regressions $? ${#kept[@]} "$log"
  fi

  rm -rf "${work:?}/$target"
  cp -r "$seeds/$target" "$work/$target"
  if [ -n "$smoke" ]; then
    fuzz "$target" fuzz "$work/$target" -max_len="$(max_len "$target")" -max_total_time="$smoke"
  else
    fuzz "$target" fuzz "$work/$target" -max_len="$(max_len "$target")" -runs=$(( (runs + parallel - 1) / parallel ))
  fi

  if [ "$target" = dictionary ] || [ "$target" = text ]; then
    long_seeds "$work/$target"
    if [ -n "$smoke" ]; then
      fuzz "$target" long-lines "$work/$target" -max_len=$long_len -len_control=0 \
        -max_total_time=$(( smoke / 4 > 5 ? smoke / 4 : 5 ))
    else
      fuzz "$target" long-lines "$work/$target" -max_len=$long_len -len_control=0 \
        -runs=$(( (runs / 10 > 1000 ? runs / 10 : 1000) / parallel ))
    fi
  fi
done

echo "== summary =="
printf '%s\n' "${summary[@]}"
exit $failed
