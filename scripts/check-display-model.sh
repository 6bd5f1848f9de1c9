#!/usr/bin/env bash
# Checks the display model against the cycle-exact C64 emulator: makes IFLI
# images (random bytes, random pictures converted in every mode, and a photo
# converted by duoframe-convert --palette in every mode and dither), runs each as a C64
# program in x64sc through c64shot, and compares both video frames pixel by
# pixel with the model over the whole 320x200 picture; under each built-in
# palette (the emulator is given it as a palette file, the pictures are
# converted for it and the model shows it).
#
# usage: scripts/check-display-model.sh [BUILD_DIR] [COUNT] [PALETTES]
#   BUILD_DIR  a build folder with tests/tools/c64_model_check and
#              cli/duoframe-convert (default build/dev)
#   COUNT      images of each kind (default 4)
#   PALETTES   built-in palette names (default "standard colodore pepto palette")
#   PHOTO      (environment) the photo converted, by default Garden.jpg of
#              /usr/share/backgrounds/mate/nature; none when it is missing
# Needs x64sc on PATH and the c64shot script (C64SHOT; by default found on
# PATH or in shared/tools/ of a folder above the repository). Not part of the
# test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/dev}
count=${2:-4}
palettes=${3:-standard colodore pepto palette}
tool=$build/tests/tools/c64_model_check
convert=$build/cli/duoframe-convert
photo=${PHOTO:-/usr/share/backgrounds/mate/nature/Garden.jpg}
shot=${C64SHOT:-$(command -v c64shot || true)}
for up in .. ../..; do
  [ -n "$shot" ] || [ ! -x "$up/shared/tools/c64shot" ] || shot=$(cd "$up" && pwd)/shared/tools/c64shot
done
[ -x "$tool" ] || { echo "no $tool: build the target c64_model_check first" >&2; exit 2; }
[ -x "$shot" ] || { echo "no c64shot at $shot (set C64SHOT)" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failed=0
# shoot NAME: run $work/NAME.prg, compare with the model of $work/NAME.ifli
# (palette $palette) and print the mismatch counts of both frames.
shoot() {
  local name=$1 out
  C64SHOT_PALETTE=$work/$palette.vpl "$shot" "$work/$name.prg" "$work/$name-shot" >/dev/null
  if out=$(C64_MODEL_PALETTE=$palette "$tool" compare "$work/$name.ifli" "$work/$name-shot"); then
    echo "$name: $(echo "$out" | grep '^[AB]:' | cut -d, -f1 | tr '\n' ' ')"
  else
    failed=1
    echo "$name: MISMATCH"
    echo "$out"
  fi
}
run() {  # run NAME ARGS...: make the image with c64_model_check, shoot it
  local name=$palette-$1; shift
  C64_MODEL_PALETTE=$palette "$tool" "$@" "$work/$name"
  shoot "$name"
}
run_photo() {  # run_photo MODE [OPTION...]: the photo converted by duoframe-convert, shot
  local name=$palette-photo-$1; shift
  "$convert" -q --palette "$palette" -o "$work/$name.prg" "$@" "$photo"
  "$convert" -q -f raw -o "$work/$name.ifli" "$work/$name.prg"
  shoot "$name"
}
for palette in $palettes; do
  "$tool" vpl "$palette" "$work/$palette.vpl"
  for i in $(seq 1 "$count"); do
    run "random-$i" random "$i"
    run "nearest-$i" convert nearest "$i"
    run "fs-$i" convert fs "$i"
    run "interlace-$i" convert interlace "$i"
  done
  if [ -x "$convert" ] && [ -f "$photo" ]; then
    for mode in none fs interlace bayer2 bayer4 bayer8 atkinson sierra-lite jarvis stucki \
      burkes; do
      run_photo "$mode" -d "$mode"
    done
    run_photo stucki-serpentine-perceptual -d stucki --serpentine --color-match perceptual
    run_photo bayer4-half-perceptual -d bayer4 --dither-strength 50 --color-match perceptual
  fi
done
exit $failed
