// vfont_registry.cpp - the vector font library's state, its start and end, slots and settings.
#include <cstdlib>

#include <quillbrook/bfont.h>
#include "bitmap/bitmap_slots.h"
#include "vector/vfont_internal.h"

// Static values: the fields that vfontInit leaves alone (spacing, space width, depth, rotation,
// the grid's font slot) keep these until a setter changes them.
VectorFontState vectorFontState = {
    {},            // fonts
    -1,            // currentFont
    0.2f,          // symbolSpacing
    2.0f,          // spaceWidth
    0.2f,          // depth
    VFONT_OFF,     // consoleMessages
    VFONT_OFF,     // texturing
    VFONT_OFF,     // contouring
    VFONT_OFF,     // consoleCursor (switched on by vfontInit)
    {0, 0, 0, 0},  // contourColor
    VFONT_LEFT_TO_RIGHT,
    1,                                    // centered
    0.0f,                                 // rotation
    {nullptr, 0, 0, 0, 0, 0, 10, 10, 1},  // console: no grid yet, font slot 0
};

namespace {

// Lists the same four codes as the switch in setSwitch; a new switch must be added to both, or
// vfontEnable and vfontDisable will ignore it.
bool validSwitchCode(int code) {
    return code == VFONT_CONSOLE_MESSAGES || code == VFONT_TEXTURING || code == VFONT_CONTOURING ||
           code == VFONT_CONSOLE_CURSOR;
}

void setSwitch(int code, unsigned char value) {
    VectorFontState& s = vectorFontState;
    switch (code) {
        case VFONT_CONSOLE_MESSAGES: s.consoleMessages = value; break;
        case VFONT_TEXTURING: s.texturing = value; break;
        case VFONT_CONTOURING: s.contouring = value; break;
        case VFONT_CONSOLE_CURSOR: s.consoleCursor = value; break;
        default: break;
    }
}

}  // namespace

// Null means either an empty slot or a number out of range. Since -1 is out of range, callers can
// pass currentFont straight in when no font is selected.
VectorFont* vfontFontInSlot(int slot) {
    if (slot < 0 || slot >= VFONT_MAX_FONTS) return nullptr;
    return vectorFontState.fonts[slot];
}

// The cast keeps codes above 127 inside the table where char is signed: a char of -23 looks up
// entry 233.
const VectorSymbol* vfontGlyphInSlot(int slot, char c) {
    const VectorFont* font = vfontFontInSlot(slot);
    return font ? font->symbols[static_cast<unsigned char>(c)] : nullptr;
}

// Frees the single glyph block and clears the symbol pointers without freeing them one by one, so
// later lookups find no glyph. The font itself stays allocated, and a second call does no harm
// because free accepts null.
void vfontFreeGlyphs(VectorFont* font) {
    std::free(font->glyphData);
    font->glyphData = nullptr;
    for (VectorSymbol*& g : font->symbols) g = nullptr;
}

// Takes null, which vfontInit relies on for empty slots. It does not touch the slot table, so the
// caller must clear the slot that held the font.
void vfontFreeFont(VectorFont* font) {
    if (!font) return;
    vfontFreeGlyphs(font);
    std::free(font);
}

void vfontInit(void) {
    VectorFontState& s = vectorFontState;
    // A second init without vfontClose releases what the first one left loaded rather than
    // losing track of it; the state's static values make the first init's slots all empty.
    for (VectorFont*& f : s.fonts) {
        vfontFreeFont(f);
        f = nullptr;
    }
    bfontResetSlots();
    // Every slot was just emptied, so no earlier selection may survive.
    s.currentFont = -1;
    s.consoleMessages = VFONT_OFF;
    s.texturing = VFONT_OFF;
    s.contouring = VFONT_OFF;
    for (float& c : s.contourColor) c = 0.0f;
    vfontConsoleRelease();
    vfontConsoleSetSize(40, 20);
    vfontConsoleClear();
    s.consoleCursor = VFONT_ON;
    vfontConsoleSetBlinkPeriod(10);
    s.centered = 1;
    // The two libraries start differently: vector text centred, bitmap text not.
    bfontSetCentering(0);
    s.direction = VFONT_LEFT_TO_RIGHT;
}

// Empty slots simply make the unload calls return -1, which is ignored here. Settings such as
// spacing, depth and rotation keep their values.
void vfontClose(void) {
    vfontConsoleRelease();
    for (int slot = 0; slot < VFONT_MAX_FONTS; ++slot) vfontUnload(slot);
    for (int slot = 0; slot < VFONT_MAX_FONTS; ++slot) bfontUnload(slot);
}

// Returns -1 and changes nothing when no font is selected. Otherwise the slot is emptied and the
// selection dropped, so neither still refers to the freed font.
int vfontUnloadCurrent(void) {
    VectorFontState& s = vectorFontState;
    VectorFont* font = vfontFontInSlot(s.currentFont);
    if (!font) return -1;
    vfontFreeFont(font);
    s.fonts[s.currentFont] = nullptr;
    s.currentFont = -1;
    return 0;
}

int vfontUnload(int slot) {
    VectorFontState& s = vectorFontState;
    if (!vfontFontInSlot(slot)) return -1;
    int remembered = s.currentFont;
    // Selects the slot briefly because vfontUnloadCurrent works only on the current font.
    s.currentFont = slot;
    vfontUnloadCurrent();
    // With font 2 current, unloading 5 leaves 2 selected; unloading 2 leaves -1.
    s.currentFont = remembered == slot ? -1 : remembered;
    return 0;
}

// An empty or out-of-range slot is refused and the previous selection stays.
int vfontSelect(int slot) {
    if (!vfontFontInSlot(slot)) return -1;
    vectorFontState.currentFont = slot;
    return 0;
}

int vfontGetCurrent(void) { return vectorFontState.currentFont; }

void vfontSetSymbolSpacing(float value) { vectorFontState.symbolSpacing = value; }
float vfontGetSymbolSpacing(void) { return vectorFontState.symbolSpacing; }
void vfontSetSpaceWidth(float value) { vectorFontState.spaceWidth = value; }
float vfontGetSpaceWidth(void) { return vectorFontState.spaceWidth; }
void vfontSetDepth(float value) { vectorFontState.depth = value; }
float vfontGetDepth(void) { return vectorFontState.depth; }

void vfontSetContourColor(float red, float green, float blue, float alpha) {
    float* c = vectorFontState.contourColor;
    c[0] = red;
    c[1] = green;
    c[2] = blue;
    c[3] = alpha;
}

void vfontEnable(int code) {
    if (validSwitchCode(code)) setSwitch(code, VFONT_ON);
}

void vfontDisable(int code) {
    if (validSwitchCode(code)) setSwitch(code, VFONT_OFF);
}

// The range test depends on the direction codes being consecutive; a code outside it leaves the
// direction as it was.
void vfontSetDirection(int code) {
    if (code >= VFONT_LEFT_TO_RIGHT && code <= VFONT_TOP_TO_BOTTOM)
        vectorFontState.direction = code;
}

int vfontGetDirection(void) { return vectorFontState.direction; }

void vfontSetCentering(unsigned char flag) { vectorFontState.centered = flag; }
unsigned char vfontGetCentering(void) { return vectorFontState.centered; }

void vfontSetRotation(float degrees) { vectorFontState.rotation = degrees; }
