#!/usr/bin/env bash
# The batch analysis and the report side by side, the themes that multiply their names up to
# the memory budget, a name of hundreds of megabytes, and the fuzz rate: time and peak memory
# against their targets. Run by bench/run.sh after its own tables, or alone:
#   bench/memory.sh BIN_DIR WORK_DIR [--quick]
# BIN_DIR holds a Release build of vlanalyse, vlgentheme and vlreadlines.
set -euo pipefail
bin=$1
work=$2
quick=${3:-}
root=$(cd "$(dirname "$0")/.." && pwd)

sizes=(100000 1000000)
name_mb=200
if [ "$quick" = --quick ]; then
  sizes=(2000 20000)
  name_mb=5
fi

calc() { awk "BEGIN { printf \"%.6g\", ($1) }"; }
verdict() { if [ "$(calc "$1")" = 1 ]; then echo "met"; else echo "MISSED"; fi; }

# Runs a command under GNU time; prints "wall cpu peakKB status". Best (least processor time)
# of the given number of runs.
measure() {
  local runs=$1 best_cpu="" line status
  shift
  for _ in $(seq "$runs"); do
    status=0
    /usr/bin/time -f '%e %U %S %M' -o "$work/time" "$@" >/dev/null 2>"$work/stderr" || status=$?
    line=$(tail -n 1 "$work/time")
    local cpu
    cpu=$(echo "$line" | awk '{ print $2 + $3 }')
    if [ -z "$best_cpu" ] || [ "$(calc "$cpu < $best_cpu")" = 1 ]; then
      best_cpu=$cpu
      best="$(echo "$line" | awk '{ print $1 }') $cpu $(echo "$line" | awk '{ print $4 }') $status"
    fi
  done
  echo "$best"
}

read_seconds() {
  local best="" t
  for _ in 1 2 3; do
    t=$("$bin/vlreadlines" "$1" | cut -d' ' -f1)
    if [ -z "$best" ] || [ "$(calc "$t < $best")" = 1 ]; then best=$t; fi
  done
  echo "$best"
}

echo
echo "Load average at the start: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) processors"

# 1. Batch (--properties) and report on the same themes. Pictures are not on disk, so the
#    report lists every one as missing.
echo
echo "Batch (--batch --properties) and report (--check) on the same theme; times best of"
echo "3 (2 at a million objects), processor seconds; peaks in MB:"
printf '%8s %9s %8s %7s %8s %8s %8s %8s %8s %8s %7s %7s %7s %8s\n' objects shape "file MB" \
  "read s" "batch s" "b wall" "b peak" "check s" "c wall" "c peak" b/read "c/b t" "c/b m" \
  "2.5f+40"
declare -A bcpu cpeak bpeak ccpu fsize rsec
shape_names=(ordered shuffled comments)
shape_options=("--depth 8" "--depth 8 --shuffled" "--depth 8 --comments 1")
for n in "${sizes[@]}"; do
  runs=3
  if [ "$n" -ge 1000000 ]; then runs=2; fi
  for k in "${!shape_names[@]}"; do
    shape=${shape_names[$k]}
    theme=$work/side-$n-$shape.INI
    # shellcheck disable=SC2086 # the options are words
    "$bin/vlgentheme" "$theme" --objects "$n" --seed "$n" ${shape_options[$k]}
    bytes=$(stat -c %s "$theme")
    read_s=$(read_seconds "$theme")
    read -r bw bc bp _ <<<"$(measure $runs "$bin/vlanalyse" --batch --properties --output /dev/null \
      "$theme")"
    read -r cw cc cp _ <<<"$(measure $runs "$bin/vlanalyse" --check "$theme")"
    key=$n-$shape
    bcpu[$key]=$bc
    ccpu[$key]=$cc
    bpeak[$key]=$bp
    cpeak[$key]=$cp
    fsize[$key]=$bytes
    rsec[$key]=$read_s
    printf '%8s %9s %8.1f %7.3f %8.2f %8.2f %8.1f %8.2f %8.2f %8.1f %7.1f %7.2f %7.2f %8.1f\n' \
      "$n" "$shape" "$(calc "$bytes / 1048576")" "$read_s" "$bc" "$bw" \
      "$(calc "$bp / 1024")" "$cc" "$cw" "$(calc "$cp / 1024")" "$(calc "$bc / $read_s")" \
      "$(calc "$cc / $bc")" "$(calc "$cp / $bp")" "$(calc "2.5 * $bytes / 1048576 + 40")"
    rm -f "$theme"
  done
done
small=${sizes[0]}
large=${sizes[-1]}
echo "Targets:"
for shape in "${shape_names[@]}"; do
  key=$large-$shape
  echo "  $shape, $large objects: batch within 6x the line read:" \
    "$(calc "${bcpu[$key]} / ${rsec[$key]}")x, $(verdict "${bcpu[$key]} <= 6 * ${rsec[$key]}")"
  echo "  $shape, $large objects: batch peak within 2.5x the file + 40 MB:" \
    "$(calc "${bpeak[$key]} / 1024") MB, $(verdict "${bpeak[$key]} <= 2.5 * ${fsize[$key]} / 1024 + 40 * 1024")"
  g=$(calc "${bcpu[$key]} / ${bcpu[$small-$shape]}")
  echo "  $shape: growth $small to $large at most 11 by processor time: $g, $(verdict "$g <= 11")"
  for n in "${sizes[@]}"; do
    key=$n-$shape
    echo "  $shape, $n objects: report within 1.3x the batch:" \
      "time $(calc "${ccpu[$key]} / ${bcpu[$key]}")x, peak $(calc "${cpeak[$key]} / ${bpeak[$key]}")x," \
      "$(verdict "${ccpu[$key]} <= 1.3 * ${bcpu[$key]} && ${cpeak[$key]} <= 1.3 * ${bpeak[$key]}")"
  done
