#!/usr/bin/env bash
# Builds the analyser in Release (build-bench/) and prints how the batch analysis scales with
# the size of a theme, beside the plain reference analysis and beside merely reading the
# file's lines, then checks the timings against their targets; then the report (--check)
# beside the batch on the same themes, and the language server (--lsp) beside the report.
#   bench/run.sh            every size, the reference up to the first size it cannot finish
#   bench/run.sh --quick    small sizes only, to try the script out
#   bench/run.sh --memory   only the tables of bench/memory.sh: batch and report side by side,
#                           names that multiply to the memory budget, a huge name, fuzz rates
#   bench/run.sh --blowups [BEFORE_BIN_DIR]
#                           only the names that multiply (bench/blowups.sh), beside another
#                           build's vlanalyse when its folder is given
#   bench/run.sh --window [--quick]
#                           only the window following the theme (bench/window.sh): reload,
#                           find and thumbnails, offscreen and under Xvfb
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

sizes=(1000 2000 5000 10000 20000 100000 1000000)
window_sizes=" 20000 100000 1000000 "
lsp_sizes=(10000 100000)
chain_levels=50000
long_line_mb=200
literal_limit=60 # seconds the plain reference may take for one size
if [ "${1:-}" = "--quick" ]; then
  sizes=(200 1000 2000)
  window_sizes=" 2000 "
  lsp_sizes=(2000)
  chain_levels=2000
  long_line_mb=5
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
  vlwindowtime vllspbench \
  -j"$(nproc)" >/dev/null
bin=$root/build-bench

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if [ "${1:-}" = "--blowups" ]; then
  bench/blowups.sh "$bin" "$work" "" "${2:-}"
  exit 0
fi
if [ "${1:-}" = "--memory" ]; then
  bench/memory.sh "$bin" "$work"
  exit 0
fi
if [ "${1:-}" = "--window" ]; then
  bench/window.sh "$bin" "$work" "${2:-}"
  exit 0
fi

now() { date +%s.%N; }
# Arithmetic on decimals: calc "EXPRESSION" prints its value.
calc() { awk "BEGIN { printf \"%.6g\", ($1) }"; }

# Best wall time of five batch runs of a theme, the processor time (user + system) of that
# run, then the peak memory (KB) of the last run. Two runs for the largest sizes.
time_batch() {
  local file=$1 runs=5 best="" cpu="" start end t
  if [ "$(stat -c %s "$file")" -gt 100000000 ]; then runs=2; fi
  for _ in $(seq "$runs"); do
    start=$(now)
    /usr/bin/time -f '%M %U %S' -o "$work/mem" \
      "$bin/vlanalyse" --batch --properties --output "$work/out.txt" "$file" >/dev/null
    end=$(now)
    t=$(calc "$end - $start")
    if [ -z "$best" ] || [ "$(calc "$t < $best")" = 1 ]; then
      best=$t
      cpu=$(tail -n 1 "$work/mem" | awk '{ print $2 + $3 }')
    fi
  done
  echo "$best $cpu $(tail -n 1 "$work/mem" | cut -d' ' -f1)"
}

# Peak memory (KB) and wall time of the batch printing a theme's outline to standard output.
peak_to_stdout() {
  local start end
  start=$(now)
  /usr/bin/time -f %M -o "$work/mem" "$bin/vlanalyse" --batch "$1" >/dev/null 2>&1 || true
  end=$(now)
  echo "$(tail -n 1 "$work/mem") $(calc "$end - $start")"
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

declare -A batch cpu reading literal bytes peak window window_gaps check check_peak problems
literal_gave_up=0
largest_literal=""

printf '\n%9s %9s %10s %10s %8s %10s %9s %12s %10s %10s\n' objects "file MB" "read s" "batch s" \
  "cpu s" "batch/read" "peak MB" "reference s" "ref/batch" "window s"
for n in "${sizes[@]}"; do
  theme=$work/theme$n.INI
  "$bin/vlgentheme" "$theme" --objects "$n" --depth 8 --seed "$n"
  bytes[$n]=$(stat -c %s "$theme")
  reading[$n]=$(time_read "$theme")
  read -r batch[$n] cpu[$n] peak[$n] <<<"$(time_batch "$theme")"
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
  window[$n]="-"
  if [[ $window_sizes == *" $n "* ]]; then
    # First line: Analyse s, analyse-gap s, properties s, properties-gap s.
    line=$(QT_QPA_PLATFORM=offscreen "$bin/vlwindowtime" "$theme" 2>/dev/null | head -n 1 ||
      true)
    window[$n]=$(echo "${line:-failed}" | cut -d' ' -f1)
    window_gaps[$n]=$(echo "$line" | awk '{ print $3, $7 }')
  fi
  ratio="-"
  case ${literal[$n]} in -|\>*) ;; *) ratio=$(calc "${literal[$n]} / ${batch[$n]}") ;; esac
  printf '%9s %9.2f %10.4f %10.4f %8.2f %10.1f %9.1f %12s %10s %10s\n' "$n" \
    "$(calc "${bytes[$n]} / 1048576")" "${reading[$n]}" "${batch[$n]}" "${cpu[$n]}" \
    "$(calc "${batch[$n]} / ${reading[$n]}")" "$(calc "${peak[$n]} / 1024")" "${literal[$n]}" \
    "$ratio" "${window[$n]}"
  # The largest themes take room: gone once measured.
  if [ "${bytes[$n]}" -gt 10000000 ]; then rm -f "$theme"; fi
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

