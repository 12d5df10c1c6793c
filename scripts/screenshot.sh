#!/usr/bin/env bash
# Redraws docs/screenshot.png, the window on the bundled sample theme: analysed, its image
# entries added and the wallpaper previewed. Needs no display.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target vlscreenshot
# A copy under a short neutral path, which the folder list shows; no user settings are read.
work=$(mktemp -d /tmp/vlanalyse.XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/Vantelle"
cp -r examples/CurrentTheme "$work/Vantelle/"
HOME="$work" XDG_CONFIG_HOME="$work/.config" QT_QPA_PLATFORM=offscreen \
  build/vlscreenshot "$work/Vantelle/CurrentTheme" "$work/Vantelle/CurrentTheme/Sample.INI" \
  "IMAGEFILE wallpaper.bmp" docs/screenshot.png
echo "docs/screenshot.png written"
