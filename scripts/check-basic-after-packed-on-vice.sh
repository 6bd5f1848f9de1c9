#!/usr/bin/env bash
# Checks on the cycle-exact C64 emulator that a packed program (--pack)
# leaves a working BASIC behind. A disk with two packed programs autostarts
# the first; once its viewer has shown both frames, the machine takes the
# KERNAL's RUN/STOP+RESTORE path ($FE66: vectors, I/O and screen set up
# again, BASIC's warm start), and then BASIC is typed LOAD"SECOND",8 and
# RUN: the second program must show exactly its frames on PAL (those of its
# unpacked program).
#
# usage: scripts/check-basic-after-packed-on-vice.sh [BUILD_DIR] [PICTURE PICTURE]
#   BUILD_DIR  as for check-packed-on-vice.sh, with core/encode/packed_viewer.lst
#   PICTURE    default: the first two photos of /usr/share/backgrounds/mate/nature
# Not part of the test suite.
set -euo pipefail
source "$(dirname "$0")/vice_check_setup.sh" 2 "$@"
[ ${#pictures[@]} -eq 2 ] || { echo "give two pictures" >&2; exit 2; }
listing=$build/core/encode/packed_viewer.lst
[ -f "$listing" ] || { echo "no $listing" >&2; exit 2; }
# The jump back to the PAL pass: the viewer has shown both frames.
loop=$(awk '/jmp show_pal$/ { address = $2 } END { print address }' "$listing")
second=$(basename "${pictures[1]%.*}" | tr '[:upper:]' '[:lower:]')

"$convert" -q --frame fill --pack -f d64 -o "$work/two.d64" "${pictures[@]}"
"$convert" -q --frame fill -o "$work/second.prg" "${pictures[1]}"
"$shot" "$work/second.prg" "$work/second-pal" 8 >/dev/null
"$tool" vpl standard "$work/palette.vpl"

cat > "$work/start.mon" <<MON
break exec \$$loop
command 1 "pb \"$work/restore.mon\""
MON
cat > "$work/restore.mon" <<MON
del 1
r pc = \$fe66
break exec \$e5cd
command 1 "pb \"$work/type.mon\""
MON
cat > "$work/type.mon" <<MON
del 1
keybuf load"$second",8\nrun\n
MON

# Two runs stopped one PAL frame apart on raster line 300, 150 s after the
# start (both loads with true drive emulation, both unpackings).
mkdir -p "$work/after" "$work/home/.local/state/vice"
frame=$((150 * 985248 / 19656))
for n in 0 1; do
  limit=$(((frame + n) * 19656 + 300 * 63))
  (cd "$work" && HOME="$work/home" XDG_CONFIG_HOME="$work/home" XDG_CACHE_HOME="$work/home" \
      XDG_DATA_HOME="$work/home" XDG_STATE_HOME="$work/home/.local/state" \
      timeout 600 x64sc -default +logcolorize -seed 1 +sound -warp -jamaction 5 +autostart-delay-random \
        -VICIIborders 0 -VICIIfilter 0 -VICIIextpal -VICIIpalette "$work/palette.vpl" \
        -VICIIsaturation 1000 -VICIIcontrast 1000 -VICIIbrightness 1000 -VICIIgamma 1000 -VICIItint 1000 \
        -moncommands "$work/start.mon" -limitcycles "$limit" \
        -exitscreenshot "$work/after/frame$n.png" -autostart "$work/two.d64") > "$work/after/frame$n.log" 2>&1 || true
  [ -s "$work/after/frame$n.png" ] || { echo "no screenshot; log:"; tail -5 "$work/after/frame$n.log"; exit 1; }
done
result=$("$tool" window "$work/after" "$work/second-pal" || true)
echo "LOAD and RUN after RUN/STOP+RESTORE: $result"
[[ $result == "the same two frames, display window at (32, 35)"* ]]
