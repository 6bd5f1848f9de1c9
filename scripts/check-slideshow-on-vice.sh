#!/usr/bin/env bash
# Checks music and the slideshow disk on the cycle-exact C64 emulator (true
# drive emulation for the disk):
#  - the packed program with the test tune (tests/output/test_tune.asm, a
#    tone gated on for 25 calls and off for 25) on PAL and NTSC: the same two
#    frames as without the tune, and the tune's calls a second from VICE's
#    sound recording (PAL's 50.12 on both);
#  - a slideshow disk of three photos with --show-seconds: which picture is
#    on screen, second by second, each exactly as its plain program shows it
#    on PAL, and how long after its time was up the next one came.
#
# usage: scripts/check-slideshow-on-vice.sh [BUILD_DIR] [PICTURE...]
#   BUILD_DIR  a build folder with cli/duoframe-convert and
#              tests/tools/c64_model_check (default build/gcc)
#   PICTURE    three pictures (default: three photos of
#              /usr/share/backgrounds/mate/nature)
# Needs x64sc on PATH, c64shot, 64tass and python3. Not part of the test suite.
set -euo pipefail
source "$(dirname "$0")/vice_check_setup.sh" 3 "$@"
seconds=${SHOW_SECONDS:-3}
failed=0

# Music.
64tass --quiet --nostart -o "$work/tune.sid" tests/output/test_tune.asm
first=${pictures[0]}
"$convert" -q --frame fill -o "$work/plain.prg" "$first"
"$convert" -q --frame fill --pack --sid "$work/tune.sid" -o "$work/music.prg" "$first"
"$shot" "$work/plain.prg" "$work/plain-pal" 12 >/dev/null
for model in c64 ntsc; do
  C64SHOT_MODEL=$model C64SHOT_WAV="$work/$model.wav" "$shot" "$work/music.prg" "$work/music-$model" 12 >/dev/null
  result=$("$tool" window "$work/music-$model" "$work/plain-pal" || true)
  [[ $result == "the same two frames"* ]] || failed=1
  rate=$(python3 - "$work/$model.wav" <<'PY'
import array, sys, wave
w = wave.open(sys.argv[1])
samples = array.array('h', w.readframes(w.getnframes()))[::w.getnchannels()]
step = w.getframerate() // 200                     # 5 ms windows
loud = [max(map(abs, samples[i:i + step])) for i in range(0, len(samples) - step, step)]
on = [v > max(loud) * 0.3 for v in loud]
starts = [i for i in range(1, len(on)) if on[i] and not on[i - 1]]
periods = [(b - a) * 0.005 for a, b in zip(starts, starts[1:]) if (b - a) * 0.005 > 0.5]
print("%.2f" % (50 / (sum(periods) / len(periods))) if periods else "no tone")
PY
)
  echo "music on $model: $result; play called $rate times a second (PAL: 50.12)"
done

# The slideshow disk.
names=()
for p in "${pictures[@]:0:3}"; do
  name=$(basename "${p%.*}")
  names+=("$name")
  "$convert" -q --frame fill -d interlace -o "$work/$name.prg" "$p"
  "$shot" "$work/$name.prg" "$work/ref-$name" 8 >/dev/null
done
"$convert" -q --frame fill -d interlace -f d64 --slideshow --show-seconds "$seconds" \
  -o "$work/show.d64" "${pictures[@]:0:3}"
shown() {  # which picture the shot at $1 seconds shows exactly ("-": none)
  "$shot" "$work/show.d64" "$work/at-$1" "$1" >/dev/null
  for name in "${names[@]}"; do
    if "$tool" window "$work/at-$1" "$work/ref-$name" >/dev/null; then echo "$name"; return; fi
  done
  echo -
}
previous=- since=0 seen=0
for ((t = 40; t <= ${LAST_SECOND:-160}; t++)); do
  now=$(shown "$t")
  if [ "$now" != "$previous" ]; then
    if [ "$now" != - ]; then
      seen=$((seen + 1))
      if [ "$previous" = - ] && [ "$since" -gt 0 ]; then
        echo "  $now on screen at ${t} s: at most $((t - since)) s after the last picture's time was up"
      else
        echo "  $now on screen at ${t} s"
      fi
    else
      since=$((t - 1))  # the time was up within the last second
    fi
    previous=$now
  fi
done
[ "$seen" -ge 3 ] || { echo "fewer than three pictures seen"; failed=1; }
exit $failed
