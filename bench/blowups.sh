#!/usr/bin/env bash
# Themes whose names multiply, run to the memory budget's error at the default budget and at
# 256M: processor time and peak, flagged where they pass their targets (3 s at the default
# budget, 0.5 s at 256M, a peak within the budget + the file + 64 MB). Given a second build,
# each run is made with it too, just before, so that the two stand side by side.
#   bench/blowups.sh BIN_DIR WORK_DIR [--quick] [BEFORE_BIN_DIR]
# BIN_DIR holds a Release build of vlanalyse and vlgentheme. Runs at the default budget take
# about an eighth of the machine's memory each; they run one at a time.
set -euo pipefail
bin=$1
work=$2
quick=${3:-}
before=${4:-}

nasty_sizes=(1000 2000 5000 10000 20000)
if [ "$quick" = --quick ]; then nasty_sizes=(1000 2000); fi

calc() { awk "BEGIN { printf \"%.6g\", ($1) }"; }

# Runs vlanalyse under GNU time; prints "cpu peakMB result".
run() {
  local analyser=$1 status=0 result="done"
  shift
  /usr/bin/time -f '%U %S %M' -o "$work/blowup-time" "$analyser" --batch --properties \
    --output /dev/null "$@" >/dev/null 2>"$work/blowup-stderr" || status=$?
  if grep -q "memory budget" "$work/blowup-stderr"; then
    result=budget
  elif grep -q "List index out of bounds" "$work/blowup-stderr"; then
    result=list
  elif [ "$status" != 0 ]; then result=error; fi
  tail -n 1 "$work/blowup-time" | awk -v r="$result" '{ printf "%.2f %.1f %s\n", $1 + $2, $3 / 1024, r }'
}

themes=()
for n in "${nasty_sizes[@]}"; do
  for seed in "$n" "$((n + 2))"; do
    "$bin/vlgentheme" "$work/nasty-$n-$seed.INI" --objects "$n" --depth 8 --seed "$seed" --nasty
    themes+=("nasty-$n-$seed")
  done
done
object() { printf 'OBJID %s\r\nPARENTID %s\r\n' "$1" "$2"; }
{
  for _ in $(seq 20); do object X 0; done
  for _ in $(seq 20); do object X X; done
  printf '!OBJECT\r\n'
} >"$work/xx20.INI"
{
  for _ in $(seq 22); do object X 0; done
  object X X
  printf '!OBJECT\r\n'
} >"$work/x22.INI"
{
  for _ in $(seq 1000); do object X 0; done
  for i in $(seq 1000); do object "Y$i" X; done
  printf '!OBJECT\r\n'
} >"$work/comb.INI"
themes+=(xx20 x22 comb)

default_mb=$(awk '/MemTotal/ { printf "%d", $2 / 8 / 1024 }' /proc/meminfo)
echo
echo "Names that multiply, to the memory budget's error (processor seconds, peaks in MB;"
echo "default budget $default_mb MB; 'over' is the peak less the budget and the file):"
if [ -n "$before" ]; then
  printf '%-16s %7s %17s %17s %7s %17s %17s %7s  %s\n' theme result "default s bef/aft" \
    "peak bef/aft" over "256M s bef/aft" "peak bef/aft" over flags
else
  printf '%-16s %7s %10s %8s %7s %8s %8s %7s  %s\n' theme result "default s" peak over \
    "256M s" peak over flags
fi
missed=0
for name in "${themes[@]}"; do
  theme=$work/$name.INI
  file_mb=$(calc "$(stat -c %s "$theme") / 1048576")
  flags=""
  row=()
  for budget in default 256; do
    limit=()
    budget_mb=$default_mb
    if [ "$budget" = 256 ]; then
      limit=(--max-memory 256M)
      budget_mb=256
    fi
    old=""
    if [ -n "$before" ]; then old=$(run "$before/vlanalyse" "$theme" ${limit[@]+"${limit[@]}"}); fi
    read -r cpu peak result <<<"$(run "$bin/vlanalyse" "$theme" ${limit[@]+"${limit[@]}"})"
    over=$(calc "$peak - $budget_mb - $file_mb")
    target=3
    if [ "$budget" = 256 ]; then target=0.5; fi
    if [ "$(calc "$cpu > $target")" = 1 ]; then flags+=" over ${target}s at $budget"; fi
    if [ "$(calc "$over > 64")" = 1 ]; then flags+=" peak over at $budget"; fi
    if [ -n "$before" ]; then
      read -r ocpu opeak _ <<<"$old"
      row+=("$(printf '%8.2f/%-8.2f %8.1f/%-8.1f %7.1f' "$ocpu" "$cpu" "$opeak" "$peak" "$over")")
    else
      row+=("$(printf '%10.2f %8.1f %7.1f' "$cpu" "$peak" "$over")")
    fi
  done
  if [ -n "$flags" ] && [ "$result" != list ]; then missed=$((missed + 1)); fi
  printf '%-16s %7s %s %s  %s\n' "$name" "$result" "${row[0]}" "${row[1]}" "${flags:-ok}"
  rm -f "$theme"
done
echo "Targets: within 3 s at the default budget and 0.5 s at 256M, peak within the budget +" \
  "the file + 64 MB: $([ "$missed" = 0 ] && echo met || echo "MISSED by $missed themes")"
