// tfont_context.cpp - the context, opening fonts (file, memory, fontconfig name), metrics.
#include "tfont_internal.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include <fontconfig/fontconfig.h>
#include FT_TRUETYPE_TABLES_H
#include <linebreak.h>

namespace {

// Creates the engine's context, opens fonts into it and answers metric, style-default and
// cache-count queries. A font name is resolved by fontconfig to a file, a file is read into
// memory, and file bytes and caller's bytes alike end in addBytes, which builds the FreeType and
// HarfBuzz objects over one buffer. The resulting record is appended to ctx->fonts, and its index
// there is the font id that later calls and TfontStyle use. Records stay in place until
// tfontDestroy, so an id holds for the context's life.
constexpr std::size_t kDefaultBudget = 32u << 20;
constexpr long kMaxFontFileBytes = 1L << 30;  // no font file is larger than a gigabyte

// Copes with a half-built record, since addBytes calls it when opening fails and the HarfBuzz
// fields are still null. The byte buffer goes last, with the delete, because the face and the blob
// read from it.
void freeFont(TfontFont* f) {
    if (!f) return;
    if (f->hbFont) hb_font_destroy(f->hbFont);
    if (f->hbFace) hb_face_destroy(f->hbFace);
    if (f->blob) hb_blob_destroy(f->blob);
    if (f->face) FT_Done_Face(f->face);
    delete f;
}

// Takes the bytes (moved in) and opens face `faceIndex` with FreeType and HarfBuzz.
int addBytes(TfontContext* ctx, std::vector<unsigned char>* bytes, int faceIndex) {
    if (ctx->fonts.size() >= TFONT_MAX_FONTS) return TFONT_TOO_MANY_FONTS;
    if (faceIndex < 0 || faceIndex > 0xFFFF || bytes->empty()) return TFONT_NO_FONT;
    TfontFont* f = new (std::nothrow) TfontFont;
    if (!f) return TFONT_NO_MEMORY;
    // The bytes must reach their final owner before any pointer to them is handed out; the
    // caller's vector is left empty.
    f->bytes.swap(*bytes);
    // FreeType does not copy the buffer, so f->bytes must not be resized or freed while the face
    // lives. The later tests read f->face only once opening has succeeded. Bitmap-only faces are
    // refused, and a zero em size would become a divisor in the layout's scale.
    if (FT_New_Memory_Face(ctx->library, f->bytes.data(), static_cast<FT_Long>(f->bytes.size()),
                           faceIndex, &f->face) != 0 ||
        !(f->face->face_flags & FT_FACE_FLAG_SCALABLE) || f->face->units_per_EM == 0) {
        freeFont(f);
        return TFONT_NO_FONT;
    }
    // With no destroy callback the blob only borrows the bytes; the TfontFont keeps ownership.
    f->blob = hb_blob_create(reinterpret_cast<const char*>(f->bytes.data()),
                             static_cast<unsigned int>(f->bytes.size()), HB_MEMORY_MODE_READONLY,
                             nullptr, nullptr);
    f->hbFace = hb_face_create(f->blob, static_cast<unsigned int>(faceIndex));
    f->hbFont = hb_font_create(f->hbFace);
    f->unitsPerEm = f->face->units_per_EM;
    // Set before the extents are read, because HarfBuzz reports them in this scale. One HarfBuzz
    // unit is then one font unit, which the layout multiplies by size / unitsPerEm.
    hb_font_set_scale(f->hbFont, f->unitsPerEm, f->unitsPerEm);
    // Line metrics as HarfBuzz reads them (OS/2 typographic metrics when the font asks for
    // them, else the horizontal header), so line spacing follows the font's own choice.
    hb_font_extents_t ext;
    if (hb_font_get_h_extents(f->hbFont, &ext)) {
        f->ascender = ext.ascender;
        f->descender = ext.descender;
        f->lineGap = ext.line_gap;
    } else {
        f->ascender = f->face->ascender;
        f->descender = f->face->descender;
        // The descender is negative below the baseline, so adding it subtracts the depth: height
        // 1200, ascender 900 and descender -250 leave a gap of 50.
        f->lineGap = f->face->height - f->face->ascender + f->face->descender;
    }
    ctx->fonts.push_back(f);
    return static_cast<int>(ctx->fonts.size() - 1);
}

bool readFile(const char* path, std::vector<unsigned char>* out) {
    std::FILE* fp = std::fopen(path, "rb");
    if (!fp) return false;
    bool ok = std::fseek(fp, 0, SEEK_END) == 0;
    long size = ok ? std::ftell(fp) : -1;
    // An empty file and a failed ftell (-1) both stop here, before the size is used for an
    // allocation.
    ok = ok && size > 0 && size <= kMaxFontFileBytes && std::fseek(fp, 0, SEEK_SET) == 0;
    if (ok) {
        out->resize(static_cast<std::size_t>(size));
        // A short read counts as failure, so a truncated font is not passed on.
        ok = std::fread(out->data(), 1, out->size(), fp) == out->size();
    }
    std::fclose(fp);
    return ok;
}

}  // namespace

