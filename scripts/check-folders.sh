#!/usr/bin/env bash
# Fails when the source folders lose their shape: a folder under src/ holding more than 14
# units (a .cpp with its .h is one), or an #include that runs from a folder to one on the
# same floor or higher, which is how a cycle between folders would start.
set -euo pipefail
cd "$(dirname "$0")/.."

# The floors, lowest first. A folder includes its own files and those of lower floors only.
floor() {
  case $1 in
    core/text) echo 1 ;;
    core/outline) echo 2 ;;
    core/index) echo 3 ;;
    core/analysis) echo 4 ;;
    core/check | layout) echo 5 ;;
    app/controls/tree) echo 6 ;;
    app/controls | app/desktop) echo 7 ;;
    app/lsp/document) echo 8 ;;
    app/lsp/protocol) echo 9 ;;
    app/lsp) echo 10 ;;
    app) echo 11 ;;
    app/cli) echo 12 ;;
    *) echo "" ;;
  esac
}

failed=0
mapfile -t folders < <(find src -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.h.in' \) \
  -printf '%h\n' | sort -u)
for dir in "${folders[@]}"; do
  folder=${dir#src/}
  if [ -z "$(floor "$folder")" ]; then
    echo "$dir: a folder with no floor in scripts/check-folders.sh" >&2
    failed=1
    continue
  fi
  units=$(find "$dir" -maxdepth 1 -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.h.in' \) \
    -printf '%f\n' | sed -E 's/\.(h\.in|h|cpp)$//' | sort -u | wc -l)
  if [ "$units" -gt 14 ]; then
    echo "$dir: $units units, more than 14" >&2
    failed=1
  fi
  while IFS= read -r hit; do
    file=${hit%%:*}
    target=$(sed -E 's/.*#include "([^"]*)\/[^/"]*".*/\1/' <<<"${hit#*:}")
    [ "$target" = "$folder" ] && continue
    to=$(floor "$target")
    if [ -z "$to" ] || [ "$to" -ge "$(floor "$folder")" ]; then
      echo "$file: includes $target from $folder, not a lower floor" >&2
      failed=1
    fi
  done < <(grep -HE '^#include "(core|app|layout)/' "$dir"/*.cpp "$dir"/*.h 2>/dev/null || true)
done
if [ "$failed" -ne 0 ]; then
  exit 1
fi
echo "Folders: ${#folders[@]} under src/, none over 14 units, every include to a lower floor"
