#!/usr/bin/env python3
"""Writes the Windows icon (quarn2dif.ico) from the PNG icons beside it:
32-bit entries of 16, 32, 48 and 256 pixels, each an uncompressed bitmap
with its AND mask, which every Windows and Wine reads."""
import struct
import sys
import zlib
from pathlib import Path

HERE = Path(__file__).resolve().parent


def read_png(path):
    data = path.read_bytes()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    pos, idat = 8, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert colour == 6 and interlace == 0 and depth in (8, 16), path
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    step = 4 * depth // 8
    stride = width * step
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - step] if i >= step else 0
            up = previous[i]
            corner = previous[i - step] if i >= step else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                pred = left if pa <= pb and pa <= pc else up if pb <= pc else corner
                line[i] = (line[i] + pred) & 0xFF
        rows.append(bytes(line))
        previous = line
    pixels = []
    for line in rows:
        if depth == 16:
            line = line[0::2]  # the high byte of each 16-bit sample
        pixels.append([tuple(line[x * 4:x * 4 + 4]) for x in range(width)])
    return width, height, pixels


def icon_entry(width, height, pixels):
    header = struct.pack("<IiiHHIIiiII", 40, width, 2 * height, 1, 32, 0, 0, 0, 0, 0, 0)
    colour = b"".join(bytes((b, g, r, a)) for line in reversed(pixels) for r, g, b, a in line)
    mask_stride = ((width + 31) // 32) * 4
    mask = b""
    for line in reversed(pixels):
        bits = bytearray(mask_stride)
        for x, (_, _, _, a) in enumerate(line):
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bytes(bits)
    return header + colour + mask


def main():
    sizes = [16, 32, 48, 256]
    entries = [icon_entry(*read_png(HERE / f"quarn2dif-{s}.png")) for s in sizes]
    out = struct.pack("<HHH", 0, 1, len(entries))
    offset = 6 + 16 * len(entries)
    for size, entry in zip(sizes, entries):
        side = 0 if size == 256 else size
        out += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(entry), offset)
        offset += len(entry)
    out += b"".join(entries)
    target = Path(sys.argv[1]) if len(sys.argv) > 1 else HERE / "quarn2dif.ico"
    target.write_bytes(out)


main()
