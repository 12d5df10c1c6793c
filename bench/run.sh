#!/usr/bin/env bash
# Builds the analyser in Release (build-bench/) and prints how the batch analysis scales with
# the size of a theme, beside the plain reference analysis and beside merely reading the
# file's lines, then checks the timings against their targets; then the report (--check)
# beside the batch on the same themes.
#   bench/run.sh            every size, the reference up to the first size it cannot finish
#   bench/run.sh --quick    small sizes only, to try the script out
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

sizes=(1000 2000 5000 10000 20000 100000)
chain_levels=50000
literal_limit=60 # seconds the plain reference may take for one size
if [ "${1:-}" = "--quick" ]; then
  sizes=(200 1000 2000)
  chain_levels=2000
fi

if [ ! -x /usr/bin/time ]; then
  echo "Installing GNU time to measure peak memory..."
  if [ "$(id -u)" -eq 0 ]; then sudo_cmd=(); else sudo_cmd=(sudo); fi
  "${sudo_cmd[@]}" apt-get update -qq >/dev/null
  "${sudo_cmd[@]}" apt-get install -y -qq time >/dev/null
fi

echo "Building in build-bench/ (Release)..."
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-bench --target vlanalyse vlanalysetime vlgentheme vlreadlines vlliteral \
  vlwindowtime \
  -j"$(nproc)" >/dev/null
bin=$root/build-bench

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

now() { date +%s.%N; }
# Arithmetic on decimals: calc "EXPRESSION" prints its value.
calc() { awk "BEGIN { printf \"%.6g\", ($1) }"; }

# Best wall time of five batch runs of a theme, then the peak memory (KB) of the last run.
time_batch() {
  local file=$1 best="" start end t
  for _ in 1 2 3 4 5; do
    start=$(now)
    /usr/bin/time -f %M -o "$work/mem" \
      "$bin/vlanalyse" --batch --properties --output "$work/out.txt" "$file" >/dev/null
    end=$(now)
    t=$(calc "$end - $start")
    if [ -z "$best" ] || [ "$(calc "$t < $best")" = 1 ]; then best=$t; fi
  done
  echo "$best $(tail -n 1 "$work/mem")"
}

# Best wall time of five runs of the report on a theme (vlanalyse --check), then its peak
# memory (KB) and the number of problems it listed.
time_check() {
  local file=$1 best="" start end t
  for _ in 1 2 3 4 5; do
    start=$(now)
    /usr/bin/time -f %M -o "$work/mem" "$bin/vlanalyse" --check "$file" >"$work/check.txt" || true
    end=$(now)
    t=$(calc "$end - $start")
    if [ -z "$best" ] || [ "$(calc "$t < $best")" = 1 ]; then best=$t; fi
  done
  echo "$best $(tail -n 1 "$work/mem") $(($(wc -l <"$work/check.txt") - 1))"
}

# Best of five in-process times of reading the file's lines.
time_read() {
  local file=$1 best="" t
  for _ in 1 2 3 4 5; do
    t=$("$bin/vlreadlines" "$file" | cut -d' ' -f1)
    if [ -z "$best" ] || [ "$(calc "$t < $best")" = 1 ]; then best=$t; fi
  done
  echo "$best"
}

declare -A batch reading literal bytes peak check check_peak problems
literal_gave_up=0
largest_literal=""

printf '\n%9s %9s %10s %10s %10s %9s %12s %10s %10s\n' objects "file MB" "read s" "batch s" \
  "batch/read" "peak MB" "reference s" "ref/batch" "window s"
for n in "${sizes[@]}"; do
  theme=$work/theme$n.INI
  "$bin/vlgentheme" "$theme" --objects "$n" --depth 8 --seed "$n"
  bytes[$n]=$(stat -c %s "$theme")
  reading[$n]=$(time_read "$theme")
  read -r batch[$n] peak[$n] <<<"$(time_batch "$theme")"
  read -r check[$n] check_peak[$n] problems[$n] <<<"$(time_check "$theme")"
  literal[$n]="-"
  # The reference grows with the square of the size at least: past a minute it is not run.
  if [ -n "$largest_literal" ] && [ "$(calc "${literal[$largest_literal]} * ($n / \
    $largest_literal) ^ 2 > 4 * $literal_limit")" = 1 ]; then
    literal_gave_up=1
  fi
  if [ "$literal_gave_up" = 0 ]; then
    if out=$(timeout "$literal_limit" "$bin/vlliteral" "$theme"); then
      literal[$n]=$(echo "$out" | cut -d' ' -f1)
      largest_literal=$n
    else
      literal[$n]=">$literal_limit"
      literal_gave_up=1
    fi
  fi
  window="-"
  if [ "$n" = 20000 ]; then
    window=$(QT_QPA_PLATFORM=offscreen "$bin/vlwindowtime" "$theme" 2>/dev/null || echo failed)
    window_time=$window
  fi
  ratio="-"
  case ${literal[$n]} in -|\>*) ;; *) ratio=$(calc "${literal[$n]} / ${batch[$n]}") ;; esac
  printf '%9s %9.2f %10.4f %10.4f %10.1f %9.1f %12s %10s %10s\n' "$n" \
    "$(calc "${bytes[$n]} / 1048576")" "${reading[$n]}" "${batch[$n]}" \
    "$(calc "${batch[$n]} / ${reading[$n]}")" "$(calc "${peak[$n]} / 1024")" "${literal[$n]}" \
    "$ratio" "$window"
