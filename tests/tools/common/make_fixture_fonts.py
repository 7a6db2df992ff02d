#!/usr/bin/env python3
"""Writes the damaged and foreign fonts the tool tests feed to the converters.

usage: make_fixture_fonts.py SOURCE.ttf OUTDIR

  OUTDIR/bad-loca.ttf   SOURCE with every 'loca' offset pointing past the end of 'glyf': the
                        font opens and maps its characters, but no glyph has an outline.
  OUTDIR/cyrillic.ttf   a tiny TrueType font built here whose only inked glyph (a square) is
                        U+0416; of Latin-1 it has only the blank glyphs of U+0020 and U+00A0.
  OUTDIR/garbled-glyf.ttf  SOURCE with the outline of every glyph but 36..40 ('A'..'E' in fonts
                        of the usual glyph order, as DejaVu Sans) garbled: its tables still say
                        each one has an outline, but claims 65535 points, so FreeType refuses it.
  OUTDIR/few-garbled.ttf   SOURCE with only glyphs 36..38 ('A', 'B', 'C') garbled so.
  OUTDIR/hard-glyphs.ttf   a TrueType font built here: 'A' is a big square with 70 specks (284
                        points; it fits once 8 specks go, 0.03% of its ink), 'B' 72 equal
                        squares (288 points; making room would cost an eighth of it), 'C' one
                        square.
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


def glyph_offsets(data):
    t = tables(data)
    long_offsets = struct.unpack_from(">h", data, t["head"][0] + 50)[0] == 1
    count = struct.unpack_from(">H", data, t["maxp"][0] + 4)[0]
    at = t["loca"][0]
    if long_offsets:
        return [struct.unpack_from(">I", data, at + 4 * i)[0] for i in range(count + 1)]
    return [2 * struct.unpack_from(">H", data, at + 2 * i)[0] for i in range(count + 1)]


def garble(source, damaged):
    """Makes each glyph in `damaged` (a predicate on the glyph index) claim 65535 points."""
    data = bytearray(source)
    glyf = tables(data)["glyf"][0]
    offsets = glyph_offsets(data)
    for i in range(len(offsets) - 1):
        start, end = offsets[i], offsets[i + 1]
        # Simple glyphs only (a positive contour count), with room for the first contour end.
        if end - start < 12 or not damaged(i):
            continue
        if struct.unpack_from(">h", data, glyf + start)[0] <= 0:
            continue
        struct.pack_into(">hH", data, glyf + start, 1, 0)  # keeps the box, 1 contour ...
        struct.pack_into(">H", data, glyf + start + 10, 0xFFFE)  # ... ending at point 65534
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


def simple_glyph(contours):
    """A TrueType simple glyph of straight contours, each a list of on-curve points."""
    points = [p for k in contours for p in k]
    xs_all = [p[0] for p in points]
    ys_all = [p[1] for p in points]
    glyph = struct.pack(">hhhhh", len(contours), min(xs_all), min(ys_all), max(xs_all),
                        max(ys_all))
    end = -1
    for k in contours:
        end += len(k)
        glyph += struct.pack(">H", end)
    glyph += struct.pack(">H", 0)  # no instructions
    glyph += bytes([1] * len(points))  # on-curve, long coordinates
    x = y = 0
    xs = ys = b""
    for px, py in points:
        xs += struct.pack(">h", px - x)
        ys += struct.pack(">h", py - y)
        x, y = px, py
    glyph += xs + ys
    return glyph + b"\0" * (-len(glyph) % 2)


def square(x, y, side):
    return [(x, y), (x, y + side), (x + side, y + side), (x + side, y)]  # clockwise


def tiny_font(glyphs, mapping):
    """A TrueType font of `glyphs` (glyph 0, .notdef, comes first and is empty, as is the last
    glyph, the spaces') whose cmap maps each character of `mapping` to a glyph index."""
    units = 1000
    bodies = [b""] + [simple_glyph(g) for g in glyphs] + [b""]
    count = len(bodies)
    glyf = b"".join(bodies)
    offsets = [0]
    for b in bodies:
        offsets.append(offsets[-1] + len(b))
    loca = b"".join(struct.pack(">H", o // 2) for o in offsets)
    head = struct.pack(">IIIIHHqqhhhhHHhhh", 0x00010000, 0x00010000, 0, 0x5F0F3CF5, 0, units, 0,
                       0, 0, -100, 900, 800, 0, 8, 2, 0, 0)
    hhea = struct.pack(">IhhhHhhhhhhhhhhhH", 0x00010000, 800, -200, 0, 1000, 0, 0, 900, 1, 0, 0,
                       0, 0, 0, 0, 0, count)
    points = max([sum(len(k) for k in g) for g in glyphs] + [0])
    contours = max([len(g) for g in glyphs] + [0])
    maxp = struct.pack(">IHHHHHHHHHHHHHH", 0x00010000, count, points, contours, 0, 0, 2, 0, 0,
                       0, 0, 0, 0, 0, 0)
    hmtx = b"".join(struct.pack(">Hh", 1000, 0) for _ in range(count))
    # cmap: one (3,1) format 4 subtable, one segment per character.
    segments = sorted((c, c, (g - c) & 0xFFFF) for c, g in mapping.items())
    segments.append((0xFFFF, 0xFFFF, 1))
    n = len(segments)
    search = 1
    while search * 2 <= n:
        search *= 2
    sub = struct.pack(">HHHHHHH", 4, 0, 0, n * 2, search * 2, search.bit_length() - 1,
                      n * 2 - search * 2)
    sub += b"".join(struct.pack(">H", e) for _, e, _ in segments) + b"\0\0"
    sub += b"".join(struct.pack(">H", st) for st, _, _ in segments)
    sub += b"".join(struct.pack(">H", d) for _, _, d in segments)
    sub += b"\0\0" * n
    sub = sub[:2] + struct.pack(">H", len(sub)) + sub[4:]
    cmap = struct.pack(">HHHHI", 0, 1, 3, 1, 12) + sub
    post = struct.pack(">IIhhIIIII", 0x00030000, 0, 0, 0, 0, 0, 0, 0, 0)
    return font_file({"head": head, "hhea": hhea, "maxp": maxp, "hmtx": hmtx, "cmap": cmap,
                      "loca": loca, "glyf": glyf, "post": post})


def cyrillic_only():
    # Glyph 1: one square contour, 100..600 by 0..500; glyph 2: the spaces.
    return tiny_font([[square(100, 0, 500)]], {0x0020: 2, 0x00A0: 2, 0x0416: 1})


def hard_glyphs():
    specks = [square(20 + 12 * (i % 10), 900 - 12 * (i // 10), 4) for i in range(70)]
    big = [square(100, 0, 700)] + specks
    checks = [square(100 * (i % 9), 100 * (i // 9), 50) for i in range(72)]
    return tiny_font([big, checks, [square(100, 0, 500)]],
                     {0x0020: 4, ord("A"): 1, ord("B"): 2, ord("C"): 3})


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    with open(sys.argv[1], "rb") as f:
        source = f.read()
    with open(sys.argv[2] + "/bad-loca.ttf", "wb") as f:
        f.write(bad_loca(source))
    with open(sys.argv[2] + "/cyrillic.ttf", "wb") as f:
        f.write(cyrillic_only())
    with open(sys.argv[2] + "/garbled-glyf.ttf", "wb") as f:
        f.write(garble(source, lambda i: not 36 <= i <= 40))
    with open(sys.argv[2] + "/few-garbled.ttf", "wb") as f:
        f.write(garble(source, lambda i: 36 <= i <= 38))
    with open(sys.argv[2] + "/hard-glyphs.ttf", "wb") as f:
        f.write(hard_glyphs())


if __name__ == "__main__":
    main()
