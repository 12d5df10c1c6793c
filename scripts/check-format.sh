#!/usr/bin/env bash
# Fails when a C++ file of the project differs from what clang-format makes of it (.clang-format).
# The version is pinned: another clang-format may lay out the same code differently.
# To fix: clang-format-14 -i on the files it names.
set -euo pipefail
cd "$(dirname "$0")/.."
format=clang-format-14
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h')
else
  mapfile -t files < <(find src tests bench fuzz -name '*.cpp' -o -name '*.h')
fi
[ ${#files[@]} -gt 0 ] || exit 0
if ! report=$("$format" --style=file --dry-run --Werror "${files[@]}" 2>&1); then
  echo "Not formatted as $format formats them (run: $format -i FILE...):" >&2
  grep -o '^[^:]*:[0-9]*:[0-9]*: error' <<<"$report" | cut -d: -f1 | sort -u | sed 's/^/  /' >&2
  exit 1
fi
echo "Formatting: ${#files[@]} files as $format formats them"
