#!/usr/bin/env bash
# Builds the fuzz harnesses with clang and runs each for the given seconds (default 60).
#   fuzz/run.sh [SECONDS] [HARNESS ...]
# Without names it runs every harness the build defines (build-fuzz/harnesses.txt, written by
# fuzz/CMakeLists.txt); a name may be given with or without its "fuzz_" prefix.
# Each harness starts from its seeds (corpus/<name>/, and the test fixtures that suit it) and
# keeps what it learns in out/<name>/; an input that crashes, trips a sanitizer, runs out of
# time or out of memory is a finding, written to out/<name>-crashes/. Once its fault is
# mended, copy the input into corpus/<name>/ so that it stays a case.
# Exit status: 0 when every harness ran its time without a finding, 1 when one found
# something, 2 when a name is unknown or a harness could not be built or started.
set -euo pipefail
cd "$(dirname "$0")"

usage() {
  sed -n '2,11s/^# \{0,1\}//p' run.sh
}

if [[ ${1:-} == -h || ${1:-} == --help ]]; then
  usage
  exit 0
fi
seconds=60
if [[ ${1:-} =~ ^[0-9]+$ ]]; then
  seconds=$1
  shift
fi
if ((seconds < 1)); then
  echo "fuzz/run.sh: SECONDS must be at least 1" >&2
  exit 2
fi

build=../build-fuzz
mkdir -p out
../scripts/install-deps.sh clang-14 libclang-rt-14-dev
if ! CXX=clang++-14 cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >out/build.log 2>&1; then
  tail -n 30 out/build.log >&2
  echo "!! the fuzz build could not be configured: see fuzz/out/build.log" >&2
  exit 2
fi
mapfile -t defined <"$build/harnesses.txt"

harnesses=()
for requested in "$@"; do
  h=fuzz_${requested#fuzz_}
  if [[ " ${defined[*]} " != *" $h "* ]]; then
    echo "fuzz/run.sh: no harness named '$requested'; the build defines: ${defined[*]}" >&2
    exit 2
  fi
  harnesses+=("$h")
done
((${#harnesses[@]} > 0)) || harnesses=("${defined[@]}")

if ! cmake --build "$build" -j"$(nproc)" --target "${harnesses[@]}" >>out/build.log 2>&1; then
  grep -E "error|Error" out/build.log | tail -n 30 >&2 || true
  echo "!! the harnesses could not be built: see fuzz/out/build.log" >&2
  exit 2
fi

# Test fixtures that make good seeds as well; they are kept once, where the tests read them.
fixture_seeds() {
  case $1 in
    theme) echo ../tests/fixtures/core ;;
    layout) echo ../tests/fixtures/hardening/layout ;;
  esac
}

# "stat::KEY: VALUE" from libFuzzer's final figures.
libfuzzer_stat() {
  sed -nE "s/^stat::$1: *([0-9]+)/\1/p" "$2"
}

# The value after KEY in the last status line: "#123 DONE cov: 4 ft: 5 corp: ... rss: 7Mb".
last_pulse() {
  grep -E "^#[0-9]+[[:space:]]+DONE" "$2" | tail -n 1 | sed -nE "s/.*[[:space:]]$1:? ([0-9]+).*/\1/p"
}

# A small quarantine keeps each harness far below its memory limit and its pages warm;
# allocation stacks of eight frames still show where a freed block came from.
export ASAN_OPTIONS=detect_leaks=0:allocator_may_return_null=1:quarantine_size_mb=16:malloc_context_size=8
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export QT_QPA_PLATFORM=offscreen
found=0
failed=0
for h in "${harnesses[@]}"; do
  name=${h#fuzz_}
  log=out/$name.log
  crashes=out/$name-crashes
  mkdir -p "out/$name" "$crashes" "corpus/$name"
  started=$(mktemp)
  echo "== $h for ${seconds}s"
  set +e
  # The CPU time it got, as the machine may be shared: user and system seconds.
  TIMEFORMAT='%U %S'
  { time "$build/$h" -max_total_time="$seconds" -rss_limit_mb=1024 -timeout=20 \
      -entropic_scale_per_exec_time=1 -artifact_prefix="$crashes/" -print_final_stats=1 \
      "out/$name" "corpus/$name" $(fixture_seeds "$name") >"$log" 2>&1; } 2>"out/$name.cpu"
  rc=$?
  set -e
  mapfile -t findings < <(find "$crashes" -type f -newer "$started" \
    \( -name 'crash-*' -o -name 'timeout-*' -o -name 'oom-*' -o -name 'leak-*' \) | sort)
  rm -f "$started"
  if ((${#findings[@]} > 0)); then
    found=1
    grep -E "^(==[0-9]+==ERROR|SUMMARY|.*runtime error)" "$log" | head -n 5 || true
    for input in "${findings[@]}"; do
      echo "!! $h found a fault; its input: fuzz/$input (log: fuzz/$log)"
    done
  elif ((rc != 0)); then
    failed=1
    tail -n 5 "$log"
    echo "!! $h stopped with status $rc before its time was up: see fuzz/$log"
  else
    inputs=$(libfuzzer_stat number_of_executed_units "$log")
    cpu=$(awk -v n="$inputs" '{ t = $1 + $2; printf "%.0f per CPU second, %.1f CPU seconds", n / (t > 0 ? t : 1), t }' "out/$name.cpu")
    echo "$h: $inputs inputs, $(libfuzzer_stat average_exec_per_sec "$log") a second ($cpu)," \
      "cov $(last_pulse cov "$log"), ft $(last_pulse ft "$log")," \
      "peak $(libfuzzer_stat peak_rss_mb "$log") MB, no finding"
  fi
done
if ((found)); then
  exit 1
fi
if ((failed)); then
  exit 2
fi
exit 0
