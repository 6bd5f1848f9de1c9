#!/usr/bin/env bash
# Checks the display model against the cycle-exact C64 emulator: makes IFLI
# images (random bytes, and random pictures converted in both modes), runs
# each as a C64 program in x64sc through c64shot, and compares both video
# frames pixel by pixel with the model over the whole 320x200 picture.
#
# usage: scripts/check-display-model.sh [BUILD_DIR] [COUNT]
#   BUILD_DIR  a build folder with tests/tools/c64_model_check (default build/dev)
#   COUNT      images of each kind (default 4)
# Needs x64sc on PATH and the c64shot script (C64SHOT; by default found on
# PATH or in shared/tools/ of a folder above the repository). Not part of the
# test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/dev}
count=${2:-4}
tool=$build/tests/tools/c64_model_check
shot=${C64SHOT:-$(command -v c64shot || true)}
for up in .. ../..; do
  [ -n "$shot" ] || [ ! -x "$up/shared/tools/c64shot" ] || shot=$(cd "$up" && pwd)/shared/tools/c64shot
done
[ -x "$tool" ] || { echo "no $tool: build the target c64_model_check first" >&2; exit 2; }
[ -x "$shot" ] || { echo "no c64shot at $shot (set C64SHOT)" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failed=0
run() {  # run NAME ARGS...: make the image, shoot it, compare
  local name=$1; shift
  "$tool" "$@" "$work/$name"
  "$shot" "$work/$name.prg" "$work/$name-shot" >/dev/null
  if out=$("$tool" compare "$work/$name.ifli" "$work/$name-shot"); then
    echo "$name: all 2 x 64000 pixels match"
  else
    failed=1
    echo "$name: MISMATCH"
    echo "$out"
  fi
}
for i in $(seq 1 "$count"); do
  run "random-$i" random "$i"
  run "nearest-$i" convert nearest "$i"
  run "fs-$i" convert fs "$i"
done
exit $failed
