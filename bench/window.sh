#!/usr/bin/env bash
# The window following the theme: the reload after a save against the same three commands by
# hand, finding a node in either tree, and the repaint gaps while scrolling a right-hand tree of
# image entries with thumbnails; each without a display (offscreen) and beside it under a real
# X server (Xvfb), which uploads every repaint and handles exposes. Run by bench/run.sh, or
# alone:
#   bench/window.sh BIN_DIR WORK_DIR [--quick]
# BIN_DIR holds a Release build of vlgentheme, vlanalyse and vlwindowtime.
set -euo pipefail
bin=$1
work=$2
quick=${3:-}

reload_objects=100000
find_objects=1000000
# Objects whose right-hand tree (objects and their image entries) holds about 1,000,000 nodes.
right_find_objects=400000
thumbnail_entries=10000
if [ "$quick" = --quick ]; then
  reload_objects=2000
  find_objects=2000
  right_find_objects=800
  thumbnail_entries=500
fi

# The X server's rows need xvfb-run and xauth; installed when missing, else left out.
platforms=(offscreen)
if ! command -v xvfb-run >/dev/null || ! command -v xauth >/dev/null; then
  echo "Installing Xvfb and xauth to measure under an X server..."
  if [ "$(id -u)" -eq 0 ]; then sudo_cmd=(); else sudo_cmd=(sudo); fi
  { "${sudo_cmd[@]}" apt-get update -qq && "${sudo_cmd[@]}" apt-get install -y -qq xvfb xauth; } \
    >/dev/null 2>&1 || true
fi
if command -v xvfb-run >/dev/null && command -v xauth >/dev/null; then
  platforms+=(xvfb)
else
  xvfb_note="(no Xvfb here: the X server's figures are left out)"
fi

# Runs vlwindowtime on a platform with the given arguments; its output, or "failed".
window() {
  local platform=$1
  shift
  if [ "$platform" = xvfb ]; then
    xvfb-run -a -s "-screen 0 1280x1024x24" env QT_QPA_PLATFORM=xcb "$bin/vlwindowtime" "$@" \
      2>/dev/null || echo failed
  else
    QT_QPA_PLATFORM=offscreen "$bin/vlwindowtime" "$@" 2>/dev/null || echo failed
  fi
}

# The last node of an outline printed by the batch, found once at the end of the walk: its
# object's name on the left, its picture file on the right.
last_node() {
  local field=$1
  shift
  "$bin/vlanalyse" --batch "$@" | tail -n 1 | tr -d '\r' | awk "{ print \$$field }"
}

printf '\nThe window following the theme (offscreen, then under Xvfb) %s\n' "${xvfb_note:-}"

theme=$work/reload.INI
"$bin/vlgentheme" "$theme" --objects "$reload_objects" --depth 8 --seed "$reload_objects"
printf 'Reload after a save of %s objects, against the three commands by hand:\n' \
  "$reload_objects"
printf '%10s %10s %10s %10s\n' platform "reload s" "quiet s" "by hand s"
for platform in "${platforms[@]}"; do
  read -r reload _ quiet _ by_hand <<<"$(window "$platform" --reload "$theme")"
  printf '%10s %10s %10s %10s\n' "$platform" "$reload" "${quiet:--}" "${by_hand:--}"
done
rm -f "$theme"

# Each case: the tree, the needle's kind, the needle, the options. Seconds from the first key:
# the current node first holding the whole needle ("Not found" when none does), the end of the
# count, the longest the tree went without a repaint, and the same from the match on, while
# the rest is counted.
find_cases() {
  local theme=$1 left_last=$2 right_last=$3
  shift 3
  local cases=("$@") entry tree name needle options platform line match counted gap count_gap label
  for entry in "${cases[@]}"; do
    entry=${entry//@left@/$left_last}
    entry=${entry//@right@/$right_last}
    IFS='|' read -r tree name needle options <<<"$entry"
    for platform in "${platforms[@]}"; do
      # shellcheck disable=SC2086 # the options are words
      line=$(window "$platform" --find "$needle" $options "$theme")
      if [ "$line" = failed ]; then
        printf '%-6s %-22s %10s failed\n' "$tree" "$name" "$platform"
        continue
      fi
      read -r match _ _ _ counted _ gap _ count_gap _ <<<"$line"
      label=$(echo "$line" | sed -n 's/.* label //p')
      printf '%-6s %-22s %10s %8.3f %8.3f %8.3f %9.3f  %s\n' "$tree" "$name" "$platform" \
        "$match" "${counted:-0}" "${gap:-0}" "${count_gap:-0}" "${label:-failed}"
    done
  done
}
find_header() {
  printf '%-6s %-22s %10s %8s %8s %8s %9s  %s\n' tree case platform "match" counted gap \
    "count gap" label
}

theme=$work/find.INI
"$bin/vlgentheme" "$theme" --objects "$find_objects" --depth 8 --seed "$find_objects"
left_last=$(last_node 1 "$theme")
right_last=$(last_node NF --properties "$theme")
printf '\nFind in the outline of %s objects (s from the first key; targets on the left:' \
  "$find_objects"
printf ' match within 0.1 s, gap at most 0.05 s):\n'
find_header
find_cases "$theme" "$left_last" "$right_last" \
  "left|once, at the end|@left@|" "left|once, round the end|@left@|--wrap" \
  "left|in every node|o|" "left|nowhere|zqxzqx|" \
  "right|once, at the end|@right@|--right" "right|once, round the end|@right@|--right --wrap" \
  "right|in every node|o|--right" "right|nowhere|zqxzqx|--right"
rm -f "$theme"

# The right-hand tree at the left one's size: objects with their image entries.
"$bin/vlgentheme" "$theme" --objects "$right_find_objects" --depth 8 --seed "$right_find_objects"
right_nodes=$("$bin/vlanalyse" --batch --properties "$theme" | wc -l)
right_last=$(last_node NF --properties "$theme")
printf '\nFind in the right-hand tree of %s objects, %s nodes (targets as above):\n' \
  "$right_find_objects" "$right_nodes"
find_header
find_cases "$theme" "" "$right_last" \
  "right|once, at the end|@right@|--right" "right|once, round the end|@right@|--right --wrap" \
  "right|in every node|o|--right" "right|nowhere|zqxzqx|--right"
rm -f "$theme"

printf '\nThumbnails: scrolling a right-hand tree of %s image entries a page every 16 ms:\n' \
  "$thumbnail_entries"
printf '%10s %12s %22s\n' platform "longest gap" "until all rows shown"
for platform in "${platforms[@]}"; do
  read -r gap _ settle <<<"$(window "$platform" --thumbnails "$thumbnail_entries")"
  printf '%10s %10s s %20s s\n' "$platform" "$gap" "${settle:--}"
done