done

# The report reads and analyses the theme as the batch does, then looks for every picture
# (none of the generated ones exists, so each is listed as missing) and explains the outline.
printf '\nThe report (vlanalyse --check) beside the batch analysis:\n'
printf '%9s %10s %10s %10s %12s %9s %9s\n' objects problems "batch s" "check s" "check/batch" \
  "batch MB" "check MB"
for n in "${sizes[@]}"; do
  printf '%9s %10s %10.4f %10.4f %12.2f %9.1f %9.1f\n' "$n" "${problems[$n]}" "${batch[$n]}" \
    "${check[$n]}" "$(calc "${check[$n]} / ${batch[$n]}")" "$(calc "${peak[$n]} / 1024")" \
    "$(calc "${check_peak[$n]} / 1024")"
done

# The outline of a chain carries one blank per level on every line: for two chains of 50,000
# that is gigabytes of blanks, whatever the analysis costs. So the deep theme is timed without
# writing its outline: read, Analyse and Add Properties in one process.
chain=$work/chains.INI
"$bin/vlgentheme" "$chain" --chains "$chain_levels"
/usr/bin/time -f %M -o "$work/mem" "$bin/vlanalysetime" "$chain" >"$work/chain.txt"
read -r chain_time _ chain_read _ chain_analyse _ chain_properties _ <"$work/chain.txt"
printf '\nTwo chains of %s nested objects, without writing the outline: %.3f s (read %.3f,' \
  "$chain_levels" "$chain_time" "$chain_read"
printf ' Analyse %.3f, Add Properties %.3f), peak %.1f MB\n' "$chain_analyse" \
  "$chain_properties" "$(calc "$(tail -n 1 "$work/mem") / 1024")"

# The targets, on the sizes they name (the quick run checks what it has).
verdict() { if [ "$(calc "$1")" = 1 ]; then echo "met"; else echo "MISSED"; fi; }
echo
echo "Targets:"
largest=${sizes[-1]}
if [ -n "${batch[20000]:-}" ]; then
  echo "  20,000 objects in batch under 0.5 s: ${batch[20000]} s, $(verdict "${batch[20000]} < 0.5")"
fi
if [ -n "$largest_literal" ]; then
  r=$(calc "${literal[$largest_literal]} / ${batch[$largest_literal]}")
  echo "  100x the reference at $largest_literal objects (largest it finished within" \
    "${literal_limit} s): ${r}x, $(verdict "$r >= 100")"
fi
if [ -n "${batch[10000]:-}" ] && [ -n "${batch[100000]:-}" ]; then
  g=$(calc "${batch[100000]} / ${batch[10000]}")
  echo "  growth 100,000 / 10,000 at most 12: $g, $(verdict "$g <= 12")"
fi
r=$(calc "${batch[$largest]} / ${reading[$largest]}")
echo "  within 20x of reading the lines at $largest objects: ${r}x, $(verdict "$r <= 20")"
echo "  nesting $((2 * chain_levels)) levels within 10 s: $chain_time s," \
  "$(verdict "$chain_time <= 10")"
limit_kb=$(calc "8 * ${bytes[$largest]} / 1024 + 60 * 1024")
echo "  peak memory at $largest objects under 8x the file + 60 MB:" \
  "$(calc "${peak[$largest]} / 1024") MB of $(calc "$limit_kb / 1024") MB," \
  "$(verdict "${peak[$largest]} < $limit_kb")"
if [ -n "${window_time:-}" ] && [ "$window_time" != failed ]; then
  echo "  window analysis of 20,000 objects within 2x batch: $window_time s," \
    "$(verdict "$window_time <= 2 * ${batch[20000]}")"
fi
