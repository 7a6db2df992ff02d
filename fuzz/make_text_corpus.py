#!/usr/bin/python3
"""Writes the named seeds of the text engine's fuzz target (fuzz_text.cpp) into OUTDIR.

usage: fuzz/make_text_corpus.py OUTDIR

Each seed is the target's input: 8 style bytes, the text, the font. The fonts are Debian's
(scripts/deps.sh installs them) cut down with python3-fonttools' subsetter to the few glyphs
their text needs, without hinting, so that each seed is a few kilobytes: TrueType, CFF, a
variable font, a collection of two faces, Arabic, Hebrew, Devanagari and CJK faces. The texts
are in several scripts, some with invalid UTF-8, line feeds and wrapping. Names say what the
replay driver must see: real-* must open, bad-* must be refused.
"""
import io
import os
import struct
import sys

from fontTools import subset
from fontTools.ttLib import TTCollection, TTFont

FONTS = {
    "dejavu": "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "garamond": "/usr/share/fonts/opentype/ebgaramond/EBGaramond12-Regular.otf",
    "kacst": "/usr/share/fonts/truetype/kacst-one/KacstOne.ttf",
    "lohit": "/usr/share/fonts/truetype/lohit-devanagari/Lohit-Devanagari.ttf",
    "inter": "/usr/share/fonts/truetype/inter-vf/Inter.var.ttf",
    "wqy": "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
}


def subset_font(path, text, font_number=0):
    opts = subset.Options()
    opts.hinting = False
    opts.desubroutinize = True
    opts.layout_features = ["*"]
    opts.notdef_outline = True
    opts.name_IDs = [1, 2]
    opts.font_number = font_number
    opts.drop_tables += ["DSIG", "FFTM", "MATH"]
    font = subset.load_font(path, opts)
    s = subset.Subsetter(opts)
    s.populate(text=text + "\ufffd")
    s.subset(font)
    out = io.BytesIO()
    subset.save_font(font, out, opts)
    return out.getvalue()


def collection(*fonts):
    ttc = TTCollection()
    ttc.fonts = [TTFont(io.BytesIO(f)) for f in fonts]
    out = io.BytesIO()
    ttc.save(out)
    return out.getvalue()


def style(size=0, face=0, wrap=0, align=0, direction=0, missing=0, font_units=False,
          tolerance=0, letter=0, depth=0, chain=False, small_cache=False, language=0,
          fixed_script=False):
    """The 8 style bytes of fuzz_text.cpp, without the text length."""
    b2 = (align % 5) | (direction << 3) | (missing << 5) | (0x80 if font_units else 0)
    b5 = depth | (0x08 if chain else 0) | (0x10 if small_cache else 0) | (language << 5) | \
        (0x80 if fixed_script else 0)
    return bytes([size | face << 4, wrap, b2, tolerance, letter & 0xFF, b5])


def seed(head, text, font):
    if isinstance(text, str):
        text = text.encode("utf-8")
    return head + struct.pack("<H", len(text)) + text + font


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    latin = "AVAWAY To Wa office Quillbrook"
    cyr_greek = "\u041f\u0440\u0438\u0432\u0435\u0442, \u039a\u03b1\u03bb\u03b7\u03bc\u03ad\u03c1\u03b1"
    hebrew = "abc \u05d0\u05d1\u05d2 123 \u05e9\u05dc\u05d5\u05dd"
    arabic = "\u0645\u0631\u062d\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645"
    deva = "\u0928\u092e\u0938\u094d\u0924\u0947 \u0915\u094d\u0937"
    cjk = "\u4f60\u597d\u4e16\u754c"

    dejavu = subset_font(FONTS["dejavu"], latin + cyr_greek + hebrew)
    garamond = subset_font(FONTS["garamond"], "office To Wa")
    kacst = subset_font(FONTS["kacst"], arabic + " ")
    lohit = subset_font(FONTS["lohit"], deva + " ")
    inter = subset_font(FONTS["inter"], "Quill AV")
    wqy = subset_font(FONTS["wqy"], cjk)
    pair = collection(wqy, subset_font(FONTS["dejavu"], "Hi"))

    seeds = {
        # Kerning pairs and a ligature, wrapped and centred; then every alignment and direction.
        "real-dejavu-kerning-wrapped": seed(style(size=3, wrap=40, align=1), latin, dejavu),
        "real-dejavu-cyrillic-greek-right": seed(style(size=5, align=2, letter=3), cyr_greek, dejavu),
        "real-dejavu-mixed-direction": seed(style(size=4, wrap=30, align=3, depth=2), hebrew, dejavu),
        "real-dejavu-rtl-end-lines": seed(style(size=0, align=4, direction=2),
                                          hebrew + "\n" + latin + "\r\n\n", dejavu),
        # Invalid UTF-8 (each maximal bad part a U+FFFD), a NUL, a lone continuation byte.
        "real-dejavu-invalid-utf8": seed(style(size=2, missing=1, chain=True),
                                         b"A\xc3(\xe2\x82\xf0\x9f\x98 \xff\xfe\xc0\xaf\xed\xa0\x80"
                                         b"\xf4\x90\x80\x80\x00\x80V", dejavu),
        # Characters no font has, under each policy; a tolerance in font units; a small cache.
        "real-dejavu-missing-gap": seed(style(size=6, missing=0, small_cache=True),
                                        "a\U0010fffdb\U0001f99c" + cjk, dejavu),
        "real-dejavu-missing-fail": seed(style(size=6, missing=2), "a\U0001f99cb", dejavu),
        "real-dejavu-font-units-fine": seed(style(size=7, font_units=True, tolerance=112,
                                                  depth=3), "Wa", dejavu),
        # Sizes, tolerances and depths the engine refuses.
        "real-dejavu-zero-size": seed(style(size=12), latin, dejavu),
        "real-dejavu-negative-size": seed(style(size=13), latin, dejavu),
        "real-dejavu-nan-size": seed(style(size=14), latin, dejavu),
        "real-dejavu-nan-tolerance": seed(style(size=3, tolerance=255), latin, dejavu),
        "real-dejavu-bad-depths": seed(style(size=3, depth=7), latin, dejavu),
        # CFF outlines (cubic curves), a variable font, the complex scripts, a collection's faces.
        "real-garamond-cff-ligature": seed(style(size=5, tolerance=100), "office To Wa", garamond),
        "real-inter-variable": seed(style(size=9, depth=4), "Quill AV", inter),
        "real-kacst-arabic-joining": seed(style(size=4, direction=0, language=1, align=3),
                                          arabic, kacst),
        "real-lohit-devanagari": seed(style(size=4, language=2, wrap=50), deva, lohit),
        "real-wqy-cjk-wrapped": seed(style(size=3, wrap=20, language=3), cjk * 3, wqy),
        "real-collection-face-1": seed(style(size=3, face=1, fixed_script=True), "Hi", pair),
        # Not fonts.
        "bad-not-a-font": seed(style(), "abc", b"this is not a font, only some text" * 4),
        "bad-no-font-bytes": seed(style(), "abc", b""),
        "bad-collection-face-3": seed(style(face=3), "Hi", pair),
    }
    for name, data in seeds.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)
    total = sum(len(d) for d in seeds.values())
    print(f"wrote {len(seeds)} seeds, {total} bytes, into {out}")


if __name__ == "__main__":
    main()
