#!/usr/bin/env bash
# Whole-process timings of the command-line converter with hyperfine:
#  1. one 320x200 BMP to a .prg (target: median under 10 ms), and beside it,
#     in the same run, copying the BMP with dd and flushing it to the disk
#     (target: the conversion at most 1.3 times the copy);
#  2. a batch of 200 pictures with -j 1 and with -j 2 (target: -j 2 under 60%
#     of -j 1).
# Usage: bench/cli_bench.sh [BUILD_FOLDER]   (default build/release)
# The pictures and results go to a scratch folder under $DUOFRAME_BENCH_DIR
# (default: $TMPDIR or /tmp); the output writers flush every file to the
# disk, so the disk behind it counts (compare with /dev/shm).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
convert="$(pwd)/$build/cli/duoframe-convert"
sample="$(pwd)/samples/sample.bmp"
[ -x "$convert" ] || { echo "no converter at $convert: build it first" >&2; exit 1; }

work=$(mktemp -d "${DUOFRAME_BENCH_DIR:-${TMPDIR:-/tmp}}/cli-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/in"
for i in $(seq -w 1 200); do cp "$sample" "$work/in/picture$i.bmp"; done

hyperfine -N --warmup 10 --runs 100 --export-json "$work/one.json" \
  -n "one picture" "$convert -o $work/one.prg $sample" \
  -n "dd with fsync" "dd if=$sample of=$work/copy.bmp conv=fsync status=none"
hyperfine --warmup 1 --runs 7 --export-json "$work/batch.json" \
  -n "200 pictures, -j 1" "$convert -q -j 1 -o $work/out1/ $work/in/*.bmp" \
  -n "200 pictures, -j 2" "$convert -q -j 2 -o $work/out2/ $work/in/*.bmp"

python3 - "$work/one.json" "$work/batch.json" <<'PY'
import json, sys
one, copy = json.load(open(sys.argv[1]))["results"]
batch = json.load(open(sys.argv[2]))["results"]
print()
print(f"median, one picture to .prg: {one['median'] * 1000:.2f} ms (target < 10 ms)")
print(f"median, dd conv=fsync:        {copy['median'] * 1000:.2f} ms; the conversion "
      f"{one['median'] / copy['median']:.2f} times that (target <= 1.3)")
j1, j2 = (r["median"] for r in batch)
print(f"median, 200 pictures -j 1:   {j1 * 1000:.0f} ms")
print(f"median, 200 pictures -j 2:   {j2 * 1000:.0f} ms = {j2 / j1:.0%} of -j 1 (target < 60%)")
PY
