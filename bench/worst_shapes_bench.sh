#!/usr/bin/env bash
# Time and peak memory of the converter on the worst shapes a picture under
# the 200-megapixel limit can take, in every framing, one process each:
#  - BMP headers (54 bytes) claiming 1 x 200,000,000, 200,000,000 x 1 and
#    14,142 x 14,142 (the missing rows are white);
#  - a 24-bit BMP of 14,142 x 14,142 with every pixel present (600 MB);
#  - a PNG of 1 x 1,000,000 and one of 1 x 200,000,000 (all rows present);
#  - valid PNGs of 15,000 x 10,000 (16 bits RGB) and 20,000 x 10,000 (1 bit);
#  - a 521-byte progressive JPEG header claiming 14,142 x 14,142, and a
#    whole progressive JPEG photo of 8,000 x 8,000 (4:2:0, quality 85);
#  - lossy WebP of noise, the hardest data to decode, at WebP's longest side:
#    1 x 16,383 and 16,383 x 1, and 14,142 x 14,142 (122 MB) as a still and
#    as the first frame of an animation (the second frame the same again);
#  - a lossless WebP of 8,000 x 8,000, about the most lossless WebP's decode
#    budget allows.
#  - the files of bench/make_hostile_pictures.py and a few more from the
#    encoders (below): decoder bombs of every format, files of many scans,
#    strips or pages, 100 MB colour profiles, damaged BMP files, 10 GB of
#    zeros; standard input with 600 MB of junk, and a JPEG through a pipe.
# Targets: every case under 2 s and 300 MB (3 s for HEIF/AVIF). Usage:
#   bench/worst_shapes_bench.sh [BUILD_FOLDER] [--full]   (default build/release)
# Without --full the 600 MB BMP, the 200-megapixel PNG and the 14,142 x
# 14,142 WebP files (a minute or more to encode) are left out. The pictures
# are made with the vips command (libvips-tools), heif-enc (libheif-examples)
# and python3.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
full=${2:-}
convert="$(pwd)/$build/cli/duoframe-convert"
[ -x "$convert" ] || { echo "no converter at $convert: build it first" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/worst-shapes.XXXXXX")
trap 'rm -rf "$work"' EXIT

python3 - "$work" "$full" <<'PY'
import struct, sys, zlib
work, full = sys.argv[1], sys.argv[2] == "--full"

def bmp_header(width, height, data=b""):
    stride = (width * 3 + 3) // 4 * 4
    return (b"BM" + struct.pack("<IHHI", 54 + len(data), 0, 0, 54) +
            struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, stride * height, 2835, 2835, 0, 0) + data)

for w, h in [(1, 200_000_000), (200_000_000, 1), (14142, 14142)]:
    open(f"{work}/bmp-{w}x{h}.bmp", "wb").write(bmp_header(w, h, b"\x00\x00\xff"))

def png(path, width, height, row):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    z = zlib.compressobj(9)
    parts = []
    block = (b"\x00" + row) * 65536
    left = height
    while left:
        n = min(left, 65536)
        parts.append(z.compress(block if n == 65536 else (b"\x00" + row) * n))
        left -= n
    parts.append(z.flush())
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", b"".join(parts)) + chunk(b"IEND", b""))

png(f"{work}/png-1x1000000.png", 1, 1_000_000, b"\x20\x80\xe0")
# Big valid pictures, read in one pass by the scaled framings: 15,000 x
# 10,000 16-bit RGB of one colour (0.9 MB, zlib alone needs most of the time
# to inflate it) and 20,000 x 10,000 1-bit stripes.
def big_png(path, width, height, depth, color_type, rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    z = zlib.compressobj(6)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, color_type, 0, 0, 0)))
        for y in range(height):
            data = z.compress(rows(y))
            if data:
                f.write(chunk(b"IDAT", data))
        f.write(chunk(b"IDAT", z.flush()) + chunk(b"IEND", b""))
big_png(f"{work}/png-rgb16-15000x10000.png", 15000, 10000, 16, 2,
        lambda y: b"\x00" + struct.pack(">HHH", 40000, 20000, 5000) * 15000 if y == 0 else b"\x02" + bytes(90000))
