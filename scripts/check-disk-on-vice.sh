#!/usr/bin/env bash
# Checks D64 disks on the cycle-exact C64 emulator: converts up to four
# pictures into one disk and into one C64 program each, runs every program
# from the disk (LOAD"NAME",8,1 and RUN through autostart, with the emulated
# 1541 reading the image) and as a program file (c64shot), and compares both
# video frames of each run with the display model of the same picture.
#
# usage: scripts/check-disk-on-vice.sh [BUILD_DIR] [PICTURE...]
#   BUILD_DIR  a build folder with cli/duoframe-convert and
#              tests/tools/c64_model_check (default build/gcc)
#   PICTURE    default: four photos of /usr/share/backgrounds/mate/nature
# Needs x64sc on PATH and c64shot (C64SHOT, or on PATH, or in shared/tools/
# of a folder above the repository). Not part of the test suite.
set -euo pipefail
source "$(dirname "$0")/vice_check_setup.sh" 4 "$@"

mkdir -p "$work/in"
names=()
for picture in "${pictures[@]}"; do
  cp "$picture" "$work/in/"
  names+=("$(basename "${picture%.*}")")
done
"$convert" -q -f d64 -o "$work/disk.d64" --disk-name "DUOFRAME TEST" "$work"/in/*
for name in "${names[@]}"; do
  "$convert" -q -f raw -o "$work/$name.ifli" "$work/in/$name".*
  "$convert" -q -o "$work/$name.prg" "$work/$name.ifli"
done

# Two consecutive video frames, SECONDS of emulated time after autostarting
# the disk with the program NAME (the timing as in c64shot).
shoot_disk() {  # shoot_disk NAME OUTDIR SECONDS
  local name=$1 outdir=$2 secs=$3
  local frame_cycles=19656
  local frame=$(awk -v s="$secs" -v f="$frame_cycles" 'BEGIN { printf "%d", s * 985248 / f }')
  local limit=$((frame * frame_cycles + 300 * 63))
  mkdir -p "$outdir" "$work/home"
  sed -n '/^00 00 00$/,/^AB AB AB$/p' "$shot" > "$work/palette.vpl"
  for i in 0 1; do
    (cd "$work" && HOME="$work/home" XDG_CONFIG_HOME="$work/home" XDG_CACHE_HOME="$work/home" \
      XDG_DATA_HOME="$work/home" XDG_STATE_HOME="$work/home" \
      timeout -k 5 600 x64sc -default +logcolorize -seed 1 -model c64 +sound -warp -jamaction 5 \
        +autostart-delay-random -drive8type 1541 -drive8truedrive \
        -VICIIborders 0 -VICIIfilter 0 -VICIIextpal -VICIIpalette "$work/palette.vpl" \
        -VICIIsaturation 1000 -VICIIcontrast 1000 -VICIIbrightness 1000 \
        -VICIIgamma 1000 -VICIItint 1000 \
        -limitcycles $((limit + i * frame_cycles)) -exitscreenshot "$outdir/frame$i.png" \
        -autostart "$work/disk.d64:$name") > "$outdir/frame$i.log" 2>&1 || true
    [ -s "$outdir/frame$i.png" ] || { echo "$name: no screenshot; log:"; tail "$outdir/frame$i.log"; return 1; }
  done
}

failed=0
for name in "${names[@]}"; do
  # The emulator turns ASCII lower case into the C64's upper case letters.
  disk_name=$(echo "$name" | tr '[:upper:]' '[:lower:]')
  "$shot" "$work/$name.prg" "$work/$name-prg" >/dev/null
  shoot_disk "$disk_name" "$work/$name-disk" "${DISK_SECONDS:-150}" || { failed=1; continue; }
  prg=$("$tool" compare "$work/$name.ifli" "$work/$name-prg" | grep -v '^frame A is' || true)
  disk=$("$tool" compare "$work/$name.ifli" "$work/$name-disk" | grep -v '^frame A is' || true)
  echo "$name from the program file: $(echo "$prg" | tail -2 | tr '\n' ' ')"
  echo "$name from the disk:         $(echo "$disk" | tail -2 | tr '\n' ' ')"
  if [ "$prg" != "$disk" ]; then failed=1; echo "$name: the disk shows something else"; fi
done
exit $failed
