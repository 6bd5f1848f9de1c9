#!/usr/bin/env bash
# Replays the seed corpus through each fuzz target, then fuzzes each for about
# a minute. Usage: fuzz/run-fuzzers.sh <build folder>. Exits non-zero on a
# crash, leaving the input that caused it in <build folder>/fuzz/artifacts/.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:?usage: $0 <build folder>}

artifacts="$build/fuzz/artifacts"
mkdir -p "$artifacts"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
# A fixed seed: the same inputs in the same order on every run, so that a
# finding shows up the same way again.
limits=(-rss_limit_mb=1024 -timeout=10 -seed=1 -artifact_prefix="$artifacts/")

# target, seed folder, largest input
for entry in "bmp_reader_fuzz bmp 4096" "picture_reader_fuzz pictures 65536"; do
  read -r name seeds maxLen <<<"$entry"
  target="$build/fuzz/$name"
  corpus="$here/corpus/$seeds"
  if [ ! -x "$target" ]; then
    echo "No fuzz target at $target (build with clang and -DDUOFRAME_BUILD_FUZZ=ON)" >&2
    exit 1
  fi
  echo "Replaying $(find "$corpus" -type f | wc -l) seeds through $name"
  "$target" "${limits[@]}" -runs=0 "$corpus"

  echo "Fuzzing $name for 60 seconds"
  # New inputs go to a scratch folder; the checked-in seeds stay as they are.
  mkdir -p "$work/$name"
  "$target" "${limits[@]}" -max_total_time=60 -max_len="$maxLen" -print_final_stats=1 \
    "$work/$name" "$corpus"
done
