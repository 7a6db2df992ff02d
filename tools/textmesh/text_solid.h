// text_solid.h - a string in a loaded vector font as the triangles of its 3D solid, taken from
// the font library's vertex arrays (the geometry the 3D solid string drawer sends).
#ifndef QUILLBROOK_TOOLS_TEXTMESH_TEXT_SOLID_H
#define QUILLBROOK_TOOLS_TEXTMESH_TEXT_SOLID_H

#include <vector>

enum class TextSolidResult {
    ok,
    noGlyph,   // no character of the text has a glyph with triangles
    tooLarge,  // more triangles than the mesh repair takes
    failed,    // the library refused (no font in the slot) or gave inconsistent counts
};

// Fills `soup` with 9 floats (three corners) per triangle of `text` laid out in the font in
// `slot` with the library's current settings (depth, spacing, centring, direction, rotation).
// Where `boxed` (one entry per byte of `text`, or null) is set, the glyph there is replaced by a
// closed box frame of its extents, placed for an unrotated string.
TextSolidResult textSolidSoup(int slot, const char* text, std::vector<float>* soup,
                              const std::vector<bool>* boxed = nullptr);

#endif
