#!/usr/bin/env bash
# Installs what the build needs, with apt-get, only when it is missing.
# Usage: scripts/install-deps.sh [extra-package ...]
set -euo pipefail

# librsvg2-bin draws the icon's PNG sizes; desktop-file-utils, appstream and mandoc check the
# menu entry, the metainfo and the man page; dpkg-dev gives the Debian package its Depends;
# lintian checks the package; clang-format-14 is the formatter ./test checks the code against;
# neovim is the text editor whose language client talks to the language server in its tests.
packages=(cmake g++ make qt6-base-dev qt6-base-private-dev libbenchmark-dev clang-format-14
  librsvg2-bin desktop-file-utils appstream mandoc dpkg-dev lintian neovim "$@")
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
