#!/usr/bin/env bash
# Replays the seed corpus through each fuzz target, then fuzzes each for about
# a minute (the edit, settings, disk and packed program readers 20 seconds).
# Usage: fuzz/run-fuzzers.sh <build folder>. Exits non-zero on a crash,
# leaving the input that caused it in <build folder>/fuzz/artifacts/.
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

# target, seed folder, largest input, seconds of fuzzing
for entry in "bmp_reader_fuzz bmp 4096 60" "picture_reader_fuzz pictures 65536 60" \
             "edit_text_fuzz edits 4096 20" "settings_text_fuzz settings 4096 20" \
             "disk_reader_fuzz disks 175532 20" "packed_program_reader_fuzz packed 65538 20"; do
  read -r name seeds maxLen seconds <<<"$entry"
  target="$build/fuzz/$name"
  corpus="$here/corpus/$seeds"
  if [ ! -x "$target" ]; then
    echo "No fuzz target at $target (build with clang and -DDUOFRAME_BUILD_FUZZ=ON)" >&2
    exit 1
  fi
  echo "Replaying $(find "$corpus" -type f | wc -l) seeds through $name"
  "$target" "${limits[@]}" -runs=0 "$corpus"

  echo "Fuzzing $name for $seconds seconds"
  # New inputs go to a scratch folder; the checked-in seeds stay as they are.
  mkdir -p "$work/$name"
  "$target" "${limits[@]}" -max_total_time="$seconds" -max_len="$maxLen" -print_final_stats=1 \
    "$work/$name" "$corpus"
done