extern "C" {

TfontContext* tfontCreate(size_t cacheBudget) {
    TfontContext* ctx = new (std::nothrow) TfontContext;
    if (!ctx) return nullptr;
    if (FT_Init_FreeType(&ctx->library) != 0) {
        delete ctx;
        return nullptr;
    }
    // A budget of 0 selects the default of 32 MiB; it does not turn the cache off.
    ctx->cacheBudget = cacheBudget ? cacheBudget : kDefaultBudget;
    // The line breaker's tables; the call only fills read-only data and may be repeated.
    init_linebreak();
    return ctx;
}

void tfontDestroy(TfontContext* ctx) {
    if (!ctx) return;
    tfontCacheClear(ctx);
    // Faces belong to the FreeType library, so they are released before FT_Done_FreeType.
    for (TfontFont* f : ctx->fonts) freeFont(f);
    if (ctx->fontconfig) FcConfigDestroy(ctx->fontconfig);
    FT_Done_FreeType(ctx->library);
    delete ctx;
}

int tfontAddFile(TfontContext* ctx, const char* path, int faceIndex) {
    if (!ctx || !path) return TFONT_INVALID;
    std::vector<unsigned char> bytes;
    if (!readFile(path, &bytes)) return TFONT_NO_FONT;
    return addBytes(ctx, &bytes, faceIndex);
}

int tfontAddMemory(TfontContext* ctx, const void* data, size_t size, int faceIndex) {
    if (!ctx || (!data && size)) return TFONT_INVALID;
    // A null pointer with size 0 passes the check above and is reported here as no font, not as an
    // invalid call.
    if (size == 0 || size > static_cast<size_t>(kMaxFontFileBytes)) return TFONT_NO_FONT;
    const unsigned char* p = static_cast<const unsigned char*>(data);
    // The copy lets the caller release its buffer as soon as the call returns.
    std::vector<unsigned char> bytes(p, p + size);
    return addBytes(ctx, &bytes, faceIndex);
}

int tfontAddName(TfontContext* ctx, const char* pattern) {
    if (!ctx || !pattern) return TFONT_INVALID;
    if (!*pattern) return TFONT_NOT_FOUND;
    // A configuration of the context's own, so that nothing process-wide is set up behind the
    // caller's back; it is read once, on the first name asked for.
    if (!ctx->fontconfig) ctx->fontconfig = FcInitLoadConfigAndFonts();
    if (!ctx->fontconfig) return TFONT_NOT_FOUND;
    FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(pattern));
    if (!pat) return TFONT_NOT_FOUND;
    // Both substitutions must come before FcFontMatch, which compares completed patterns. It picks
    // the closest font, so a name that is not installed can still yield another family.
    FcConfigSubstitute(ctx->fontconfig, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(ctx->fontconfig, pat, &result);
    FcPatternDestroy(pat);
    if (!match) return TFONT_NOT_FOUND;
    FcChar8* file = nullptr;
    int index = 0;
    int id = TFONT_NOT_FOUND;
    // The file string belongs to `match`, which is therefore destroyed only after the file has
    // been opened.
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
        if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
        // A named instance of a variable font carries its number in the upper 16 bits; the
        // default instance is what the engine uses.
        id = tfontAddFile(ctx, reinterpret_cast<const char*>(file), index & 0xFFFF);
        // Other errors, such as too many fonts, pass through unchanged.
        if (id == TFONT_NO_FONT) id = TFONT_NOT_FOUND;
    }
    FcPatternDestroy(match);
    return id;
}

int tfontFaceCountOfFile(const char* path) {
    if (!path) return TFONT_INVALID;
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) return TFONT_NO_MEMORY;
    FT_Face face = nullptr;
    int n = TFONT_NO_FONT;
    // Face index -1 makes FreeType only examine the file and fill in num_faces. A library of its
    // own lets this work without a context.
    if (FT_New_Face(lib, path, -1, &face) == 0) {
        n = static_cast<int>(face->num_faces);
        FT_Done_Face(face);
    }
    FT_Done_FreeType(lib);
    return n;
}

int tfontGetMetrics(const TfontContext* ctx, int font, TfontMetrics* out) {
    if (!ctx || !out || font < 0 || font >= static_cast<int>(ctx->fonts.size())) return TFONT_INVALID;
    const TfontFont* f = ctx->fonts[static_cast<std::size_t>(font)];
    out->unitsPerEm = f->unitsPerEm;
    out->ascender = f->ascender;
    out->descender = f->descender;
    out->lineGap = f->lineGap;
    out->glyphCount = static_cast<int>(f->face->num_glyphs);
    return TFONT_OK;
}

void tfontStyleInit(TfontStyle* style) {
    if (!style) return;
    // The zeroed fields include fonts and fontCount, so the caller must set a font chain before
    // tfontLayoutText accepts the style. A zero wrapWidth means no wrapping.
    std::memset(style, 0, sizeof *style);
    style->size = 1.0f;
    style->align = TFONT_ALIGN_LEFT;
    style->direction = TFONT_DIRECTION_AUTO;
    style->lineSpacing = 1.0f;
    style->missing = TFONT_MISSING_GAP;
    style->tolerance = 0.125f;
    style->toleranceUnits = TFONT_TOLERANCE_OUTPUT;
    style->advanceScale = 1.0f;
}

void tfontClearCache(TfontContext* ctx) {
    if (ctx) tfontCacheClear(ctx);
}

void tfontGetCacheStats(const TfontContext* ctx, TfontCacheStats* out) {
    if (!ctx || !out) return;
    out->bytes = ctx->cacheBytes;
    out->budget = ctx->cacheBudget;
    out->builds = ctx->builds;
    out->hits = ctx->hits;
}

}  // extern "C"

// Expects a valid font id and a positive size, as it checks neither. With 1000 units per em and
// size 10, an output tolerance of 0.125 becomes 0.125 * 1000 / 10 = 12.5 font units.
double tfontToleranceInFontUnits(const TfontContext* ctx, const TfontStyle* style, int font) {
    const TfontFont* f = ctx->fonts[static_cast<std::size_t>(font)];
    // Zero means the default here, and that 0.125 is then read in whichever unit the style names.
    double t = style->tolerance > 0 ? style->tolerance : 0.125;
    if (style->toleranceUnits == TFONT_TOLERANCE_FONT) return t;
    return t * f->unitsPerEm / style->size;
}
