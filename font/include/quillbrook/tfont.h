/* tfont.h - text in any language from TrueType and OpenType fonts at run time, as geometry for
 * any drawing pipeline (core-profile OpenGL, OpenGL ES, WebGL, Vulkan, a mesh file).
 *
 * A TfontContext holds the fonts you open and a cache of glyph geometry. Give it UTF-8 text and a
 * TfontStyle: it decodes the text (an invalid byte sequence becomes U+FFFD), splits it into
 * paragraphs at line feeds, finds the direction of every character by the Unicode bidirectional
 * algorithm, the script of every run, and the font of every character from the style's fallback
 * chain, shapes each run (kerning, ligatures, marks, joining, reordering), breaks lines at the
 * Unicode line-break opportunities when a width is set, and aligns the lines. The result is a
 * TfontLayout: positioned glyphs, lines with their metrics, and the position of each source
 * byte's cluster (for a caret). tfontLayoutMesh turns a layout into triangles or segments in the
 * caller's buffers.
 *
 * Coordinates: output units are the font's units scaled so that one em is `size`; x grows to
 * the right, y up; the first line's baseline is y = 0 and each further line lies one line
 * height lower (more negative y). A layout's lines start at x = 0 for left alignment; with a
 * wrap width W, centred lines are centred on W / 2 and right-aligned lines end at W; without a
 * wrap width the block's widest line plays W.
 *
 * The library draws nothing and needs no OpenGL context. It allocates: its memory is bounded by
 * the fonts you open, the text you lay out (the last layout is kept until the next), and the
 * glyph cache's byte budget. Single-threaded: one context is used by one thread at a time;
 * separate contexts share nothing.
 *
 * Usable from C (C89) and from C++.
 */
#ifndef QUILLBROOK_TFONT_H
#define QUILLBROOK_TFONT_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct TfontContext TfontContext;

/* Results. Negative values are failures; nothing is written on a failure unless stated. */
#define TFONT_OK 0
#define TFONT_SHORT 1              /* mesh: a buffer is too small; the counts tell what is needed */
#define TFONT_INVALID (-1)         /* a null or out-of-range argument, a NaN or non-positive size */
#define TFONT_NO_FONT (-2)         /* the file or bytes are not a font the library can read */
#define TFONT_NOT_FOUND (-3)       /* no installed font matches the name */
#define TFONT_MISSING (-4)         /* TFONT_MISSING_FAIL and a character no font can draw */
#define TFONT_OVERFLOW (-5)        /* a count would pass TFONT_MAX_COUNT */
#define TFONT_NO_MEMORY (-6)       /* an allocation failed or a limit below was passed */
#define TFONT_TOO_MANY_FONTS (-7)  /* the context holds TFONT_MAX_FONTS fonts already */

/* Limits. */
#define TFONT_MAX_FONTS 64            /* fonts one context can hold */
#define TFONT_MAX_CHAIN 16            /* fonts in one fallback chain */
#define TFONT_MAX_TEXT 16777216u      /* bytes of text one layout takes (16 MiB) */
#define TFONT_MAX_COUNT 2147483647u   /* vertices or indices of one mesh */
#define TFONT_MAX_GLYPH_POINTS 65536 /* flattened points of one glyph: beyond, it is flattened coarser */

/* Creates a context whose glyph cache may hold up to `cacheBudget` bytes of geometry (0: a
 * default of 32 MiB). Returns null when memory or the font engine cannot be had. */
TfontContext* tfontCreate(size_t cacheBudget);
/* Frees the context, its fonts, its cache and its last layout. Null is ignored. */
void tfontDestroy(TfontContext* ctx);

/* Opening fonts. Each returns a font id (0, 1, 2, ... in the order opened) or a negative result.
 * `faceIndex` picks a face of a collection (TTC/OTC; 0 for a single font). Variable fonts are
 * used at their default instance. tfontAddMemory copies the bytes. tfontAddName asks fontconfig
 * for the best match of a name or pattern such as "DejaVu Sans:bold" or "serif:lang=ar"
 * (TFONT_NOT_FOUND when fontconfig has no font at all, or an empty name). */
int tfontAddFile(TfontContext* ctx, const char* path, int faceIndex);
int tfontAddMemory(TfontContext* ctx, const void* data, size_t size, int faceIndex);
int tfontAddName(TfontContext* ctx, const char* pattern);
/* The number of faces in the collection a file holds (1 for a plain font), or a negative
 * result. Needs no context. */
int tfontFaceCountOfFile(const char* path);

/* A font's metrics in its own units: units per em, ascender (positive), descender (negative),
 * line gap, as the font's horizontal header or OS/2 table gives them. TFONT_INVALID for an
 * unknown id or a null pointer. */
