#!/usr/bin/env python3
"""Writes small files that claim large or costly pictures, for
worst_shapes_bench.sh and the fuzz seeds: make_hostile_pictures.py FOLDER [--full]

Each is made with the standard library alone (zlib, struct), except where a
real encoder is needed (a scan script for cjpeg, a WebP from vips); those are
made by worst_shapes_bench.sh. Without --full the files that take long to
make (the 16-bit PNG of 14,000 x 14,000) are left out."""
import os
import struct
import sys
import zlib

folder = sys.argv[1]
full = "--full" in sys.argv[2:]


def path(name):
    return os.path.join(folder, name)


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]


def interlaced_png(name, width, height, color_type, depth):
    """An Adam7-interlaced PNG of all-zero pixels."""
    channels = {0: 1, 2: 3, 4: 2, 6: 4}[color_type]
    bpp = channels * depth // 8
    z = zlib.compressobj(9)
    parts = []
    for x0, y0, dx, dy in ADAM7:
        w = (width - x0 + dx - 1) // dx
        h = (height - y0 + dy - 1) // dy
        if w == 0 or h == 0:
            continue
        row = bytes(1 + w * bpp)
        block = row * max(1, (1 << 24) // len(row))
        rows_per_block = len(block) // len(row)
        left = h
        while left:
            n = min(left, rows_per_block)
            parts.append(z.compress(block if n == rows_per_block else row * n))
            left -= n
    parts.append(z.flush())
    with open(path(name), "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(png_chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, color_type, 0, 0, 1)))
        f.write(png_chunk(b"IDAT", b"".join(parts)) + png_chunk(b"IEND", b""))


interlaced_png("png-adam7-rgb8-14000x14000.png", 14000, 14000, 2, 8)
interlaced_png("png-adam7-grey8-14000x14000.png", 14000, 14000, 0, 8)
interlaced_png("png-adam7-rgba16-10000x10000.png", 10000, 10000, 6, 16)
if full:
    interlaced_png("png-adam7-rgba16-14000x14000.png", 14000, 14000, 6, 16)


def png_text_bomb(name, chunks):
    """A 320 x 200 PNG whose compressed text chunks (zTXt and iTXt, each just
    under the decoder's 8 MB a chunk) unpack to gigabytes."""
    row = bytes(1 + 320 * 3)
    packed = zlib.compress(bytes(7_900_000), 9)
    text = b"".join(png_chunk(b"zTXt", b"Comment%d\0\0" % i + packed) if i % 2 else
                    png_chunk(b"iTXt", b"Comment%d\0\1\0\0\0" % i + packed) for i in range(chunks))
    with open(path(name), "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(png_chunk(b"IHDR", struct.pack(">IIBBBBB", 320, 200, 8, 2, 0, 0, 0)) + text)
        f.write(png_chunk(b"IDAT", zlib.compress(row * 200, 9)) + png_chunk(b"IEND", b""))


png_text_bomb("png-text-bomb-200-chunks.png", 200)


def wide_png(name, width, height):
    """A PNG of zeros, its lines (3 MB each) longer than a decoder's strips."""
    row = bytes(1 + width * 3)
    z = zlib.compressobj(9)
    data = b"".join(z.compress(row) for _ in range(height)) + z.flush()
    with open(path(name), "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(png_chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        f.write(png_chunk(b"IDAT", data) + png_chunk(b"IEND", b""))


wide_png("png-1000000x100.png", 1000000, 100)


def gif(name, screen, frame):
    """A GIF whose one frame (left, top, width, height) holds a few pixels of
    LZW data: a clear code, two pixels and the end code."""
    sw, sh = screen
    left, top, fw, fh = frame
    data = (b"GIF89a" + struct.pack("<HHBBB", sw, sh, 0x80, 0, 0) + b"\x00\x00\x00\xff\xff\xff" +
            b"\x2c" + struct.pack("<HHHHB", left, top, fw, fh, 0) +
            b"\x02\x02\x44\x01\x00" + b"\x3b")
    open(path(name), "wb").write(data)


gif("gif-14000x14000.gif", (14000, 14000), (0, 0, 14000, 14000))
gif("gif-frame-14000x14000-outside-320x200-screen.gif", (320, 200), (0, 0, 14000, 14000))
# Just over the budget with the lines libvips holds, and wide rather than tall.
gif("gif-8000x8000.gif", (8000, 8000), (0, 0, 8000, 8000))
gif("gif-64000x500.gif", (64000, 500), (0, 0, 64000, 500))


def tiff(name, width, height, entries_of, pages=1, tail=b""):
    """A little-endian classic TIFF: `entries_of(data_offset)` gives the first
    page's (tag, type, count, value) entries; further pages are 1x1."""
    out = bytearray(b"II*\0" + struct.pack("<I", 8))

    def ifd(entries, next_offset):
        body = struct.pack("<H", len(entries))
        for tag, kind, count, value in sorted(entries):
            body += struct.pack("<HHI", tag, kind, count) + (
                struct.pack("<HH", value, 0) if kind == 3 and count == 1 else struct.pack("<I", value))
        return body + struct.pack("<I", next_offset)

    first = entries_of(0)
    first_size = 2 + 12 * len(first) + 4
    data_at = 8 + first_size
    first = entries_of(data_at)
    small = [(256, 3, 1, 1), (257, 3, 1, 1), (258, 3, 1, 8), (259, 3, 1, 1), (262, 3, 1, 1),
             (273, 4, 1, 0), (277, 3, 1, 1), (278, 3, 1, 1), (279, 4, 1, 1)]
    small_size = 2 + 12 * len(small) + 4
    pages_at = data_at + len(tail)
    out += ifd(first, pages_at if pages > 1 else 0)
    out += tail
    for page in range(1, pages):
        at = pages_at + (page - 1) * small_size
        entries = [e if e[0] != 273 else (273, 4, 1, 8) for e in small]
        out += ifd(entries, at + small_size if page + 1 < pages else 0)
    open(path(name), "wb").write(bytes(out))


def grey_entries(width, height, rows, offsets, counts, extra=()):
    return [(256, 4, 1, width), (257, 4, 1, height), (258, 3, 1, 8), (259, 3, 1, 1), (262, 3, 1, 1),
            (273, 4, offsets[0], offsets[1]), (277, 3, 1, 1), (278, 4, 1, rows),
            (279, 4, counts[0], counts[1])] + list(extra)


# 1 x 2,000,000, one row a strip: the offsets, the byte counts, then the pixels.
strips = 2_000_000


def strip_tail(at):
    offsets_at, counts_at, pixels_at = at, at + 4 * strips, at + 8 * strips
    return offsets_at, counts_at, pixels_at


def strips_entries(at):
    offsets_at, counts_at, _ = strip_tail(at)
    return grey_entries(1, strips, 1, (strips, offsets_at), (strips, counts_at))


probe = strips_entries(0)
at = 8 + 2 + 12 * len(probe) + 4
offsets_at, counts_at, pixels_at = strip_tail(at)
tail = (b"".join(struct.pack("<I", pixels_at + i) for i in range(strips)) +
        struct.pack("<I", 1) * strips + bytes(strips))
tiff("tiff-1x2000000-in-2000000-strips.tif", 1, strips, strips_entries, tail=tail)

# 200,000 pages of 1 x 1, the first 320 x 200.
page_tail = bytes(320 * 200)
tiff("tiff-200000-pages.tif", 320, 200,
     lambda at: grey_entries(320, 200, 200, (1, at), (1, 320 * 200)), pages=200_000, tail=page_tail)

# 320 x 200 with a 100 MB colour profile of junk.
icc_size = 100 << 20
icc_tail = bytes(320 * 200) + bytes(icc_size)
tiff("tiff-icc-100mb.tif", 320, 200,
     lambda at: grey_entries(320, 200, 200, (1, at), (1, 320 * 200), [(34675, 7, icc_size, at + 320 * 200)]),
     tail=icc_tail)


def bmp(name, width, height, bits, data, offset=None, compression=0, colors=b""):
    header_size = 14 + 40 + len(colors)
    offset = header_size if offset is None else offset
    stride = (width * bits + 31) // 32 * 4
    open(path(name), "wb").write(
        b"BM" + struct.pack("<IHHI", header_size + len(data), 0, 0, offset) +
        struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, compression, stride * height, 2835, 2835,
                    len(colors) // 4, 0) + colors + data)


# 640 x 480, 24-bit, cut at 10, 50 and 90 % of its pixels; the pixel data
# said to start past the end; RLE8 without its end.
whole = bytes(range(256)) * (640 * 480 * 3 // 256)
for percent in (10, 50, 90):
    bmp(f"bmp-cut-{percent}.bmp", 640, 480, 24, whole[: len(whole) * percent // 100])
bmp("bmp-offset-past-end.bmp", 640, 480, 24, whole[:1000], offset=1 << 30)
palette = b"".join(bytes((i, i, i, 0)) for i in range(256))
rle = (b"\x80\x10" * 5 + b"\x00\x00") * 100  # 100 of 480 rows, then nothing
bmp("bmp-rle8-without-end.bmp", 640, 480, 8, rle, compression=1, colors=palette)
