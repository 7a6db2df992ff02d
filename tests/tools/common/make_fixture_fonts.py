#!/usr/bin/env python3
"""Writes the damaged and foreign fonts the tool tests feed to the converters.

usage: make_fixture_fonts.py SOURCE.ttf OUTDIR

  OUTDIR/bad-loca.ttf   SOURCE with every 'loca' offset pointing past the end of 'glyf': the
                        font opens and maps its characters, but no glyph has an outline.
  OUTDIR/cyrillic.ttf   a tiny TrueType font built here whose only inked glyph (a square) is
                        U+0416; of Latin-1 it has only the blank glyphs of U+0020 and U+00A0.
"""
import struct
import sys


def tables(data):
    count = struct.unpack_from(">H", data, 4)[0]
    out = {}
    for i in range(count):
        tag, _, offset, length = struct.unpack_from(">4sIII", data, 12 + 16 * i)
        out[tag.decode("latin-1")] = (offset, length)
    return out


def bad_loca(source):
    data = bytearray(source)
    t = tables(data)
    head_offset = t["head"][0]
    long_offsets = struct.unpack_from(">h", data, head_offset + 50)[0] == 1
    offset, length = t["loca"]
    glyf_length = t["glyf"][1]
    if long_offsets:
        beyond = glyf_length + 0x10000
        for at in range(offset, offset + length - 3, 4):
            struct.pack_into(">I", data, at, beyond)
    else:
        beyond = min(0xFFFF, (glyf_length + 0x2000) // 2)
        for at in range(offset, offset + length - 1, 2):
            struct.pack_into(">H", data, at, beyond)
    return bytes(data)


def font_file(table_map):
    tags = sorted(table_map)
    count = len(tags)
    power = 1
    while power * 2 <= count:
        power *= 2
    header = struct.pack(">IHHHH", 0x00010000, count, power * 16, power.bit_length() - 1,
                         count * 16 - power * 16)
    offset = 12 + 16 * count
    directory = b""
    body = b""
    for tag in tags:
        data = table_map[tag]
        directory += struct.pack(">4sIII", tag.encode("latin-1"), 0, offset + len(body), len(data))
        body += data + b"\0" * (-len(data) % 4)
    return header + directory + body


def cyrillic_only():
    units = 1000
    # Glyph 1: one square contour, 100..600 by 0..500.
    points = [(100, 0), (100, 500), (600, 500), (600, 0)]
    glyph = struct.pack(">hhhhh", 1, 100, 0, 600, 500) + struct.pack(">H", 3) + struct.pack(">H", 0)
    glyph += bytes([1] * 4)  # on-curve, long coordinates
    x = y = 0
    xs = ys = b""
    for px, py in points:
        xs += struct.pack(">h", px - x)
        ys += struct.pack(">h", py - y)
        x, y = px, py
    glyph += xs + ys
    glyph += b"\0" * (-len(glyph) % 2)
    glyf = glyph
    # Glyph 0 (.notdef) and glyph 2 (the spaces) are empty.
    loca = struct.pack(">HHHH", 0, 0, len(glyph) // 2, len(glyph) // 2)
    head = struct.pack(">IIIIHHqqhhhhHHhhh", 0x00010000, 0x00010000, 0, 0x5F0F3CF5, 0, units, 0, 0,
                       0, 0, 600, 500, 0, 8, 2, 0, 0)
    hhea = struct.pack(">IhhhHhhhhhhhhhhhH", 0x00010000, 800, -200, 0, 700, 0, 0, 600, 1, 0, 0,
                       0, 0, 0, 0, 0, 3)
    maxp = struct.pack(">IHHHHHHHHHHHHHH", 0x00010000, 3, 4, 1, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0)
    hmtx = struct.pack(">HhHhHh", 500, 0, 700, 100, 300, 0)
    # cmap: one (3,1) format 4 subtable mapping the two spaces to glyph 2 and U+0416 to glyph 1.
    segments = [(0x0020, 0x0020, 2 - 0x0020), (0x00A0, 0x00A0, 2 - 0x00A0),
                (0x0416, 0x0416, 1 - 0x0416), (0xFFFF, 0xFFFF, 1)]
    n = len(segments)
    search = 1
    while search * 2 <= n:
        search *= 2
    sub = struct.pack(">HHHHHHH", 4, 0, 0, n * 2, search * 2, search.bit_length() - 1,
                      n * 2 - search * 2)
    sub += b"".join(struct.pack(">H", e) for _, e, _ in segments) + b"\0\0"
    sub += b"".join(struct.pack(">H", s) for s, _, _ in segments)
    sub += b"".join(struct.pack(">h", d) for _, _, d in segments)
    sub += b"\0\0" * n
    sub = sub[:2] + struct.pack(">H", len(sub)) + sub[4:]
    cmap = struct.pack(">HHHHI", 0, 1, 3, 1, 12) + sub
    post = struct.pack(">IIhhIIIII", 0x00030000, 0, 0, 0, 0, 0, 0, 0, 0)
    return font_file({"head": head, "hhea": hhea, "maxp": maxp, "hmtx": hmtx, "cmap": cmap,
                      "loca": loca, "glyf": glyf, "post": post})


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    with open(sys.argv[1], "rb") as f:
        source = f.read()
    with open(sys.argv[2] + "/bad-loca.ttf", "wb") as f:
        f.write(bad_loca(source))
    with open(sys.argv[2] + "/cyrillic.ttf", "wb") as f:
        f.write(cyrillic_only())


if __name__ == "__main__":
    main()