typedef struct TfontMetrics {
    int unitsPerEm;
    int ascender;
    int descender;
    int lineGap;
    int glyphCount;
} TfontMetrics;
int tfontGetMetrics(const TfontContext* ctx, int font, TfontMetrics* out);

/* What to do with a character that no font of the chain has. */
#define TFONT_MISSING_GAP 0     /* leave a gap as wide as the first font's .notdef glyph */
#define TFONT_MISSING_NOTDEF 1  /* draw the first font's .notdef glyph (usually a box) */
#define TFONT_MISSING_FAIL 2    /* fail the layout with TFONT_MISSING */

/* Alignment of each line. START and END follow the paragraph's direction. */
#define TFONT_ALIGN_LEFT 0
#define TFONT_ALIGN_CENTER 1
#define TFONT_ALIGN_RIGHT 2
#define TFONT_ALIGN_START 3
#define TFONT_ALIGN_END 4

/* Paragraph direction. AUTO takes it from the paragraph's first strong character. */
#define TFONT_DIRECTION_AUTO 0
#define TFONT_DIRECTION_LTR 1
#define TFONT_DIRECTION_RTL 2

/* Units of a flattening tolerance. */
#define TFONT_TOLERANCE_OUTPUT 0  /* output units (pixels when `size` is a pixel size) */
#define TFONT_TOLERANCE_FONT 1    /* the font's own units */

typedef struct TfontStyle {
    const int* fonts;      /* the fallback chain: font ids, first choice first */
    int fontCount;         /* 1 .. TFONT_MAX_CHAIN */
    float size;            /* output units per em, > 0 */
    float wrapWidth;       /* break lines wider than this (output units); 0: only at line feeds */
    int align;             /* TFONT_ALIGN_* */
    int direction;         /* TFONT_DIRECTION_* */
    float lineSpacing;     /* factor of the first font's line height; 0 means 1 */
    float letterSpacing;   /* extra advance after each cluster, output units (may be negative) */
    const char* language;  /* BCP 47 tag such as "ar" or "hi", or null for none */
    unsigned int script;   /* ISO 15924 tag as four bytes ('A'<<24|'r'<<16|'a'<<8|'b'), 0: found per run */
    int missing;           /* TFONT_MISSING_* */
    float tolerance;       /* curve flattening: greatest distance of a chord from its curve; 0: 1/8 of an output unit */
    int toleranceUnits;    /* TFONT_TOLERANCE_* */
    float advanceScale;    /* factor on each glyph's shaped advance, kerning included, before letter
                            * spacing (glyph offsets keep their size); 0 means 1 */
} TfontStyle;

/* Fills a style with the defaults: no fonts, size 1, no wrapping, left, auto direction, line
 * spacing 1, no letter spacing, no language, script found per run, gap for missing characters,
 * tolerance 1/8 of an output unit, advances at their shaped size (advanceScale 1). */
void tfontStyleInit(TfontStyle* style);

/* One positioned glyph: its pen position on the baseline (output units), the font it comes from
 * (an id), its glyph index in that font, the byte offset of the first byte of its cluster in the
 * text, and its line. Glyphs are in visual order within each line, lines top to bottom. A gap
 * left for a missing character (TFONT_MISSING_GAP) has the glyph index TFONT_NO_GLYPH: it
 * advances the pen and draws nothing. */
#define TFONT_NO_GLYPH 0xFFFFFFFFu
typedef struct TfontGlyph {
    float x, y;
    float advance;          /* output units, including letter spacing */
    int font;
    unsigned int glyph;
    unsigned int cluster;
    unsigned int line;
} TfontGlyph;

/* One line. Box: left, right, top (baseline + ascent), bottom (baseline - descent). */
typedef struct TfontLine {
    float left, right, top, bottom;
    float baseline;         /* y of the baseline */
    float ascent, descent;  /* positive distances above and below the baseline */
    float advance;          /* the pen's travel, trailing spaces excluded */
    unsigned int firstGlyph, glyphCount;
    unsigned int byteStart, byteEnd;  /* the source bytes of the line, end exclusive, line feed excluded */
    int rightToLeft;        /* the paragraph's direction */
} TfontLine;

/* For each source byte: x of its cluster's leading edge (left edge for left-to-right text,
 * right edge for right-to-left) and the line it is on. A caret before that byte goes there. */
typedef struct TfontCaret {
    float x;
    unsigned int line;
} TfontCaret;

/* The last layout of a context. The arrays belong to the context and stay valid until the next
 * tfontLayoutText or tfontDestroy. */
typedef struct TfontLayout {
    const TfontGlyph* glyphs;
    unsigned int glyphCount;
    const TfontLine* lines;
    unsigned int lineCount;
    const TfontCaret* carets;   /* one per source byte, plus one after the last byte */
    unsigned int caretCount;
    float left, right, top, bottom;   /* the block's box (all lines) */
    const unsigned int* missing;      /* code points no font of the chain has, in text order, each once */
    unsigned int missingCount;
} TfontLayout;

