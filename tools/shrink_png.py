#!/usr/bin/env python3
"""Shrinks a PNG screenshot of the game to a given width (box filter), for the README's pictures.

    shrink_png.py IN.png OUT.png WIDTH

Reads the 8-bit RGB or RGBA PNGs the game writes (any row filters), writes an 8-bit RGB PNG. Only
the standard library: the pictures are made rarely, so plain Python is fast enough.
"""
import struct
import sys
import zlib


def read_png(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit(f"{path}: not a PNG file")
    pos, idat, header = 8, [], None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat.append(body)
        pos += 12 + length
    if not header:
        sys.exit(f"{path}: no IHDR chunk")
    width, height, depth, colour, _, _, interlace = header
    channels = {2: 3, 6: 4}.get(colour)
    if depth != 8 or channels is None or interlace:
        sys.exit(f"{path}: only 8-bit RGB or RGBA, not interlaced, is read (depth {depth}, colour type {colour})")
    raw = zlib.decompress(b"".join(idat))
    stride = width * channels
    rows, prev = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        if kind == 1:
            for i in range(channels, stride):
                line[i] = (line[i] + line[i - channels]) & 255
        elif kind == 2:
            line = bytearray((a + b) & 255 for a, b in zip(line, prev))
        elif kind == 3:
            for i in range(stride):
                left = line[i - channels] if i >= channels else 0
                line[i] = (line[i] + ((left + prev[i]) >> 1)) & 255
        elif kind == 4:
            for i in range(stride):
                a = line[i - channels] if i >= channels else 0
                b = prev[i]
                c = prev[i - channels] if i >= channels else 0
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        elif kind != 0:
            sys.exit(f"{path}: row {y} has an unknown filter {kind}")
        rows.append(line)
        prev = line
    return width, height, channels, rows


def shrink(width, height, channels, rows, out_width):
    out_height = max(1, round(height * out_width / width))
    xs = [(x * width // out_width, max(x * width // out_width + 1, (x + 1) * width // out_width)) for x in range(out_width)]
    out = []
    for y in range(out_height):
        y0 = y * height // out_height
        y1 = max(y0 + 1, (y + 1) * height // out_height)
        band = rows[y0:y1]
        line = bytearray()
        for x0, x1 in xs:
            n = (x1 - x0) * len(band)
            for ch in range(3):
                total = 0
                for row in band:
                    total += sum(row[x * channels + ch] for x in range(x0, x1))
                line.append((total + n // 2) // n)
        out.append(line)
    return out_width, out_height, out


def write_png(path, width, height, rows):
    # Each row filtered by "Sub" (the left neighbour), which suits the smooth skies and fog.
    raw = bytearray()
    for line in rows:
        raw.append(1)
        raw += bytes(line[:3]) + bytes((line[i] - line[i - 3]) & 255 for i in range(3, len(line)))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(bytes(raw), 9)))
        f.write(chunk(b"IEND", b""))


def main():
    if len(sys.argv) != 4 or not sys.argv[3].isdigit() or int(sys.argv[3]) < 1:
        sys.exit("usage: shrink_png.py IN.png OUT.png WIDTH")
    w, h, ch, rows = read_png(sys.argv[1])
    ow, oh, out = shrink(w, h, ch, rows, min(int(sys.argv[3]), w))
    write_png(sys.argv[2], ow, oh, out)


if __name__ == "__main__":
    main()
