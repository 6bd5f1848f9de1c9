#!/usr/bin/env bash
# Checks that an editor file we write, read back by our reader, shows the
# same two C64 frames as the conversion it came from: converts PICTURE to a
# Gunpaint (and Funpaint II, Pixel Perfect) file with the display model's
# frames of the conversion, then reads each file as input and compares the
# frames the model shows for what was read, byte for byte.
#
# usage: scripts/check-editor-files.sh CONVERTER PICTURE...
#   CONVERTER  the built duoframe-convert
# Run by the test suite; no emulator needed.
set -euo pipefail
[ $# -ge 2 ] || { sed -n '7p' "$0" | sed 's/^# //' >&2; exit 2; }
convert=$1; shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
for picture in "$@"; do
  name=$(basename "${picture%.*}")
  for format in gun fp2 pp; do
    "$convert" -q -f "$format" -o "$work/$name.$format" --c64-frames "$work/$name-source" "$picture"
    "$convert" -q -o "$work/$name-$format.prg" --c64-frames "$work/$name-$format" "$work/$name.$format"
    for frame in a b; do
      if cmp -s "$work/$name-source-$frame.png" "$work/$name-$format-$frame.png"; then
        echo "$name.$format frame $frame: as converted"
      else
        echo "$name.$format frame $frame: DIFFERS from the conversion"
        failed=1
      fi
    done
  done
done
exit $failed
