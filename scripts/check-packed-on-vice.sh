#!/usr/bin/env bash
# Checks the packed C64 program (--pack) on the cycle-exact C64 emulator, for
# pictures in all three modes: on a PAL C64 it must show exactly the frames of
# the unpacked program; on NTSC (6567R8), old NTSC (6567R56A) and Drean (6572)
# machines the display window must hold exactly the same two frames. Prints
# the sizes against gzip -9 of the unpacked program and, for the first
# picture, when the picture appears on PAL, for both programs.
#
# usage: scripts/check-packed-on-vice.sh [BUILD_DIR] [PICTURE...]
#   BUILD_DIR  a build folder with cli/duoframe-convert and
#              tests/tools/c64_model_check (default build/gcc)
#   PICTURE    default: two photos of /usr/share/backgrounds/mate/nature
# Needs x64sc on PATH and c64shot (C64SHOT, or on PATH, or in shared/tools/
# of a folder above the repository). Not part of the test suite.
set -euo pipefail
source "$(dirname "$0")/vice_check_setup.sh" 2 "$@"
seconds=${SECONDS_AFTER_START:-8}

failed=0
first=1
for picture in "${pictures[@]}"; do
  for mode in fs none interlace; do
    name=$(basename "${picture%.*}")-$mode
    "$convert" -q --frame fill -d "$mode" -f raw -o "$work/$name.ifli" "$picture"
    "$convert" -q -o "$work/$name.prg" "$work/$name.ifli"
    "$convert" -q --pack -o "$work/$name-packed.prg" "$work/$name.ifli"
    plain=$(stat -c %s "$work/$name.prg")
    packed=$(stat -c %s "$work/$name-packed.prg")
    gz=$(gzip -9c "$work/$name.prg" | wc -c)
    echo "$name: packed $packed bytes, gzip -9 of the program $gz, program $plain"
    "$shot" "$work/$name.prg" "$work/$name-pal" "$seconds" >/dev/null
    "$shot" "$work/$name-packed.prg" "$work/$name-packed-pal" "$seconds" >/dev/null
    result=$("$tool" window "$work/$name-packed-pal" "$work/$name-pal" || true)
    echo "  PAL:      $result"
    [[ $result == "the same two frames, display window at (32, 35)"* ]] || failed=1
    for model in ntsc oldntsc drean; do
      C64SHOT_MODEL=$model "$shot" "$work/$name-packed.prg" "$work/$name-packed-$model" "$seconds" >/dev/null
      result=$("$tool" window "$work/$name-packed-$model" "$work/$name-pal" || true)
      printf '  %-9s %s\n' "$model:" "$result"
      [[ $result == "the same two frames"* ]] || failed=1
    done
    if [ $first = 1 ]; then
      first=0
      # The first time (emulated, 0.02 s steps) at which each program's
      # frames are the final ones; both start at the same moment.
      for which in "" -packed; do
        low=0 high=$seconds
        while [ "$(awk -v l="$low" -v h="$high" 'BEGIN { print (h - l > 0.02) }')" = 1 ]; do
          mid=$(awk -v l="$low" -v h="$high" 'BEGIN { printf "%.3f", (l + h) / 2 }')
          "$shot" "$work/$name$which.prg" "$work/t" "$mid" >/dev/null
          if "$tool" window "$work/t" "$work/$name-pal" >/dev/null; then high=$mid; else low=$mid; fi
        done
        label=${which:+packed}
        echo "  picture on PAL from ${high} s after the start (${label:-unpacked} program)"
      done
    fi
  done
done
exit $failed
