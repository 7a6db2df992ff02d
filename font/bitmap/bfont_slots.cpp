// bfont_slots.cpp - the bitmap slot table without OpenGL: slots, selection, the ".bmf" header,
// the mask picture, unloading, centring and string widths.
#include <cstdlib>
#include <cstring>

#include "bfont_loader.h"
#include "bitmap_slots.h"
#include "common/byte_reader.h"

namespace {

constexpr std::size_t kNameOffset = 3;
constexpr std::size_t kNameBytes = 96;
constexpr int kCodes = 256;

BitmapFontState makeInitialState() {
    BitmapFontState s;
    std::memset(&s, 0, sizeof s);
    s.currentSlot = -1;
    s.releaseGl = nullptr;
    return s;
}

bool slotHoldsFont(int slot) {
    return slot >= 0 && slot < BFONT_MAX_FONTS && bitmapFontState().occupied[slot];
}

}  // namespace

BitmapFontState& bitmapFontState() {
    static BitmapFontState state = makeInitialState();
    return state;
}

int bitmapCurrentFont() {
    int slot = bitmapFontState().currentSlot;
    return slotHoldsFont(slot) ? slot : -1;
}

int bitmapFreeSlot() {
    BitmapFontState& s = bitmapFontState();
    for (int slot = 0; slot < BFONT_MAX_FONTS; ++slot)
        if (!s.occupied[slot]) return slot;
    return -1;
}

float bitmapStringAdvance(const float* widths, const char* s) {
    float total = 0.0f;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(s); *p; ++p)
        total = (BFONT_SPACING + widths[*p]) + total;
    return total;
}

bool bitmapParseHeader(const unsigned char* bytes, std::size_t size, BitmapGlyph glyphs[256]) {
    if (!bytes || size < 3 || std::memcmp(bytes, "BMF", 3) != 0) return false;
    ByteCursor c = cursorOver(bytes, size);
    cursorSeek(c, kNameOffset + kNameBytes);  // the name field is not used
    for (int code = 0; code < kCodes; ++code) {
        glyphs[code].x = cursorF32LE(c);
        glyphs[code].y = cursorF32LE(c);
        glyphs[code].width = cursorF32LE(c);
        glyphs[code].height = cursorF32LE(c);
    }
    return !c.failed;
}

void bfontResetSlots() {
    BitmapFontState& s = bitmapFontState();
    // Forgets the fonts without releasing their textures or lists, as the library's init
    // promises. A forgotten width table, glyph table and picture stay recorded so that the next
    // load into the slot can release them: nothing else ever points to them.
    for (int slot = 0; slot < BFONT_MAX_FONTS; ++slot) s.occupied[slot] = 0;
    s.currentSlot = -1;
}

unsigned char* bfontMakeMask(const unsigned char* picture, int width, int height) {
    if (width < 0 || height < 0) return nullptr;
    std::size_t pixels, bytes;
    if (!checkedMul(static_cast<std::size_t>(width), static_cast<std::size_t>(height), &pixels) ||
        !checkedMul(pixels, 4, &bytes))
        return nullptr;
    if (!picture && pixels) return nullptr;
    unsigned char* mask = static_cast<unsigned char*>(std::malloc(bytes ? bytes : 1));
    if (!mask) return nullptr;
    for (std::size_t i = 0; i < bytes; i += 4) {
        // White over the picture's black background, black wherever a glyph is painted; the
        // picture's alpha takes no part.
        unsigned char v = (picture[i] | picture[i + 1] | picture[i + 2]) == 0 ? 255 : 0;
        mask[i] = mask[i + 1] = mask[i + 2] = v;
        mask[i + 3] = 0;
    }
    return mask;
}

int bfontUnload(int slot) {
    if (!slotHoldsFont(slot)) return -1;
    BitmapFontState& s = bitmapFontState();
    s.occupied[slot] = 0;
    // A slot with lists was filled by the OpenGL loader, which left its release behind.
    if (s.listBase[slot] && s.releaseGl) s.releaseGl(slot);
    // Nothing reads a free slot's widths, glyph table or picture; release them rather than leak.
    std::free(s.widths[slot]);
    s.widths[slot] = nullptr;
    std::free(s.glyphs[slot]);
    s.glyphs[slot] = nullptr;
    std::free(s.picture[slot]);
    s.picture[slot] = nullptr;
    if (s.currentSlot == slot) s.currentSlot = -1;
    return 0;
}

int bfontUnloadCurrent() { return bfontUnload(bitmapFontState().currentSlot); }

int bfontSelect(int slot) {
    if (!slotHoldsFont(slot)) return -1;
    bitmapFontState().currentSlot = slot;
    return 0;
}

int bfontGetCurrent() { return bitmapFontState().currentSlot; }

void bfontSetCentering(unsigned char flag) { bitmapFontState().centered = flag; }

unsigned char bfontGetCentering() { return bitmapFontState().centered; }

int bfontStringWidth(const char* s, float* width) {
    int slot = bitmapCurrentFont();
    if (slot < 0 || !s || !width) return -1;
    *width = bitmapStringAdvance(bitmapFontState().widths[slot], s);
    return 0;
}
