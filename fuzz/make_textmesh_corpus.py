#!/usr/bin/python3
"""Writes the named seeds of textmesh's fuzz target (fuzz_textmesh.cpp) into OUTDIR.

usage: fuzz/make_textmesh_corpus.py OUTDIR

Each seed is the target's input: 18 recipe bytes, the text's length, the text, the font. The
fonts are the text target's (Debian fonts cut down by python3-fonttools' subsetter, see
make_text_corpus.py) and small hostile ones built as tests/text/make_hostile_fonts.py builds
its own: a saw blade of 4,000 points, 40 overlapping circles, 4,000 points alternating on and off
the curve, a glyph count the tables do not hold, CFF subroutines that nest and recurse, a glyf
table of random bytes. The recipes cover each finish, their combinations and the ends of each
option's range. Names say what the replay driver must see: real-* must open, bad-* must be
refused; trunc-* may go either way.
"""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "tests", "text"))

import make_hostile_fonts as hostile  # noqa: E402
from make_text_corpus import FONTS, seed, subset_font  # noqa: E402


def length(v):
    """The byte of a length from 1e-6 to 1000 mm (fuzz_textmesh.cpp's length())."""
    if v <= 0:
        return 0
    return max(1, min(255, round(1 + 254 * math.log(v / 1e-6) / math.log(1e9))))


def log_byte(v, lo, hi, first=0, last=255):
    return max(first, min(last, round(first + (last - first) * math.log(v / lo) / math.log(hi / lo))))


FACTORS = [1, 0.01, 0.05, 0.1, 0.3, 0.5, 0.8, 0.9, 1.1, 1.5, 2, 3, 10, 30, 60, 100]


def recipe(size=10.0, depth=None, tolerance=None, outset=0, bevel=None, round_=None, plate=None,
           hole=0, engrave=0, wrap=None, missing=0, align=3, direction=0, halign=0, valign=0,
           width=0, spacing=1, line_spacing=1, letter=0, language=0, chain=False):
    b = bytearray(18)
    b[0] = log_byte(size, 0.01, 10000.0)
    b[1] = 0 if depth is None else log_byte(depth, 0.001, 1000.0, 1)
    b[2] = 0 if tolerance is None else log_byte(tolerance, size * 1e-5, 1000.0, 1)
    b[3] = length(outset)
    flags = 0
    if bevel is not None:
        w, h = bevel if isinstance(bevel, tuple) else (bevel, None)
        b[4] = length(w)
        b[5] = 0 if h is None else length(h)
        flags |= 1
    if round_ is not None:
        b[4], b[5] = length(round_[0]), (round_[1] - 1) % 64
        flags |= 2
    if plate is not None:
        flags |= 4
        b[7], b[8] = length(plate[0]), length(plate[1])
        b[9] = length(plate[2]) if len(plate) > 2 else 0
    if hole:
        flags |= 8
        b[10] = length(hole)
    if engrave:
        flags |= 16
        b[11] = length(engrave)
    if wrap is not None:
        flags |= 32
        b[12] = log_byte(wrap, 1e-6, 10000.0)
    b[6] = flags | (missing << 6)
    b[13] = align % 5 + 5 * direction + 15 * halign + 45 * valign
    b[14] = 0 if not width else log_byte(width, 0.01, 1e6, 1)
    b[15] = FACTORS.index(spacing) | FACTORS.index(line_spacing) << 4
    if letter:
        k = max(1, min(127, round((length(abs(letter)) - 1) / 2)))
        b[16] = k | (0x80 if letter < 0 else 0)
    b[17] = language | (4 if chain else 0)
    return bytes(b)


def small_hostile():
    """make_hostile_fonts.py's many-points font at a tenth of its points, which a seed can hold."""
    order = [".notdef", "A", "B", "C", "a"]
    fb = hostile.base(order, {ord(c): c for c in "ABCa"}, True)
    fb.setupGlyf({
        ".notdef": hostile.tt_glyph(lambda p: hostile.square(p, 1000, 0, 9000, 12000)),
        "A": hostile.tt_glyph(lambda p: hostile.saw(p, 4000)),
        "B": hostile.tt_glyph(lambda p: hostile.circles(p, 40, 60)),
        "C": hostile.tt_glyph(lambda p: hostile.wave(p, 4000)),
        "a": hostile.tt_glyph(lambda p: hostile.square(p, 2000, 0, 10000, 8000)),
    })
    hostile.finish(fb, order)
    fb.setupMaxp()
    return hostile.sfnt(hostile.raw_tables(fb.font))


