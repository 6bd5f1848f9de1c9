#!/usr/bin/env bash
# Replays the seed corpus through each fuzz target, then fuzzes it for about a
# minute. Usage: fuzz/run-fuzzers.sh <build folder>. Exits non-zero on a crash,
# leaving the input that caused it in <build folder>/fuzz/artifacts/.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:?usage: $0 <build folder>}
target="$build/fuzz/bmp_reader_fuzz"
corpus="$here/corpus/bmp"
if [ ! -x "$target" ]; then
  echo "No fuzz target at $target (build with clang and -DDUOFRAME_BUILD_FUZZ=ON)" >&2
  exit 1
fi

artifacts="$build/fuzz/artifacts"
mkdir -p "$artifacts"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
limits=(-rss_limit_mb=512 -timeout=10 -artifact_prefix="$artifacts/")

echo "Replaying $(find "$corpus" -type f | wc -l) seeds through bmp_reader_fuzz"
"$target" "${limits[@]}" -runs=0 "$corpus"

echo "Fuzzing bmp_reader_fuzz for 60 seconds"
# New inputs go to the scratch folder; the checked-in seeds stay as they are.
"$target" "${limits[@]}" -max_total_time=60 -max_len=4096 -print_final_stats=1 "$work" "$corpus"
