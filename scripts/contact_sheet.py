#!/usr/bin/env python3
"""Contact sheet of the quality benchmark's saved pictures, for looking at.

usage: contact_sheet.py OUT.png SCALE COLUMN... [--crop X,Y,W,H] [--photos A,B]
Each COLUMN is FOLDER/MODE (a folder written by `quality_bench --save` and a
mode name, or "source"), or a plain FOLDER/MODE.ppm path pattern with {photo}.
Every photo becomes one row of the columns side by side, each enlarged SCALE
times with sharp pixels, optionally cropped first. Only the Python standard
library is used (PPM in, PNG out).
"""
import struct
import sys
import zlib


def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    fields = []
    pos = 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        start = pos
        while not data[pos:pos + 1].isspace():
            pos += 1
        fields.append(data[start:pos])
    assert fields[0] == b"P6"
    width, height = int(fields[1]), int(fields[2])
    pixels = data[pos + 1:pos + 1 + 3 * width * height]
    return width, height, pixels


def write_png(path, width, height, rows):
    raw = b"".join(b"\0" + row for row in rows)

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 6)))
        f.write(chunk(b"IEND", b""))


def main(argv):
    crop = None
    photos = ["Aqua", "Garden", "GreenMeadow", "RainDrops", "TwoWings", "Wood",
              "YellowFlower", "FreshFlower"]
    args = []
    i = 0
    while i < len(argv):
        if argv[i] == "--crop":
            crop = [int(v) for v in argv[i + 1].split(",")]
            i += 2
        elif argv[i] == "--photos":
            photos = argv[i + 1].split(",")
            i += 2
        else:
            args.append(argv[i])
            i += 1
    if len(args) < 3:
        sys.exit(__doc__)
    out, scale, columns = args[0], int(args[1]), args[2:]
    gap = 4 * scale
    sheet_rows = []
    for photo in photos:
        tiles = []
        for column in columns:
            folder, mode = column.rsplit("/", 1)
            width, height, pixels = read_ppm(f"{folder}/{photo}-{mode}.ppm")
            x0, y0, w, h = crop if crop else (0, 0, width, height)
            tile = []
            for y in range(y0, y0 + h):
                line = pixels[3 * (y * width + x0):3 * (y * width + x0 + w)]
                wide = b"".join(line[3 * x:3 * x + 3] * scale for x in range(w))
                tile.extend([wide] * scale)
            tiles.append(tile)
        for r in range(len(tiles[0])):
            sheet_rows.append((b"\xff" * 3 * gap).join(t[r] for t in tiles))
        sheet_rows.extend([b"\xff" * len(sheet_rows[-1])] * gap)
    width = len(sheet_rows[0]) // 3
    write_png(out, width, len(sheet_rows), sheet_rows)


if __name__ == "__main__":
    main(sys.argv[1:])