big_png(f"{work}/png-1bit-20000x10000.png", 20000, 10000, 1, 0,
        lambda y: b"\x00" + (b"\x0f\xaa" if y // 50 % 2 else b"\xf0\xaa") * 1250)
if full:
    png(f"{work}/png-1x200000000.png", 1, 200_000_000, b"\x20\x80\xe0")
    with open(f"{work}/bmp-full-14142x14142.bmp", "wb") as f:
        f.write(bmp_header(14142, 14142))
        row = bytes(range(256)) * (14142 * 3 // 256) + bytes(14142 * 3 % 256)
        row += bytes((4 - len(row) % 4) % 4)
        for _ in range(14142):
            f.write(row)
PY
# A progressive JPEG of the seed corpus, its frame header patched to
# 14,142 x 14,142 and cut after 500 bytes, with an end marker.
python3 - fuzz/corpus/pictures/large_progressive.jpg "$work/jpeg-progressive-14142x14142.jpg" <<'PY'
import sys
data = bytearray(open(sys.argv[1], "rb").read())
sof = data.index(b"\xff\xc2")
data[sof + 5:sof + 9] = (14142).to_bytes(2, "big") * 2
open(sys.argv[2], "wb").write(bytes(data[:500]) + b"\xff\xd9")
PY

# Noise as PPM, each 64-row band the same, made into WebP and JPEG by vips.
python3 - "$work" "$full" <<'PY'
import os, struct, sys
work, full = sys.argv[1], sys.argv[2] == "--full"
def ppm(path, width, height):
    with open(path, "wb") as f:
        f.write(b"P6 %d %d 255\n" % (width, height))
        band = os.urandom(width * 3 * min(height, 64))
        for top in range(0, height, 64):
            f.write(band[:width * 3 * min(64, height - top)])
for w, h in [(1, 16383), (16383, 1), (8000, 8000), (1000, 1000)] + ([(14142, 14142)] if full else []):
    ppm(f"{work}/noise-{w}x{h}.ppm", w, h)
PY
for shape in 1x16383 16383x1; do
  vips copy "$work/noise-$shape.ppm" "$work/webp-lossy-$shape.webp[Q=75]"
done
vips copy "$work/noise-8000x8000.ppm" "$work/webp-lossless-8000x8000.webp[lossless,effort=0]"
# A photo-like 8,000 x 8,000: noise of 1,000 x 1,000 enlarged smoothly.
vips resize "$work/noise-1000x1000.ppm" "$work/photo.v" 8 --kernel cubic
vips copy "$work/photo.v" "$work/jpeg-progressive-8000x8000.jpg[Q=85,interlace]"
if [ "$full" = --full ]; then
  vips copy "$work/noise-14142x14142.ppm" "$work/webp-lossy-14142x14142.webp[Q=75,effort=0]"
  # The still's frame as the first of two frames of an animation.
  python3 - "$work/webp-lossy-14142x14142.webp" "$work/webp-animated-14142x14142.webp" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
at, frame = 12, None
while at + 8 <= len(data):
    kind, size = data[at:at + 4], struct.unpack("<I", data[at + 4:at + 8])[0]
    if kind in (b"VP8 ", b"VP8L"):
        frame = data[at:at + 8 + size + size % 2]
        break
    at += 8 + size + size % 2
def chunk(kind, payload):
    return kind + struct.pack("<I", len(payload)) + payload + b"\0" * (len(payload) % 2)
u24 = lambda v: struct.pack("<I", v)[:3]
body = chunk(b"VP8X", bytes([0x12, 0, 0, 0]) + u24(14141) + u24(14141))
body += chunk(b"ANIM", b"\xff\xff\xff\xff\0\0")
for _ in range(2):
    body += chunk(b"ANMF", u24(0) + u24(0) + u24(14141) + u24(14141) + u24(100) + b"\0" + frame)
open(sys.argv[2], "wb").write(b"RIFF" + struct.pack("<I", len(body) + 4) + b"WEBP" + body)
PY
fi
# Files that claim costly pictures: interlaced PNG, GIF frames, TIFF strips,
# pages and colour profiles, damaged BMP files (bench/make_hostile_pictures.py),
# and from the encoders: JPEG files whose scans repeat (883 at 8,000 x 8,000,
# 20,000 at 2,000 x 2,000), HEIC and AVIF of 14,000 x 14,000, a WebP with a
# 100 MB colour profile, and a 15 MB JPEG for the pipe.
python3 bench/make_hostile_pictures.py "$work" $full
python3 - "$work" <<'PY2'
import os, sys
work = sys.argv[1]
with open(f"{work}/noise-5000x5000.ppm", "wb") as f:
    f.write(b"P6 4000 4000 255\n" + os.urandom(4000 * 4000 * 3))
PY2
vips copy "$work/noise-5000x5000.ppm" "$work/pipe-15mb.jpeg[Q=70]"
vips resize "$work/noise-1000x1000.ppm" "$work/photo2000.v" 2 --kernel cubic
vips copy "$work/photo2000.v" "$work/photo2000.jpeg[Q=85,interlace]"
# A progressive JPEG with its shortest scan repeated until it has `count`.
python3 - "$work" <<'PY2'
import sys
work = sys.argv[1]
for source, count, size in [("jpeg-progressive-8000x8000.jpg", 883, "8000x8000"),
                            ("photo2000.jpeg", 20000, "2000x2000")]:
    data = open(f"{work}/{source}", "rb").read()
    starts = [i for i in range(len(data) - 1) if data[i:i + 2] == b"\xff\xda"] + [len(data) - 2]
    shortest = min((data[a:b] for a, b in zip(starts, starts[1:])), key=len)
    extra = shortest * (count - len(starts) + 1)
    open(f"{work}/jpeg-{size}-{count}-scans.jpg", "wb").write(data[:-2] + extra + b"\xff\xd9")
PY2
rm -f "$work/photo2000.jpeg"
# HEIC and AVIF of 64 x 64 (heif-enc, libheif-examples) whose image size box
# (ispe) says 14,000 x 14,000: encoding a real one takes many minutes.
vips black "$work/black.v" 64 64 --bands 3
vips copy "$work/black.v" "$work/black.png"
heif-enc -q 50 -o "$work/black.heic" "$work/black.png"
heif-enc -A -q 50 -o "$work/black.avif" "$work/black.png"
python3 - "$work" <<'PY2'
import struct, sys
work = sys.argv[1]
for kind in ("heic", "avif"):
    data = bytearray(open(f"{work}/black.{kind}", "rb").read())
    at = data.find(b"ispe")
    while at >= 0:
        data[at + 8:at + 16] = struct.pack(">II", 14000, 14000)
        at = data.find(b"ispe", at + 4)
    open(f"{work}/{kind}-14000x14000.{kind}", "wb").write(bytes(data))
PY2
rm -f "$work"/black.*
# Real HEIC and AVIF pictures of 5,000 x 5,000, just under the decoder
# budget (libheif holds the picture about three times over).
vips black "$work/black.v" 5000 5000 --bands 3
vips copy "$work/black.v" "$work/black.png"
heif-enc -q 30 -o "$work/heic-5000x5000.heic" "$work/black.png"
heif-enc -A -q 30 -o "$work/avif-5000x5000.avif" "$work/black.png"
rm -f "$work"/black.*
# A 320 x 200 WebP with a 100 MB ICCP chunk of junk before its picture.
vips black "$work/small.v" 320 200 --bands 3
vips copy "$work/small.v" "$work/small.webp[lossless]"
python3 - "$work" <<'PY2'
import struct, sys
work = sys.argv[1]
data = open(f"{work}/small.webp", "rb").read()
frame = data[12:]
chunk = lambda kind, payload: kind + struct.pack("<I", len(payload)) + payload + b"\0" * (len(payload) % 2)
u24 = lambda v: struct.pack("<I", v)[:3]
body = chunk(b"VP8X", bytes([0x20, 0, 0, 0]) + u24(319) + u24(199)) + chunk(b"ICCP", bytes(100 << 20)) + frame
open(f"{work}/webp-icc-100mb.webp", "wb").write(b"RIFF" + struct.pack("<I", len(body) + 4) + b"WEBP" + body)
PY2
rm -f "$work/small.v" "$work/small.webp"
# 10 GB of zeros, not a picture (a sparse file).
truncate -s 10G "$work/zeros-10gb.bin"
rm -f "$work"/*.ppm "$work"/*.v

# On a shared machine the processor time (user + system) shows the cost
# better than the wall time.
printf "%-36s %-9s %7s %7s %7s %s\n" "input" "framing" "wall s" "cpu s" "peak MB" "result"
for input in "$work"/*.bmp "$work"/*.png "$work"/*.jpg "$work"/*.webp "$work"/*.gif "$work"/*.tif \
  "$work"/*.heic "$work"/*.avif "$work"/*.bin; do
  for frame in top-left fit fill stretch; do
    set +e
    /usr/bin/time -f "%e %U %S %M" -o "$work/time" "$convert" -q --frame "$frame" -o "$work/out.prg" \
      "$input" 2>"$work/err"
    status=$?
    set -e
    read -r seconds user system peak < <(tail -n 1 "$work/time")
    cpu=$(python3 -c "print(f'{$user + $system:.2f}')")
    result=$([ $status -eq 0 ] && echo converted || head -c 90 "$work/err")
    printf "%-36s %-9s %7s %7s %7d %s\n" "$(basename "$input")" "$frame" "$seconds" "$cpu" \
      $((peak / 1024)) "$result"
  done
done

# Standard input: a PNG followed by 600 MB of junk; the 15 MB JPEG through a
# pipe and redirected from its file (the pipe's time over the file's is the
# ratio to watch).
stdin_row() {
  local label=$1; shift
  set +e
  /usr/bin/time -f "%e %U %S %M" -o "$work/time" "$@" 2>"$work/err"
  status=$?
  set -e
  read -r seconds user system peak < <(tail -n 1 "$work/time")
  cpu=$(python3 -c "print(f'{$user + $system:.2f}')")
  result=$([ $status -eq 0 ] && echo converted || head -c 90 "$work/err")
  printf "%-36s %-9s %7s %7s %7d %s\n" "$label" "-" "$seconds" "$cpu" $((peak / 1024)) "$result"
}
small=$(ls "$work"/png-1x1000000.png)
stdin_row "stdin: PNG + 600 MB of junk" sh -c \
  "{ cat '$small'; head -c 600M /dev/zero; } | '$convert' -q -o '$work/out.prg' -"
for run in 1 2 3; do
  stdin_row "pipe: 15 MB JPEG" sh -c "cat '$work/pipe-15mb.jpeg' | '$convert' -q -o '$work/out.prg' -"
  stdin_row "redirect: 15 MB JPEG" sh -c "'$convert' -q -o '$work/out.prg' - < '$work/pipe-15mb.jpeg'"
done