done

# 2. Themes whose names multiply, to the budget's error: at the default budget and at 256M.
"$(dirname "$0")/blowups.sh" "$bin" "$work" "$quick"
: >"$work/xx20.INI"
for _ in $(seq 20); do printf 'OBJID X\r\nPARENTID 0\r\n' >>"$work/xx20.INI"; done
for _ in $(seq 20); do printf 'OBJID X\r\nPARENTID X\r\n' >>"$work/xx20.INI"; done
printf '!OBJECT\r\n' >>"$work/xx20.INI"

# A generated theme with the multiplying names after it: the tables of the whole analysis
# count against a small budget too.
if [ "$quick" != --quick ]; then
  "$bin/vlgentheme" "$work/big.INI" --objects 1000000 --depth 8 --seed 1000000
  for _ in $(seq 22); do printf 'OBJID X\r\nPARENTID 0\r\n' >>"$work/big.INI"; done
  printf 'OBJID X\r\nPARENTID X\r\n!OBJECT\r\n' >>"$work/big.INI"
  file_mb=$(calc "$(stat -c %s "$work/big.INI") / 1048576")
  for budget in 64 256; do
    read -r _ c p _ <<<"$(measure 1 "$bin/vlanalyse" --batch --properties --output /dev/null \
      --max-memory "${budget}M" "$work/big.INI")"
    echo "  1,000,000 objects and the names after them at ${budget}M: $c s, peak" \
      "$(calc "$p / 1024") MB, allowed $(calc "$budget + $file_mb + 64") MB," \
      "$(verdict "$p / 1024 <= $budget + $file_mb + 64")"
  done
  rm -f "$work/big.INI"
fi

# Under an address-space limit (as shared machines set) the default budget is what the limit
# leaves: the budget's error, not a failed allocation.
limited=$( (ulimit -v 8388608 && /usr/bin/time -f '%e %U %S %M' -o "$work/time" \
  "$bin/vlanalyse" --batch --max-memory 12G "$work/xx20.INI" 2>&1 >/dev/null) || true)
echo "xx20 at --max-memory 12G under ulimit -v 8G: $(awk '{ print $2 + $3 }' "$work/time") s:" \
  "${limited:0:60}..."
limited=$( (ulimit -v 8388608 && /usr/bin/time -f '%e %U %S %M' -o "$work/time" \
  "$bin/vlanalyse" --batch "$work/xx20.INI" 2>&1 >/dev/null) || true)
echo "xx20 at the default budget under ulimit -v 8G: $(awk '{ print $2 + $3 }' "$work/time") s:" \
  "${limited:0:60}..."
rm -f "$work/xx20.INI"

# 3. One object whose name is name_mb megabytes long.
name=$work/name.INI
{
  printf 'OBJECT\r\nOBJID '
  head -c "$((name_mb * 1048576))" /dev/zero | tr '\0' N
  printf '\r\nPARENTID 0\r\n!OBJECT\r\n'
} >"$name"
name_bytes=$(stat -c %s "$name")
echo
echo "One object whose name is $name_mb MB long (3x the file: $(calc "3 * $name_bytes / 1048576") MB):"
read -r _ c p _ <<<"$(measure 1 sh -c '"$0" --batch "$1" | cat >/dev/null' "$bin/vlanalyse" "$name")"
echo "  --batch to a pipe: $c s, peak $(calc "$p / 1024") MB of the analyser only: see below"
read -r _ c p _ <<<"$(measure 1 "$bin/vlanalyse" --batch "$name")"
echo "  --batch to /dev/null: $c s, peak $(calc "$p / 1024") MB," \
  "$(verdict "$p * 1024 <= 3 * $name_bytes")"
read -r _ c p _ <<<"$(measure 1 "$bin/vlanalyse" --batch --output "$work/name-out.txt" "$name")"
echo "  --batch --output FILE: $c s, peak $(calc "$p / 1024") MB," \
  "$(verdict "$p * 1024 <= 3 * $name_bytes")"
rm -f "$work/name-out.txt"
read -r _ c p _ <<<"$(measure 1 "$bin/vlanalyse" --check "$name")"
echo "  --check: $c s, peak $(calc "$p / 1024") MB, $(verdict "$p * 1024 <= 3 * $name_bytes")"
rm -f "$name"

# 4. The theme fuzz harness's rate over 20 seconds from a fresh start.
echo
if command -v clang++-14 >/dev/null; then
  rm -rf "$root/fuzz/out/fuzz_theme" "$root/fuzz/out/fuzz_theme-crashes"
  "$root/fuzz/run.sh" 20 theme >"$work/fuzz.txt" 2>&1 || true
  grep -E "inputs|scratch|per processor" "$work/fuzz.txt" | sed 's/^/  /' || tail -n 5 "$work/fuzz.txt"
else
  echo "Fuzz rate: skipped, clang missing"
fi
echo "Load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
