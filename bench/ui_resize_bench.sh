#!/usr/bin/env bash
# The window's resize to 1920x1080 on a real X server (Xvfb): the medians of
# BM_ResizeToFullHd (the main window, until both pictures are painted and the
# server has shown them) and of BM_ResizeBareWidgetToFullHd (an empty window:
# the floor that the toolkit and the server set), and the X server's own CPU
# time per resize, which the benchmark's CPU column does not hold.
# Usage: bench/ui_resize_bench.sh [BENCH_PROGRAM...]
#   (default build/release/bench/ui_window_bench; give two or more programs,
#   an earlier build first, to compare them in rounds on one server)
# Set ROUNDS (default 3) and REPETITIONS (default 5) for longer runs.
set -euo pipefail
cd "$(dirname "$0")/.."
programs=("$@")
[ ${#programs[@]} -gt 0 ] || programs=(build/release/bench/ui_window_bench)
for program in "${programs[@]}"; do
  [ -x "$program" ] || { echo "no benchmark program at $program: build it first" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/ui-resize-bench.XXXXXX")
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
server=$!
trap 'kill $server; rm -rf "$work"' EXIT
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
display=":$(head -n1 "$work/display")"

ticks=$(getconf CLK_TCK)
ServerTicks() { awk '{ print $14 + $15 }' "/proc/$server/stat"; }
for round in $(seq "${ROUNDS:-3}"); do
  for program in "${programs[@]}"; do
    for benchmark in BM_ResizeToFullHd BM_ResizeBareWidgetToFullHd; do
      before=$(ServerTicks)
      DISPLAY=$display XDG_CONFIG_HOME="$work/config" "$program" \
        --benchmark_filter="^$benchmark/" --benchmark_min_time=0.5 \
        --benchmark_repetitions="${REPETITIONS:-5}" --benchmark_format=csv \
        2>/dev/null >"$work/out.csv"
      after=$(ServerTicks)
      python3 - "$work/out.csv" "$((after - before))" "$ticks" "$round" "$program" <<'PY'
import csv, sys
rows = list(csv.DictReader(open(sys.argv[1])))
runs = [r for r in rows if not r["name"].endswith(("_mean", "_median", "_stddev", "_cv"))]
median = next(r for r in rows if r["name"].endswith("_median"))
iterations = sum(int(r["iterations"]) for r in runs)
server_ms = int(sys.argv[2]) * 1000 / int(sys.argv[3]) / iterations
print(f"round {sys.argv[4]}  {sys.argv[5]}  {median['name'].split('/')[0]:28}"
      f"  median {float(median['real_time']):6.2f} ms"
      f"  client CPU {float(median['cpu_time']):5.2f} ms"
      f"  X server CPU {server_ms:5.2f} ms (with the untimed shrink)")
PY
    done
  done
done
