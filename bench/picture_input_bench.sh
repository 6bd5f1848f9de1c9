#!/usr/bin/env bash
# Whole-process timings and peak memory of the converter reading pictures:
#  1. a 5640x3172 JPEG (mate-backgrounds' Elephants) to a .prg with
#     --frame fill (targets: median under 150 ms, peak memory under 150 MB);
#  2. a 320x200 BMP to a .prg, which must not start libvips (target: median
#     under 10 ms).
# Usage: bench/picture_input_bench.sh [BUILD_FOLDER]   (default build/release)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
convert="$(pwd)/$build/cli/duoframe-convert"
sample="$(pwd)/samples/sample.bmp"
photo=/usr/share/backgrounds/mate/abstract/Elephants_5640x3172.jpg
[ -x "$convert" ] || { echo "no converter at $convert: build it first" >&2; exit 1; }
[ -r "$photo" ] || { echo "no $photo: apt-get install mate-backgrounds" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/picture-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

hyperfine -N --warmup 3 --runs 30 --export-json "$work/times.json" \
  -n "5640x3172 JPEG, fill" "$convert -q --frame fill -o $work/photo.prg $photo" \
  -n "320x200 BMP" "$convert -q -o $work/sample.prg $sample"
peak=$(/usr/bin/time -f %M "$convert" -q --frame fill -o "$work/photo.prg" "$photo" 2>&1 >/dev/null)

python3 - "$work/times.json" "$peak" <<'PY'
import json, sys
photo, bmp = json.load(open(sys.argv[1]))["results"]
print()
print(f"median, JPEG 5640x3172 fill to .prg: {photo['median'] * 1000:.1f} ms (target < 150 ms)")
print(f"peak memory, the same:               {int(sys.argv[2]) / 1024:.0f} MB (target < 150 MB)")
print(f"median, BMP 320x200 to .prg:         {bmp['median'] * 1000:.2f} ms (target < 10 ms)")
PY
