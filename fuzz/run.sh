#!/usr/bin/env bash
# Builds the fuzz harnesses with clang and runs each for the given seconds (default 60).
#   fuzz/run.sh [SECONDS] [HARNESS ...]
# Each harness starts from its seed corpus in corpus/<name>/ and keeps what it learns in
# out/<name>/; an input that crashes or trips a sanitizer is written to out/<name>-crashes/.
# Copy such an input into corpus/<name>/ once its fault is mended, so that it stays a case.
# The script exits non-zero when any harness found something.
set -euo pipefail
cd "$(dirname "$0")"
seconds=${1:-60}
shift || true
../scripts/install-deps.sh clang-14 libclang-rt-14-dev
CXX=clang++-14 cmake -S . -B ../build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build ../build-fuzz -j"$(nproc)" >/dev/null
harnesses=("$@")
[ ${#harnesses[@]} -gt 0 ] || harnesses=($(cd ../build-fuzz && ls fuzz_* 2>/dev/null || true))
status=0
for h in "${harnesses[@]}"; do
  name=${h#fuzz_}
  mkdir -p "out/$name" "out/$name-crashes" "corpus/$name"
  echo "== $h for ${seconds}s"
  set +e
  ASAN_OPTIONS=detect_leaks=0:allocator_may_return_null=1 \
  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  QT_QPA_PLATFORM=offscreen \
    "../build-fuzz/$h" -max_total_time="$seconds" -rss_limit_mb=4096 -timeout=20 \
      -artifact_prefix="out/$name-crashes/" -print_final_stats=1 "out/$name" "corpus/$name" \
      >"out/$name.log" 2>&1
  rc=$?
  set -e
  grep -E "^(stat::number_of_executed_units|stat::peak_rss_mb|==[0-9]+==|SUMMARY|.*runtime error|artifact_prefix|Test unit written|Done )" \
    "out/$name.log" || true
  if [ $rc -ne 0 ]; then
    echo "!! $h stopped with status $rc: see fuzz/out/$name.log"
    status=1
  fi
done
exit $status