/* Lays out `length` bytes of UTF-8 text (a line feed, CR LF or U+2029 ends a paragraph).
 * Returns TFONT_OK and fills `out`, or a negative result: TFONT_INVALID (null or bad argument,
 * a font id not opened, length beyond TFONT_MAX_TEXT), TFONT_MISSING (TFONT_MISSING_FAIL and a
 * character no font has: `out` still lists them in missing/missingCount, with no glyphs),
 * TFONT_NO_MEMORY. */
int tfontLayoutText(TfontContext* ctx, const char* text, size_t length, const TfontStyle* style,
                    TfontLayout* out);

/* Styles of geometry, as in vfont_mesh.h. */
#define TFONT_MESH_FILLED 1    /* 2D positions; triangles, counter-clockwise seen from +z */
#define TFONT_MESH_OUTLINE 2   /* 2D positions; line segments, 2 indices each, closed loops */
#define TFONT_MESH_SOLID_3D 3  /* 3D positions and normals; triangles; a closed solid per glyph */
#define TFONT_MESH_WIRE_3D 4   /* 3D positions; line segments */
/* OR'd into a style: each glyph's geometry in its own frame, relative to its pen position
 * (TfontGlyph x, y) rather than placed there, so that every copy of a glyph gets the same
 * numbers (a caller that rounds or caches per glyph, or draws each glyph translated). Without
 * it, the geometry is placed, as it always was. */
#define TFONT_MESH_GLYPH_FRAME 0x100

typedef unsigned int TfontIndex;

/* The caller's buffers, in the two-call pattern of vfont_mesh.h: the call sets vertexCount and
 * indexCount to what the geometry needs and writes the buffers only when every capacity is
 * large enough (TFONT_OK), else returns TFONT_SHORT with nothing written. normals is optional
 * (SOLID_3D only). glyphFirstIndex, optional, receives for each glyph of the layout the first
 * index of its geometry (glyphCapacity entries; glyph g's indices run up to the next entry, or
 * indexCount), so glyphs can be drawn one at a time. */
typedef struct TfontMesh {
    float* positions;          /* vertexCapacity x 2 (FILLED, OUTLINE) or x 3 (3D) floats */
    float* normals;            /* vertexCapacity x 3 floats, or null */
    TfontIndex* indices;       /* indexCapacity entries */
    unsigned int* glyphFirstIndex;  /* glyphCapacity entries, or null */
    unsigned int vertexCapacity;
    unsigned int indexCapacity;
    unsigned int glyphCapacity;
    unsigned int vertexCount;  /* set by the call */
    unsigned int indexCount;   /* set by the call */
} TfontMesh;

/* The geometry of the context's last layout, flattened with the style's tolerance (the style
 * given to the layout); `style` is a TFONT_MESH_* style, TFONT_MESH_GLYPH_FRAME OR'd in or not
 * (the same counts either way). Every glyph's contours are first united under the nonzero rule, so
 * overlapping and self-intersecting contours fill as the font's rasteriser fills them and every
 * glyph extrudes into a closed solid. SOLID_3D: the back face at z = 0 (normal 0,0,-1), the
 * front face at z = depth (normal 0,0,1), side walls with outward normals perpendicular to
 * each edge; every edge of a glyph's solid is shared by exactly two of its triangles in
 * opposite directions. WIRE_3D: each contour at z = 0 and z = depth and one segment per contour
 * point joining them. `depth` (output units) matters only for the 3D styles and must be > 0
 * there. Returns TFONT_OK, TFONT_SHORT, TFONT_INVALID (no layout, unknown style, bad depth,
 * null buffers with non-zero capacities), TFONT_OVERFLOW, TFONT_NO_MEMORY. A glyph whose
 * outline cannot be read gives no geometry; one whose curves would need more than
 * TFONT_MAX_GLYPH_POINTS points at the tolerance is flattened four times coarser, again until it
 * fits (no font made for reading comes near: FreeType holds at most 32,767 points a glyph). */
int tfontLayoutMesh(TfontContext* ctx, int style, float depth, TfontMesh* mesh);

/* Cache statistics: bytes held now, glyphs built since the context was created, and glyphs
 * found already built. */
typedef struct TfontCacheStats {
    size_t bytes;
    size_t budget;
    unsigned long builds;
    unsigned long hits;
} TfontCacheStats;
void tfontGetCacheStats(const TfontContext* ctx, TfontCacheStats* out);
/* Empties the glyph cache (the fonts and the last layout stay). Null is ignored. */
void tfontClearCache(TfontContext* ctx);

#ifdef __cplusplus
}
#endif

#endif /* QUILLBROOK_TFONT_H */
