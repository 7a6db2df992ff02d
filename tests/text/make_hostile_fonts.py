#!/usr/bin/python3
"""Writes the hostile fonts of test_tfont_hostile.cpp into OUTDIR (python3-fonttools).

usage: make_hostile_fonts.py OUTDIR

  many-points.ttf  units per em 16384; 'A' one contour of 32,000 points (a fine saw blade),
                   'B' 300 overlapping circles of 100 points, 'C' 32,000 points alternating on
                   and off the curve (16,000 conic arcs), 'D' one contour of 60,000 points
                   (more than an outline of FreeType's can hold), 'a' a plain square
  huge-count.ttf   a font of 4 glyphs whose maxp claims 65,535, its loca, hmtx and glyf
                   tables as short as the 4 glyphs need, and a character map that sends 'X' to
                   glyph 65,000 and 'Y' to glyph 4 (past the tables)
  garbage-glyf.ttf many-points.ttf's tables with its glyf table overwritten by random bytes
  cff-hostile.otf  CFF outlines: 'A' one charstring of 10,000 curves (30,000 points), 'B'
                   subroutines nested 30 deep, 'C' a subroutine that calls itself, 'a' a plain
                   square
"""
import math
import os
import random
import struct
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.misc.psCharStrings import T2CharString
from fontTools.pens.t2CharStringPen import T2CharStringPen
from fontTools.pens.ttGlyphPen import TTGlyphPen

EM = 16384


def square(pen, x0, y0, x1, y1):
    pen.moveTo((x0, y0))
    pen.lineTo((x0, y1))
    pen.lineTo((x1, y1))
    pen.lineTo((x1, y0))
    pen.closePath()


def saw_points(n, r0=7000, r1=6500, c=(8000, 8000)):
    """n points of one contour, the radius alternating, clockwise as TrueType wants."""
    out = []
    for i in range(n):
        a = -2 * math.pi * i / n
        r = r0 if i % 2 == 0 else r1
        out.append((round(c[0] + r * math.cos(a)), round(c[1] + r * math.sin(a))))
    return out


def saw(pen, n=32000):
    for i, p in enumerate(saw_points(n)):
        pen.moveTo(p) if i == 0 else pen.lineTo(p)
    pen.closePath()


def raw_simple_glyph(points):
    """One contour, every point on the curve, 16-bit deltas; written here because fontTools
    keeps contour ends as signed 16-bit numbers and a glyph may have up to 65,535 points."""
    xs, ys = [p[0] for p in points], [p[1] for p in points]
    out = struct.pack(">hhhhhHH", 1, min(xs), min(ys), max(xs), max(ys), len(points) - 1, 0)
    out += b"\x01" * len(points)
    px = py = 0
    dx, dy = bytearray(), bytearray()
    for x, y in points:
        dx += struct.pack(">h", x - px)
        dy += struct.pack(">h", y - py)
        px, py = x, y
    return out + bytes(dx) + bytes(dy)


def circles(pen, count=300, points=100):
    rnd = random.Random(20270102)
    for _ in range(count):
        cx, cy, r = rnd.randint(3000, 13000), rnd.randint(3000, 13000), rnd.randint(1000, 3000)
        for i in range(points):
            a = -2 * math.pi * i / points
            p = (round(cx + r * math.cos(a)), round(cy + r * math.sin(a)))
            pen.moveTo(p) if i == 0 else pen.lineTo(p)
        pen.closePath()


def wave(pen, n=32000):
    """n points alternating on and off the curve: n / 2 conic arcs around a wavy ring."""
    pts = []
    for i in range(n):
        a = -2 * math.pi * i / n
        r = 7000 + (300 if i % 4 == 1 else -300 if i % 4 == 3 else 0)
        pts.append((round(8000 + r * math.cos(a)), round(8000 + r * math.sin(a))))
    pen.moveTo(pts[0])
    for i in range(1, n - 1, 2):
        pen.qCurveTo(pts[i], pts[i + 1])
    pen.qCurveTo(pts[n - 1], pts[0])
    pen.closePath()