def cff_hostile_bytes():
    import io
    out = io.BytesIO()
    font = hostile.cff_hostile()
    font.save(out)
    return out.getvalue()


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    latin = "Quillbrook AVAWAY office"
    cyr = "\u041f\u0440\u0438\u0432\u0435\u0442, 3D"
    arabic = "\u0645\u0631\u062d\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645"
    deva = "\u0928\u092e\u0938\u094d\u0924\u0947 \u0915\u094d\u0937"
    cjk = "\u4f60\u597d\u4e16\u754c"

    dejavu = subset_font(FONTS["dejavu"], latin + cyr + "ij.-")
    garamond = subset_font(FONTS["garamond"], "office To Wa")
    kacst = subset_font(FONTS["kacst"], arabic + " ")
    lohit = subset_font(FONTS["lohit"], deva + " ")
    inter = subset_font(FONTS["inter"], "Quill AV")
    wqy = subset_font(FONTS["wqy"], cjk)
    saws = small_hostile()
    huge = hostile.huge_count()
    cff = cff_hostile_bytes()
    garbage = hostile.garbage_glyf(saws)
    two_lines = latin + "\n" + cyr

    seeds = {
        # Each finish alone and combined, on two lines of Latin and Cyrillic.
        "real-dejavu-plain": seed(recipe(), two_lines, dejavu),
        "real-dejavu-outset": seed(recipe(outset=0.4), two_lines, dejavu),
        "real-dejavu-bevel": seed(recipe(bevel=(0.5, 0.3)), two_lines, dejavu),
        "real-dejavu-round": seed(recipe(round_=(0.4, 6)), two_lines, dejavu),
        "real-dejavu-plate-hole": seed(recipe(plate=(2, 1.5, 1.5), hole=4), two_lines, dejavu),
        "real-dejavu-engrave": seed(recipe(plate=(2, 3), engrave=1, halign=1, valign=2),
                                    two_lines, dejavu),
        "real-dejavu-engrave-alone": seed(recipe(engrave=0.5), latin, dejavu),
        "real-dejavu-wrap": seed(recipe(wrap=30, halign=1), latin, dejavu),
        "real-dejavu-all": seed(recipe(outset=0.2, round_=(0.3, 4), plate=(2, 1, 1), hole=3,
                                       wrap=40, halign=1, valign=2), two_lines, dejavu),
        # The ends of the ranges: the smallest and largest size, the finest tolerance on a
        # plate, rounding in 64 steps, a bevel far wider than any stroke, the smallest wrap
        # radius, letters pushed through each other, wrapping at every break.
        "real-dejavu-size-smallest": seed(recipe(size=0.01, plate=(1000, 1000, 0)), latin, dejavu),
        "real-dejavu-size-largest": seed(recipe(size=10000, round_=(500, 64), depth=1000),
                                         "ij", dejavu),
        "real-dejavu-finest-plate": seed(recipe(size=10, tolerance=1e-4, plate=(5, 2, 5), hole=5),
                                         "AV", dejavu),
        "real-dejavu-round-64": seed(recipe(round_=(0.9, 64), depth=1), two_lines, dejavu),
        "real-dejavu-bevel-erased": seed(recipe(bevel=(1000, 1), depth=2), latin, dejavu),
        "real-dejavu-wrap-smallest": seed(recipe(wrap=2.5, depth=2), "i.", dejavu),
        "real-dejavu-wrap-too-deep": seed(recipe(wrap=1e-6), "i", dejavu),
        "real-dejavu-letters-overlap": seed(recipe(letter=-8, outset=0.1), latin, dejavu),
        "real-dejavu-wrapped-narrow": seed(recipe(width=0.01, align=1, line_spacing=0.01),
                                           latin, dejavu),
        "real-dejavu-spacing-ends": seed(recipe(spacing=0.01, line_spacing=100, valign=3),
                                         two_lines, dejavu),
        "real-dejavu-plate-radius-too-large": seed(recipe(plate=(1, 1, 1000)), latin, dejavu),
        "real-dejavu-missing-fail": seed(recipe(missing=2), "a\u4f60b", dejavu),
        "real-dejavu-missing-box": seed(recipe(missing=1, bevel=0.2), "a\u4f60b", dejavu),
        "real-dejavu-invalid-utf8": seed(recipe(chain=True, plate=(1, 1)),
                                         b"A\xc3(\xe2\x82\xf0\x9f\x98 \xff\xfe\x00V\n\n", dejavu),
        # Other outlines and scripts: CFF curves, a variable font, joined Arabic, Devanagari's
        # headline, CJK.
        "real-garamond-cff-bevel": seed(recipe(bevel=0.3, plate=(1, 1)), "office To Wa", garamond),
        "real-inter-variable-outset-wrap": seed(recipe(outset=0.3, wrap=20), "Quill AV", inter),
        "real-kacst-arabic-round": seed(recipe(round_=(0.3, 3), language=1), arabic, kacst),
        "real-lohit-devanagari-plate": seed(recipe(plate=(1, 1, 0.5), hole=2, language=2), deva,
                                            lohit),
        "real-wqy-cjk-engrave": seed(recipe(engrave=0.5, language=3, width=25), cjk * 2, wqy),
        # Hostile fonts.
        "real-hostile-saw-round": seed(recipe(round_=(0.5, 8)), "A", saws),
        "real-hostile-circles-plate": seed(recipe(plate=(1, 1, 1), hole=2, outset=0.1), "Ba", saws),
        "real-hostile-wave-bevel-wrap": seed(recipe(bevel=0.4, wrap=10), "Ca", saws),
        "real-hostile-huge-count": seed(recipe(missing=1, round_=(0.3, 2)), "ABXYa", huge),
        "real-hostile-cff-recursion": seed(recipe(bevel=0.2), "BCa", cff),
        "real-hostile-garbage-glyf": seed(recipe(plate=(1, 1)), "ABCa", garbage),
        "trunc-dejavu-half": seed(recipe(), latin, dejavu[:len(dejavu) // 2]),
        "bad-not-a-font": seed(recipe(), "abc", b"this is not a font, only some text" * 4),
        "bad-no-font-bytes": seed(recipe(), "abc", b""),
    }
    for name, data in seeds.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)
    total = sum(len(d) for d in seeds.values())
    print(f"wrote {len(seeds)} seeds, {total} bytes, into {out}")


if __name__ == "__main__":
    main()