# Other shapes of the largest theme: names in random order (siblings unsorted, lookups far
# apart), every object at the top level, a comment on every object.
shape_objects=${sizes[-1]}
declare -A shape_batch shape_cpu shape_peak shape_bytes
shape_names=(shuffled wide comments)
shape_options=("--shuffled --depth 8" "--depth 1" "--depth 8 --comments 1")
printf '\nOther shapes of %s objects:\n%10s %9s %10s %8s %9s %10s\n' "$shape_objects" shape \
  "file MB" "batch s" "cpu s" "peak MB" "limit MB"
for k in "${!shape_names[@]}"; do
  name=${shape_names[$k]}
  theme=$work/shape-$name.INI
  # shellcheck disable=SC2086 # the options are words
  "$bin/vlgentheme" "$theme" --objects "$shape_objects" --seed 5 ${shape_options[$k]}
  shape_bytes[$name]=$(stat -c %s "$theme")
  read -r shape_batch[$name] shape_cpu[$name] shape_peak[$name] <<<"$(time_batch "$theme")"
  printf '%10s %9.2f %10.4f %8.2f %9.1f %10.1f\n' "$name" \
    "$(calc "${shape_bytes[$name]} / 1048576")" "${shape_batch[$name]}" "${shape_cpu[$name]}" \
    "$(calc "${shape_peak[$name]} / 1024")" "$(calc "3 * ${shape_bytes[$name]} / 1048576 + 40")"
  rm -f "$theme"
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

# Hostile inputs, printed to standard output: the chains' outline (every line indented by its
# level), and one long line holding several keywords, which ends in an error.
read -r chain_stdout_kb chain_stdout_s <<<"$(peak_to_stdout "$chain")"
chain_bytes=$(stat -c %s "$chain")
long_line=$work/longline.INI
{
  printf 'OBJECT OBJID PARENTID COMMENTS IMAGEFILE '
  head -c "$((long_line_mb * 1048576))" /dev/zero | tr '\0' x
  printf '\r\n'
} >"$long_line"
read -r long_line_kb long_line_s <<<"$(peak_to_stdout "$long_line")"
long_line_bytes=$(stat -c %s "$long_line")
rm -f "$long_line"
printf 'Two chains of %s to standard output: %.2f s, peak %.1f MB (file %.1f MB)\n' \
  "$chain_levels" "$chain_stdout_s" "$(calc "$chain_stdout_kb / 1024")" \
  "$(calc "$chain_bytes / 1048576")"
printf 'One line of %s MB with five keywords: %.2f s, peak %.1f MB\n' "$long_line_mb" \
  "$long_line_s" "$(calc "$long_line_kb / 1024")"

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
if [ -n "${batch[1000000]:-}" ]; then
  echo "  1,000,000 objects with --properties within 4 s: ${batch[1000000]} s" \
    "(processor ${cpu[1000000]} s), $(verdict "${batch[1000000]} <= 4")"
fi
for pair in "10000 100000" "100000 1000000"; do
  read -r small large <<<"$pair"
  if [ -n "${batch[$small]:-}" ] && [ -n "${batch[$large]:-}" ]; then
    g=$(calc "${batch[$large]} / ${batch[$small]}")
    gc=$(calc "${cpu[$large]} / ${cpu[$small]}")
    echo "  growth $large / $small at most 11: $g (processor time $gc), $(verdict "$g <= 11")"
  fi