def base(order, cmap, ttf):
    fb = FontBuilder(EM, isTTF=ttf)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap(cmap)
    return fb


def finish(fb, order):
    fb.setupHorizontalMetrics({n: (EM, 0) for n in order})
    fb.setupHorizontalHeader(ascent=EM * 4 // 5, descent=-EM // 5)
    fb.setupNameTable({"familyName": "Hostile", "styleName": "Regular"})
    fb.setupOS2(sTypoAscender=EM * 4 // 5, sTypoDescender=-EM // 5, usWinAscent=EM * 4 // 5,
                usWinDescent=EM // 5)
    fb.setupPost()


def tt_glyph(draw):
    pen = TTGlyphPen(None)
    draw(pen)
    return pen.glyph()


def many_points():
    order = [".notdef", "A", "B", "C", "D", "a"]
    fb = base(order, {ord(c): c for c in "ABCDa"}, True)
    fb.setupGlyf({
        ".notdef": tt_glyph(lambda p: square(p, 1000, 0, 9000, 12000)),
        "A": tt_glyph(saw),
        "B": tt_glyph(circles),
        "C": tt_glyph(wave),
        "D": tt_glyph(lambda p: square(p, 1000, 0, 2000, 1000)),  # replaced below
        "a": tt_glyph(lambda p: square(p, 2000, 0, 10000, 8000)),
    })
    finish(fb, order)
    fb.setupMaxp()
    font = fb.font
    tables = raw_tables(font)
    glyf = font["glyf"]
    data = [glyf[n].compile(glyf) for n in order]
    data[order.index("D")] = raw_simple_glyph(saw_points(60000))
    blob, loca = bytearray(), []
    for d in data:
        loca.append(len(blob))
        blob += d + b"\0" * (-len(d) % 4)
    loca.append(len(blob))
    tables["glyf"] = bytes(blob)
    tables["loca"] = struct.pack(">%dI" % len(loca), *loca)
    head = bytearray(tables["head"])
    head[50:52] = struct.pack(">h", 1)  # long offsets
    tables["head"] = bytes(head)
    maxp = bytearray(tables["maxp"])
    maxp[6:8] = struct.pack(">H", 60000)  # maxPoints
    tables["maxp"] = bytes(maxp)
    return sfnt(tables)


def sfnt(tables, version=0x00010000):
    """A font file from raw tables (tag -> bytes), in tag order, each on a 4-byte boundary."""
    tags = sorted(tables)
    n = len(tags)
    out = bytearray(struct.pack(">IHHHH", version, n, 16, 0, 16 * n - 16))
    offset = 12 + 16 * n
    body = bytearray()
    for tag in tags:
        data = tables[tag]
        out += struct.pack(">4sIII", tag.encode(), 0, offset + len(body), len(data))
        body += data + b"\0" * (-len(data) % 4)
    return bytes(out + body)


def read_sfnt(data):
    n = struct.unpack(">H", data[4:6])[0]
    tables = {}
    for i in range(n):
        tag, _, off, length = struct.unpack(">4sIII", data[12 + 16 * i:28 + 16 * i])
        tables[tag.decode()] = data[off:off + length]
    return tables


def raw_tables(font):
    # glyf first: compiling it sets the offsets that loca's compilation writes.
    tags = sorted((t for t in font.keys() if t != "GlyphOrder"), key=lambda t: t != "glyf")
    return {tag: font.getTableData(tag) for tag in tags}


def cmap12(pairs):
    """A character map with one format 12 subtable (Windows, Unicode full repertoire)."""
    groups = b"".join(struct.pack(">III", c, c, g) for c, g in sorted(pairs))
    sub = struct.pack(">HHIII", 12, 0, 16 + len(groups), 0, len(pairs)) + groups
    return struct.pack(">HHHHI", 0, 1, 3, 10, 12) + sub


def huge_count():
    order = [".notdef", "A", "B", "a"]
    fb = base(order, {ord("A"): "A", ord("B"): "B", ord("a"): "a"}, True)
    fb.setupGlyf({
        ".notdef": tt_glyph(lambda p: square(p, 1000, 0, 9000, 12000)),
        "A": tt_glyph(lambda p: square(p, 1000, 0, 5000, 9000)),
        "B": tt_glyph(lambda p: square(p, 2000, 0, 6000, 9000)),
        "a": tt_glyph(lambda p: square(p, 2000, 0, 10000, 8000)),
    })
    finish(fb, order)
    fb.setupMaxp()
    tables = raw_tables(fb.font)
    maxp = bytearray(tables["maxp"])
    maxp[4:6] = struct.pack(">H", 65535)
    tables["maxp"] = bytes(maxp)
    tables["cmap"] = cmap12([(ord("A"), 1), (ord("B"), 2), (ord("a"), 3), (ord("X"), 65000),
                             (ord("Y"), 4)])
    return sfnt(tables)


def garbage_glyf(font_bytes):
    tables = read_sfnt(font_bytes)
    rnd = random.Random(7)
    tables["glyf"] = bytes(rnd.getrandbits(8) for _ in range(len(tables["glyf"])))
    return sfnt(tables)


def cff_hostile():
    order = [".notdef", "A", "B", "C", "a"]
    fb = base(order, {ord("A"): "A", ord("B"): "B", ord("C"): "C", ord("a"): "a"}, False)

    def pen_charstring(draw):
        pen = T2CharStringPen(EM, None)
        draw(pen)
        return pen.getCharString()

    def curves(pen, n=10000):
        pen.moveTo((8000, 1000))
        x, y = 8000, 1000
        for i in range(n):
            a0, a1 = 2 * math.pi * i / n, 2 * math.pi * (i + 1) / n
            nx, ny = 8000 + 7000 * math.sin(a1), 8000 - 7000 * math.cos(a1)
            pen.curveTo((x + 50, y + 90), (nx - 90, ny + 50), (round(nx), round(ny)))
            x, y = round(nx), round(ny)
        pen.closePath()

    bias = 107  # fewer than 1240 global subroutines
    charstrings = {
        ".notdef": pen_charstring(lambda p: square(p, 1000, 0, 9000, 12000)),
        "A": pen_charstring(curves),
        # A width, a move, then a call into the chain of subroutines.
        "B": T2CharString(program=[EM, 1000, 1000, "rmoveto", 0 - bias, "callgsubr", "endchar"]),
        "C": T2CharString(program=[EM, 1000, 1000, "rmoveto", 30 - bias, "callgsubr", "endchar"]),
        "a": pen_charstring(lambda p: square(p, 2000, 0, 10000, 8000)),
    }
    fb.setupCFF("Hostile-Regular", {"FullName": "Hostile"}, charstrings, {})
    gsubrs = fb.font["CFF "].cff.GlobalSubrs
    # 0 .. 29: each draws a line and calls the next, 30 deep; 30 calls itself.
    for k in range(30):
        tail = [k + 1 - bias, "callgsubr", "return"] if k < 29 else ["return"]
        gsubrs.append(T2CharString(program=[100, 100, "rlineto"] + tail))
    gsubrs.append(T2CharString(program=[10, 0, "rlineto", 30 - bias, "callgsubr", "return"]))
    finish(fb, order)
    fb.setupMaxp()
    fb.font.recalcBBoxes = False  # the bounds would run the subroutine that calls itself
    return fb.font


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    many = many_points()
    with open(os.path.join(out, "many-points.ttf"), "wb") as f:
        f.write(many)
    with open(os.path.join(out, "huge-count.ttf"), "wb") as f:
        f.write(huge_count())
    with open(os.path.join(out, "garbage-glyf.ttf"), "wb") as f:
        f.write(garbage_glyf(many))
    cff_hostile().save(os.path.join(out, "cff-hostile.otf"))


if __name__ == "__main__":
    main()
