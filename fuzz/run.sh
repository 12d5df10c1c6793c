#!/usr/bin/env bash
# Builds the fuzz harnesses with clang and runs each for the given seconds (default 60).
#   fuzz/run.sh [SECONDS] [HARNESS ...]
set -euo pipefail
cd "$(dirname "$0")"
seconds=${1:-60}
shift || true
../scripts/install-deps.sh clang-14 libclang-rt-14-dev
CXX=clang++-14 cmake -S . -B ../build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build ../build-fuzz -j"$(nproc)" >/dev/null
harnesses=("$@")
[ ${#harnesses[@]} -gt 0 ] || harnesses=($(cd ../build-fuzz && ls fuzz_* 2>/dev/null || true))
mkdir -p out
for h in "${harnesses[@]}"; do
  name=${h#fuzz_}
  mkdir -p "out/$name" "corpus/$name" "crashes/$name"
  echo "== $h for ${seconds}s"
  ASAN_OPTIONS=detect_leaks=0:allocator_may_return_null=1 \
  QT_QPA_PLATFORM=offscreen \
    "../build-fuzz/$h" -max_total_time="$seconds" -rss_limit_mb=4096 -timeout=20 \
      -artifact_prefix="crashes/$name/" -print_final_stats=1 "out/$name" "corpus/$name" 2>&1 |
    grep -E "^(stat::number_of_executed_units|stat::peak_rss_mb|==|SUMMARY|artifact_prefix|Test unit written)" || true
done
