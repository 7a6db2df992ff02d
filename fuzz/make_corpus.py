#!/usr/bin/python3
"""Writes the named seed files of the fuzz corpus: real files and one file per line of the
bad-input policy in fuzz/README.md.

usage: make_corpus.py OUTDIR GLFCONV BMFCONV

Writes OUTDIR/glf, OUTDIR/bmf and OUTDIR/sgi. Real files come from the shipped fonts, from the
project's converters (run on the system's DejaVu Sans) and from two SGI writers, Pillow and
ImageMagick; the malformed ones are built byte by byte here, like the loaders' tests build them.
Needs Pillow for the system interpreter and `convert`. The output is reproducible.
"""
import random
import struct
import subprocess
import sys
import tempfile
from pathlib import Path

from PIL import Image

ROOT = Path(__file__).resolve().parent.parent
DEJAVU = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"


# ---- ".glf" -------------------------------------------------------------------------------

def glf(glyphs, name=b"fuzz", declared=None):
    """glyphs: (code, [x0, y0, ...], [triangle indexes], [contour ends]) each."""
    out = bytearray(b"GLF" + name.ljust(96, b"\0")[:96])
    out.append(len(glyphs) if declared is None else declared)
    out += bytes(28)
    for code, xy, tris, ends in glyphs:
        out += bytes([code, len(xy) // 2, len(tris) // 3, len(ends)])
        out += struct.pack("<%df" % len(xy), *xy)
        out += bytes(tris) + bytes(ends)
    return bytes(out)


def box(code, x0=-1.0, y0=-1.0, x1=1.0, y1=1.0):
    return (code, [x0, y0, x1, y0, x1, y1, x0, y1], [0, 1, 2, 0, 2, 3], [3])


def glf_records(data):
    """Splits a whole ".glf" file into its header and its records (as bytes)."""
    n = data[99]
    at, records = 128, []
    for _ in range(n):
        v, t, k = data[at + 1], data[at + 2], data[at + 3]
        size = 4 + 8 * v + 3 * t + k
        records.append(data[at:at + size])
        at += size
    return data[:128], records


def glf_subset(data, codes):
    head, records = glf_records(data)
    keep = [r for r in records if r[0] in codes]
    return head[:99] + bytes([len(keep)]) + head[100:] + b"".join(keep)


def glf_seeds(glfconv, work):
    seeds = {}
    garamond = (ROOT / "fonts" / "garamond1.glf").read_bytes()
    seeds["real-garamond1"] = garamond
    dejavu = work / "dejavu.glf"
    subprocess.run([glfconv, DEJAVU, str(dejavu), "--quiet"], check=True)
    dejavu = dejavu.read_bytes()
    # Small real fonts: a few converted glyphs with holes, curves and many contours.
    seeds["real-garamond-subset"] = glf_subset(garamond, {ord(c) for c in "Ag@%"})
    seeds["real-dejavu-subset"] = glf_subset(dejavu, {ord(c) for c in "Bi8&"})

    a, b = box(ord("A")), box(ord("B"))
    good = glf([a, b])
    rec = 4 + 8 * 4 + 3 * 2 + 1
    tri = [0.0, 0.0, 1.0, 0.0, 1.0, 1.0]
    seeds.update({
        "ok-header-only": glf([]),
        "ok-two-boxes": good,
        "ok-code-0-and-255-empty-glyphs": glf([(0, [], [], []), (255, [], [], [])]),
        "ok-trailing-bytes": good + b"\xee" * 100,
        "ok-unordered-contour-ends": glf([(ord("u"), tri + [0.0, 1.0], [0, 1, 2], [3, 1])]),
        "ok-odd-floats": glf([(ord("n"), [float("nan"), float("inf"), -float("inf"), 3e38,
                                         -3e38, 1e-45, 0.5, -0.0], [0, 1, 2, 1, 2, 3], [3])]),
        "ok-wide-extents": glf([(ord("w"), [-1000.0, 20.0, 1000.0, 30.0, 5.0, 40.0],
                                 [0, 1, 2], [2])]),
        "bad-magic-GLX": b"GLX" + good[3:],
        "bad-magic-GL-zero": b"GL\0" + good[3:],
        "bad-magic-lowercase": b"glf" + good[3:],
        "bad-empty": b"",
        "bad-two-bytes": b"GL",
        "bad-duplicate-code": glf([a, b, box(ord("A"), 0, 0, 1, 1)]),
        "bad-duplicate-code-0": glf([(0, [], [], []), (0, [], [], [])]),
        "cut-in-name": good[:50],
        "cut-in-reserved": good[:120],
        "cut-before-records": good[:128],
        "cut-in-record-header": good[:130],
        "cut-in-vertices": good[:128 + 4 + 13],
        "cut-in-triangles": good[:128 + 4 + 32 + 2],
        "cut-in-contour-ends": good[:128 + 2 * rec - 1],
        "size-more-records-than-present": glf([a, b], declared=3),
        "size-255-records-declared": glf([a], declared=255),
        "size-255-vertices-declared": glf([a])[:128] + bytes([ord("V"), 255, 0, 1]) + bytes(16),
        "index-triangle-at-V": glf([a, (ord("C"), tri, [0, 1, 3], [2])]),
        "index-triangle-255": glf([(ord("C"), tri, [255, 1, 2], [2])]),
        "index-contour-end-at-V": glf([(ord("C"), tri, [0, 1, 2], [3])]),
        "index-vertices-without-contours": glf([(ord("C"), tri, [0, 1, 2], [])]),
        "index-triangles-without-vertices": glf([(ord("C"), [], [0, 0, 0], [])]),
    })
    return seeds


# ---- SGI ----------------------------------------------------------------------------------

def sgi_header(storage, x, y, z, bpc=1):
    h = bytearray(512)
    struct.pack_into(">HBBHHHH", h, 0, 474, storage, bpc, 3 if z > 1 else 2, x, y, z)
    struct.pack_into(">I", h, 16, 255)
    return h


def sgi_verbatim(x, y, planes, storage=0):
    out = sgi_header(storage, x, y, len(planes))
    for p in planes:
        out += bytes(p)
    return bytes(out)


def sgi_encoded_rows(x, y, z, rows):
    """A run-length picture from already encoded rows, index y + z * ysize, stored in order."""
    out = sgi_header(1, x, y, z)
    n = len(rows)
    tables = len(out)
    out += bytes(8 * n)
    for i, row in enumerate(rows):
        struct.pack_into(">I", out, tables + 4 * i, len(out))
        struct.pack_into(">I", out, tables + 4 * (n + i), len(row))
        out += bytes(row)
    return bytes(out)


def encode_row(row):
    out, i = bytearray(), 0
    while i < len(row):
        run = 1
        while i + run < len(row) and run < 127 and row[i + run] == row[i]:
            run += 1
        if run >= 3:
            out += bytes([run, row[i]])
            i += run
            continue
        start = i
        while i < len(row) and i - start < 127 and not (
                i + 2 < len(row) and row[i] == row[i + 1] == row[i + 2]):
            i += 1
        out += bytes([0x80 | (i - start)]) + bytes(row[start:i])
    return bytes(out + b"\0")


def sgi_run_length(x, y, planes):
    rows = [encode_row(p[r * x:(r + 1) * x]) for p in planes for r in range(y)]
    return sgi_encoded_rows(x, y, len(planes), rows)


def sgi_seeds(work):
    seeds = {}
    # Real writers: a small picture with runs and noise, in every mode each writer offers.
    rng = random.Random(20261216)
    src = Image.new("RGBA", (13, 7))
    current = (0, 0, 0, 255)
    pixels = []
    for _ in range(13 * 7):
        if rng.random() < 0.3:
            current = tuple(rng.randrange(256) for _ in range(4))
        pixels.append(current)
    src.putdata(pixels)
    png = work / "src.png"
    src.save(png)
    for mode in ("L", "RGB", "RGBA"):  # Pillow writes verbatim images only
        path = work / ("pillow-%s.sgi" % mode)
        src.convert(mode).save(path, format="SGI")
        seeds["real-pillow-" + mode] = path.read_bytes()
    for kind in ("Grayscale", "GrayscaleAlpha", "TrueColor", "TrueColorAlpha"):
        for compression in ("None", "RLE"):
            path = work / ("magick-%s-%s.sgi" % (kind, compression))
            subprocess.run(["convert", str(png), "-type", kind, "-compress", compression,
                            "sgi:" + str(path)], check=True)
            seeds["real-magick-%s-%s" % (kind, compression)] = path.read_bytes()

    def with_row(offset, length):
        s = bytearray(sgi_encoded_rows(3, 1, 1, [[0x03, 1, 0x00]]))
        struct.pack_into(">II", s, 512, offset, length)
        return bytes(s)

    plane = bytes(range(16))
    cut_plane = sgi_verbatim(4, 4, [plane, plane, plane])[:-1]
    cut_table = sgi_encoded_rows(3, 2, 1, [[0x03, 1, 0], [0x03, 2, 0]])[:512 + 12]
    zero_channels = bytearray(sgi_encoded_rows(2, 1, 1, [[0x02, 1, 0]]))
    struct.pack_into(">H", zero_channels, 10, 0)
    bad_second = bytearray(sgi_run_length(3, 2, [bytes([1, 1, 1, 2, 2, 2])]))
    bad_second[-1] = 0x85  # row 1 now runs past its stored bytes
    def shared_rows(rows):
        """rows rows of 65535 bytes, all decoded from one stored row of 1035 bytes."""
        out = bytearray(sgi_header(1, 65535, rows, 1))
        tables = 512 + 8 * rows
        out += bytes(8 * rows)
        long_row = bytes([127, 0] * 516 + [3, 0, 0])
        for y in range(rows):
            struct.pack_into(">I", out, 512 + 4 * y, tables)
            struct.pack_into(">I", out, 512 + 4 * rows + 4 * y, len(long_row))
        return bytes(out + long_row)

    # Legitimately shared rows: three rows, one stored row.
    share_ok = bytearray(sgi_header(1, 300, 3, 1)) + bytes(24)
    for y in range(3):
        struct.pack_into(">II", share_ok, 512 + 4 * y, 536, 7)
        struct.pack_into(">I", share_ok, 524 + 4 * y, 7)
    share_ok += bytes([127, 9, 127, 9, 46, 9, 0])

    five = [bytes([10 * z + i for i in range(6)]) for z in range(5)]
    seeds.update({
        "ok-verbatim-grey-2x2": sgi_verbatim(2, 2, [bytes([10, 20, 30, 40])]),
        "ok-verbatim-grey-alpha": sgi_verbatim(3, 2, [bytes(range(6)), bytes(range(6, 12))]),
        "ok-verbatim-five-channels": sgi_verbatim(3, 2, five),
        "ok-storage-2-is-verbatim": sgi_verbatim(2, 1, [bytes([5, 6])], storage=2),
        "ok-storage-255-is-verbatim": sgi_verbatim(2, 1, [bytes([5, 6])], storage=255),
        "ok-two-bytes-per-channel": bytes(sgi_header(0, 2, 1, 1, bpc=2)) + bytes(4),
        "ok-verbatim-zero-channels": bytes(sgi_header(0, 2, 1, 0)) + bytes([7, 8]),
        "ok-zero-width": bytes(sgi_header(0, 0, 5, 1)),
        "ok-zero-height": bytes(sgi_header(1, 5, 0, 3)),
        "ok-rle-packets": sgi_encoded_rows(7, 1, 1, [[0x83, 1, 2, 3, 0x04, 0x41, 0x00]]),
        "ok-rle-0x80-ends-row": sgi_encoded_rows(2, 1, 1, [[0x82, 1, 2, 0x80, 0x05, 0x09]]),
        "ok-rle-rgba": sgi_run_length(4, 2, [bytes([z] * 4 + [z, 1, 2, 3]) for z in range(4)]),
        "ok-rle-rows-share-storage": bytes(share_ok),
        "bad-header-cut": bytes(sgi_header(0, 1, 1, 1))[:11],
        "size-verbatim-65535-cubed": bytes(sgi_header(0, 65535, 65535, 65535))[:20],
        "size-rle-65535-cubed": bytes(sgi_header(1, 65535, 65535, 65535))[:20],
        "size-verbatim-plane-cut": cut_plane,
        "size-rle-tables-cut": cut_table,
        "size-rle-zero-channels": bytes(zero_channels),
        # 64 MB of RGBA from 3 KB, the most that rows sharing storage may decode to; one row
        # more is refused.
        "ok-rle-rows-shared-largest": shared_rows(256),
        "size-rle-rows-shared-beyond-budget": shared_rows(257),
        "index-row-start-past-end": with_row(4000, 3),
        "index-row-length-past-end": with_row(520, 64),
        "index-row-start-overflows": with_row(0xFFFFFFFF, 3),
        "rle-row-runs-past-stored-bytes": bytes(bad_second),
        "rle-row-decodes-short": sgi_encoded_rows(4, 1, 1, [[0x03, 7, 0]]),
        "rle-row-decodes-long": sgi_encoded_rows(2, 1, 1, [[0x03, 7, 0]]),
        "ok-rle-row-ends-with-its-stored-bytes": sgi_encoded_rows(2, 1, 1, [[0x02, 7]]),
        "rle-literal-past-stored-bytes": sgi_encoded_rows(4, 1, 1, [[0x84, 1, 2]]),
        "rle-repeat-without-value": sgi_encoded_rows(4, 1, 1, [[0x04]]),
    })
    return seeds


# ---- ".bmf" -------------------------------------------------------------------------------

def bmf(glyphs, picture, name=b"fuzz"):
    table = bytearray(4096)
    for code, rect in glyphs.items():
        struct.pack_into("<4f", table, 16 * code, *rect)
    return b"BMF" + name.ljust(96, b"\0")[:96] + bytes(table) + picture


def bmf_seeds(bmfconv, work):
    seeds = {"real-dejavusans24": (ROOT / "fonts" / "dejavusans24.bmf").read_bytes()}
    for label, options in (("verbatim-grey", ["--size", "6", "--verbatim"]),
                           ("rle-rgb", ["--size", "5", "--rgb", "--padding", "0"]),
                           ("verbatim-colour", ["--size", "4", "--color", "ff8000",
                                                "--verbatim"])):
        path = work / (label + ".bmf")
        subprocess.run([bmfconv] + options + [DEJAVU, str(path)], check=True,
                       stdout=subprocess.DEVNULL)
        seeds["real-bmfconv-" + label] = path.read_bytes()

    picture = sgi_verbatim(2, 1, [bytes([0, 90])])
    good = bmf({65: (0.5, 0.25, 0.125, 0.0625)}, picture)
    inf, nan = float("inf"), float("nan")
    seeds.update({
        "ok-one-glyph": good,
        "ok-rle-picture": bmf({66: (0.0, 0.0, 1.0, 1.0)},
                              sgi_run_length(4, 2, [bytes([0, 0, 9, 9, 0, 9, 0, 9])])),
        "ok-odd-rectangles": bmf({0: (nan, inf, -inf, 3e38), 1: (-1.0, -1.0, -2.0, 0.0),
                                  255: (1e-45, 2.0, 0.0, -5.0)}, picture),
        "bad-magic-BMP": b"BMP" + good[3:],
        "bad-two-bytes": b"BM",
        "cut-in-glyph-table": good[:4000],
        "cut-no-picture": good[:4195],
        "cut-in-picture-header": good[:4195 + 100],
        "cut-in-picture-data": good[:-1],
        "size-picture-65535-cubed": bmf({}, bytes(sgi_header(1, 65535, 65535, 65535))[:20]),
        "rle-picture-row-overruns": bmf({}, sgi_encoded_rows(2, 1, 1, [[0x85, 1, 2]])),
    })
    return seeds


def main():
    out = Path(sys.argv[1])
    glfconv, bmfconv = sys.argv[2], sys.argv[3]
    with tempfile.TemporaryDirectory() as tmp:
        work = Path(tmp)
        for target, seeds in (("glf", glf_seeds(glfconv, work)), ("sgi", sgi_seeds(work)),
                              ("bmf", bmf_seeds(bmfconv, work))):
            folder = out / target
            folder.mkdir(parents=True, exist_ok=True)
            for name, data in seeds.items():
                (folder / name).write_bytes(data)
            print("%s: %d seeds" % (target, len(seeds)))


if __name__ == "__main__":
    main()