done
if [ -n "${batch[100000]:-}" ]; then
  r=$(calc "${batch[100000]} / ${reading[100000]}")
  echo "  within 6x of reading the lines at 100,000 objects: ${r}x, $(verdict "$r <= 6")"
fi
for n in "${sizes[@]}"; do
  if [ "$n" -ge 100000 ]; then
    limit_kb=$(calc "3 * ${bytes[$n]} / 1024 + 40 * 1024")
    echo "  peak memory at $n objects under 3x the file + 40 MB:" \
      "$(calc "${peak[$n]} / 1024") MB of $(calc "$limit_kb / 1024") MB," \
      "$(verdict "${peak[$n]} < $limit_kb")"
  fi
done
for hostile in "chains $chain_stdout_kb $chain_bytes" "long-line $long_line_kb $long_line_bytes"; do
  read -r name kb file_bytes <<<"$hostile"
  limit_kb=$(calc "3 * $file_bytes / 1024 + 40 * 1024")
  echo "  peak memory of $name to standard output under 3x the file + 40 MB:" \
    "$(calc "$kb / 1024") MB of $(calc "$limit_kb / 1024") MB, $(verdict "$kb < $limit_kb")"
done
echo "  nesting $((2 * chain_levels)) levels within 10 s: $chain_time s," \
  "$(verdict "$chain_time <= 10")"
for n in $window_sizes; do
  if [ -n "${batch[$n]:-}" ] && [ "${window[$n]}" != failed ]; then
    echo "  window analysis of $n objects within 1.5x batch: ${window[$n]} s," \
      "$(verdict "${window[$n]} <= 1.5 * ${batch[$n]}")"
    read -r gap_analyse gap_properties <<<"${window_gaps[$n]}"
    echo "  window repaints at $n objects at least every 100 ms: longest gap" \
      "${gap_analyse} s in Analyse, ${gap_properties} s in Add Properties," \
      "$(verdict "$gap_analyse <= 0.1 && $gap_properties <= 0.1")"
  fi
done

# The language server holding each theme (vllspbench): diagnostics after a one-character
# change beside --check on the same file, the server's memory beside --check's peak, and 200
# letters typed 20 ms apart into the smallest.
echo
echo "The language server (vlanalyse --lsp) beside the report (vlanalyse --check):"
printf '%9s %9s %9s %9s %9s %9s %9s %10s %10s\n' objects "check s" "check cpu" "check MB" \
  "open s" "change s" "change cpu" "server MB" "server pk"
for n in "${lsp_sizes[@]}"; do
  theme=$work/lsp$n.INI
  "$bin/vlgentheme" "$theme" --objects "$n" --depth 8 --seed "$n"
  typing=()
  if [ "$n" = "${lsp_sizes[0]}" ]; then typing=(--typing); fi
  "$bin/vllspbench" "$bin/vlanalyse" "$theme" "${typing[@]}" >"$work/lsp.txt"
  read -r _ c_s c_cpu c_mb o_s ch_s ch_cpu s_mb s_pk <"$work/lsp.txt"
  printf '%9s %9.3f %9.3f %9.1f %9.3f %9.3f %9.3f %10.1f %10.1f\n' "$n" "$c_s" "$c_cpu" \
    "$c_mb" "$o_s" "$ch_s" "$ch_cpu" "$s_mb" "$s_pk"
  echo "  targets: change within $([ "$n" -ge 100000 ] && echo 2 || echo 0.2) s after the" \
    "150 ms pause: $(calc "$ch_s - 0.15") s," \
    "$(verdict "$ch_s - 0.15 <= $([ "$n" -ge 100000 ] && echo 2 || echo 0.2)");" \
    "server within 2x the report's peak: $(calc "$s_mb / $c_mb")x, $(verdict "$s_mb <= 2 * $c_mb")"
  if read -r _ after published back reflects < <(sed -n 2p "$work/lsp.txt"); then
    echo "  200 letters typed 20 ms apart: last diagnostics ${after} s after the last letter," \
      "${published} published, ${back} out of order, last text shown: ${reflects}," \
      "$(verdict "$after <= 1 && $back == 0 && $reflects == 1")"
  fi
  rm -f "$theme"
done

# The window following the theme: the reload after a save, find and thumbnails, offscreen and
# under Xvfb.
bench/window.sh "$bin" "$work" "${1:-}"

# Batch and report side by side, names that multiply to the memory budget, the huge name and
# the fuzz rate.
bench/memory.sh "$bin" "$work" "${1:-}"
