#!/usr/bin/env bash
# Remakes banner.jpg, about.jpg and duoframe.png in this folder. The pictures
# are checked in; the build only reads them.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
g++ -std=c++20 -fPIC -o "$work/make_art" "$here/make_art.cpp" -I "$here/../../common/include" $(pkg-config --cflags --libs Qt6Gui)
QT_QPA_PLATFORM=offscreen "$work/make_art" "$here"
