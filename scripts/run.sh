#!/usr/bin/env bash
# Installs what building and running need, if missing, builds Duoframe in
# release mode and starts the desktop program. Without a display it converts the sample picture with the
# command-line converter instead and says where the result went.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh run

launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DDUOFRAME_BUILD_TESTS=OFF \
  -DDUOFRAME_BUILD_BENCH=OFF "${launcher[@]}" >/dev/null
cmake --build build/release -j "$(nproc)"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec build/release/ui/duoframe "$@"
fi

echo "No display found (neither DISPLAY nor WAYLAND_DISPLAY is set): the desktop program"
echo "cannot open its window here. Converting the sample picture instead."
out_dir="build/release/sample-output"
mkdir -p "$out_dir"
build/release/cli/duoframe-convert -o "$out_dir/sample.prg" -p "$out_dir/sample-preview.png" \
  samples/sample.bmp
echo "C64 program: $(pwd)/$out_dir/sample.prg"
echo "Preview:     $(pwd)/$out_dir/sample-preview.png"
