// ttf_text.cpp - a text laid out by the text engine, its glyph outlines made into one closed
// solid per line (text_shape.h).
#include "ttf_text.h"

#include "text_shape.h"

#include <fontconfig/fontconfig.h>
#include <quillbrook/tfont.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <numeric>

namespace {

// A configuration of our own, freed at the end, rather than fontconfig's shared one, which it
// keeps for the life of the process.
struct ConfigCloser {
    void operator()(FcConfig* config) const { FcConfigDestroy(config); }
};
using Config = std::unique_ptr<FcConfig, ConfigCloser>;

struct ContextCloser {
    void operator()(TfontContext* ctx) const { tfontDestroy(ctx); }
};
using Context = std::unique_ptr<TfontContext, ContextCloser>;

// Generic names fontconfig maps to a family of its choice: never a family's own name.
bool isGenericFamily(const char* family) {
    for (const char* g : {"serif", "sans-serif", "sans", "monospace", "mono", "cursive", "fantasy",
                          "system-ui", "emoji", "math"})
        if (FcStrCmpIgnoreCase(reinterpret_cast<const FcChar8*>(family),
                               reinterpret_cast<const FcChar8*>(g)) == 0)
            return true;
    return false;
}

// Whether some installed font has this family name. fontconfig's best match always finds a
// font, so a misspelt name would otherwise quietly become the default face.
bool familyInstalled(FcConfig* config, const FcChar8* family) {
    FcPattern* query = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, static_cast<char*>(nullptr));
    bool found = false;
    if (query && objects && FcPatternAddString(query, FC_FAMILY, family)) {
        if (FcFontSet* set = FcFontList(config, query, objects)) {
            found = set->nfont > 0;
            FcFontSetDestroy(set);
        }
    }
    if (objects) FcObjectSetDestroy(objects);
    if (query) FcPatternDestroy(query);
    return found;
}

// The edit distance of two names, letters compared without case.
std::size_t editDistance(const std::string& a, const std::string& b) {
    auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    std::vector<std::size_t> row(b.size() + 1);
    std::iota(row.begin(), row.end(), std::size_t{0});
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1,
                               diagonal + (fold(a[i - 1]) == fold(b[j - 1]) ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// What to offer for a family no installed font has: the installed families nearest to it (a
// family it begins counts as one edit away), up to three, as "did you mean ..."; when none is
// near, the family fontconfig's best match for the name would give.
std::string offerFamilies(FcConfig* config, const std::string& family, FcPattern* pattern) {
    std::vector<std::pair<std::size_t, std::string>> near;
    FcPattern* all = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, static_cast<char*>(nullptr));
    FcFontSet* set = all && objects ? FcFontList(config, all, objects) : nullptr;
    const std::size_t limit = std::max<std::size_t>(2, family.size() / 3);
    for (int f = 0; set && f < set->nfont; ++f) {
        FcChar8* name = nullptr;
        for (int i = 0; FcPatternGetString(set->fonts[f], FC_FAMILY, i, &name) == FcResultMatch;
             ++i) {
            const std::string candidate = reinterpret_cast<const char*>(name);
            const std::size_t d =
                std::min(editDistance(family, candidate),
                         editDistance(family, candidate.substr(0, family.size())) + 1);
            if (d <= limit) near.emplace_back(d, candidate);
        }
    }
    if (set) FcFontSetDestroy(set);
    if (objects) FcObjectSetDestroy(objects);
    if (all) FcPatternDestroy(all);
    std::sort(near.begin(), near.end());
    near.erase(std::unique(near.begin(), near.end(),
                           [](const auto& x, const auto& y) { return x.second == y.second; }),
               near.end());
    if (near.size() > 3) near.resize(3);
    if (!near.empty()) {
        std::string offer = "; did you mean ";
        for (std::size_t i = 0; i < near.size(); ++i) {
            if (i) offer += i + 1 == near.size() ? " or " : ", ";
            offer += "\"" + near[i].second + "\"";
        }
        return offer + "? (fc-list lists them)";
    }
    // Nothing near: what fontconfig itself would have quietly picked.
    std::string offer = " (fc-list lists them)";
    FcPattern* query = FcPatternDuplicate(pattern);
    if (query) {
        FcConfigSubstitute(config, query, FcMatchPattern);
        FcDefaultSubstitute(query);
        FcResult result = FcResultNoMatch;
        if (FcPattern* match = FcFontMatch(config, query, &result)) {
            FcChar8* name = nullptr;
            if (FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch)
                offer = " (fontconfig's nearest is \"" +
                        std::string(reinterpret_cast<const char*>(name)) +
                        "\"; fc-list lists them)";
            FcPatternDestroy(match);
        }
        FcPatternDestroy(query);
    }
    return offer;
}

// The nearest of `names` to `word` by edit distance, when it is near (at most a third of the
// word's letters, and two, apart); empty otherwise.
std::string nearestOf(const std::string& word, const std::vector<std::string>& names) {
    std::string best;
    std::size_t bestDistance = std::max<std::size_t>(2, word.size() / 3) + 1;
    for (const std::string& n : names) {
        const std::size_t d = editDistance(word, n);
        if (d < bestDistance) {
            bestDistance = d;
            best = n;
        }
    }
    return best;
}

// fontconfig drops what it cannot read in a pattern without a word ("DejaVu Sans:bolld" is
// DejaVu Sans), so each ":" element after the family is checked here: a constant it knows
// ("bold", "italic") or a property of its own ("style=Bold"). Returns false with the reason.
bool patternElementsKnown(const std::string& name, std::string* reason) {
    std::vector<std::string> elements;
    std::string element;
    for (std::size_t i = 0; i <= name.size(); ++i) {
        if (i == name.size() || (name[i] == ':' && (i == 0 || name[i - 1] != '\\'))) {
            elements.push_back(element);
            element.clear();
        } else {
            element += name[i];
        }
    }
    static const std::vector<std::string> styles = {
        "thin",      "extralight", "ultralight", "light",     "demilight", "semilight",
        "book",      "regular",    "medium",     "demibold",  "semibold",  "bold",
        "extrabold", "ultrabold",  "black",      "heavy",     "roman",     "italic",
        "oblique",   "condensed",  "semicondensed", "expanded", "semiexpanded", "mono"};
    for (std::size_t e = 1; e < elements.size(); ++e) {
        const std::string& el = elements[e];
        if (el.empty()) continue;
        const std::size_t equals = el.find('=');
        if (equals != std::string::npos) {
            // fontconfig hands out a type for any name; an unknown one has no type of value.
            const FcObjectType* type = FcNameGetObjectType(el.substr(0, equals).c_str());
            if (type && type->type != FcTypeUnknown) continue;
            *reason = "'" + el.substr(0, equals) + "' is not a property fontconfig knows (style, " +
                      "weight, slant, width, ...)";
            return false;
        }
        int value = 0;
        if (FcNameConstant(reinterpret_cast<const FcChar8*>(el.c_str()), &value)) continue;
        const std::string near = nearestOf(el, styles);
        *reason = "'" + el + "' is not a style fontconfig knows" +
                  (near.empty() ? std::string(" (bold, italic, light, condensed, ...)")
                                : "; did you mean '" + near + "'?");
        return false;
    }
    return true;
}

// A style asked for by name ("DejaVu Sans:style=Bolt") that the family lacks: fontconfig would
// quietly give another. Returns false with the family's styles, the nearest first.
bool styleInstalled(FcConfig* config, FcPattern* pattern, std::string* reason) {
    FcChar8* style = nullptr;
    FcChar8* family = nullptr;
    if (FcPatternGetString(pattern, FC_STYLE, 0, &style) != FcResultMatch ||
        FcPatternGetString(pattern, FC_FAMILY, 0, &family) != FcResultMatch ||
        isGenericFamily(reinterpret_cast<const char*>(family)))
        return true;
    FcPattern* query = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_STYLE, static_cast<char*>(nullptr));
    FcFontSet* set = nullptr;
    if (query && objects && FcPatternAddString(query, FC_FAMILY, family))
        set = FcFontList(config, query, objects);
    std::vector<std::string> names;
    bool found = set == nullptr;  // fontconfig failing here is no reason to refuse the name
    for (int f = 0; set && f < set->nfont && !found; ++f) {
        FcChar8* s = nullptr;
        for (int i = 0; FcPatternGetString(set->fonts[f], FC_STYLE, i, &s) == FcResultMatch; ++i) {
            if (FcStrCmpIgnoreCase(s, style) == 0) found = true;
            if (i == 0 &&
                std::find(names.begin(), names.end(), reinterpret_cast<const char*>(s)) ==
                    names.end())
                names.emplace_back(reinterpret_cast<const char*>(s));
        }
    }
    if (set) FcFontSetDestroy(set);
    if (objects) FcObjectSetDestroy(objects);
    if (query) FcPatternDestroy(query);
    if (found) return true;
    const std::string wanted = reinterpret_cast<const char*>(style);
    std::stable_sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) {
        return editDistance(wanted, a) < editDistance(wanted, b);
    });
    std::string list;
    for (std::size_t i = 0; i < names.size() && i < 6; ++i) list += (i ? ", " : "") + names[i];
    *reason = "no installed \"" + std::string(reinterpret_cast<const char*>(family)) +
              "\" has the style \"" + wanted + "\"" +
              (names.empty() ? std::string() : "; its styles: " + list);
    return false;
}

// The file and face of the installed font a name or pattern ("DejaVu Sans:bold") means.
bool resolveName(FcConfig* config, const std::string& name, std::string* file, int* face,
                 std::string* reason) {
    if (name.empty()) {
        *reason = "an empty font name";
        return false;
    }
    if (!patternElementsKnown(name, reason)) return false;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(name.c_str()));
    if (!pattern) {
        *reason = "not a font name or pattern fontconfig can read";
        return false;
    }
    FcChar8* family = nullptr;
    for (int i = 0; FcPatternGetString(pattern, FC_FAMILY, i, &family) == FcResultMatch; ++i) {
        if (!isGenericFamily(reinterpret_cast<const char*>(family)) && !familyInstalled(config, family)) {
            *reason = "no installed font has this name" +
                      offerFamilies(config, reinterpret_cast<const char*>(family), pattern);
            FcPatternDestroy(pattern);
            return false;
        }
    }
    if (!styleInstalled(config, pattern, reason)) {
        FcPatternDestroy(pattern);
        return false;
    }
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcPatternDestroy(pattern);
    FcChar8* path = nullptr;
    int index = 0;
    const bool ok = match && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch;
    if (ok) {
        *file = reinterpret_cast<const char*>(path);
        if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
        // The high bits name an instance of a variable font; the engine takes the default one.
        *face = index & 0xFFFF;
    } else {
        *reason = "fontconfig has no font for it";
    }
    if (match) FcPatternDestroy(match);
    return ok;
}

// The geometry of the context's last layout in one style, by the two-call pattern.
struct Geometry {
    std::vector<float> positions;
    std::vector<TfontIndex> indices;
    std::vector<unsigned int> firstIndex;  // per glyph, and the index count after the last
};

bool meshLayout(TfontContext* ctx, int style, float depth, unsigned int glyphCount,
                Geometry* out) {
    TfontMesh buffers = {};
    int meshed = tfontLayoutMesh(ctx, style, depth, &buffers);
    if (meshed != TFONT_OK && meshed != TFONT_SHORT) return false;
    const std::size_t dims = (style & ~TFONT_MESH_GLYPH_FRAME) == TFONT_MESH_SOLID_3D ? 3 : 2;
    out->positions.resize(dims * static_cast<std::size_t>(buffers.vertexCount));
    out->indices.resize(buffers.indexCount);
    out->firstIndex.resize(static_cast<std::size_t>(glyphCount) + 1);
    buffers.positions = out->positions.data();
    buffers.indices = out->indices.data();
    buffers.glyphFirstIndex = out->firstIndex.data();
    buffers.vertexCapacity = buffers.vertexCount;
    buffers.indexCapacity = buffers.indexCount;
    buffers.glyphCapacity = glyphCount;
    meshed = tfontLayoutMesh(ctx, style, depth, &buffers);
    if (meshed != TFONT_OK) return false;
    out->firstIndex[glyphCount] = buffers.indexCount;
    for (unsigned int g = 0; g < glyphCount; ++g)
        if (out->firstIndex[g] > out->firstIndex[g + 1]) return false;
    return true;
}

// A glyph's outline loops: its segments run each loop in order and close it back at its start.
void appendLoops(const Geometry& outline, unsigned int g, std::vector<ShapeLoop>* loops) {
    ShapeLoop loop;
    TfontIndex start = 0;
    for (unsigned int i = outline.firstIndex[g]; i + 1 < outline.firstIndex[g + 1]; i += 2) {
        const TfontIndex a = outline.indices[i], b = outline.indices[i + 1];
        if (loop.empty()) start = a;
        loop.push_back(outline.positions[2 * static_cast<std::size_t>(a)]);
        loop.push_back(outline.positions[2 * static_cast<std::size_t>(a) + 1]);
        if (b == start) {
            loops->push_back(std::move(loop));
            loop.clear();
        }
    }
}

// A line's object name: its text without the spaces around it, cut at a character's start to
// at most 40 characters (an ellipsis then says so), tabs and other control characters as spaces.
std::string lineName(const std::string& text, const TfontLine& line) {
    const std::size_t end = std::min<std::size_t>(line.byteEnd, text.size());
    std::string name = text.substr(std::min<std::size_t>(line.byteStart, end),
                                   end - std::min<std::size_t>(line.byteStart, end));
    for (char& c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    const std::size_t first = name.find_first_not_of(' ');
    if (first == std::string::npos) return "line";
    name = name.substr(first, name.find_last_not_of(' ') + 1 - first);
    std::size_t characters = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if ((static_cast<unsigned char>(name[i]) & 0xC0) == 0x80) continue;
        if (++characters > 40) {
            name = name.substr(0, i) + "\xE2\x80\xA6";
            break;
        }
    }
    return name;
}

}  // namespace

bool ttfPlaceOrigin(const TtfTextOutcome& outcome, TtfHalign halign, TtfValign valign,
                    double layoutScale, std::vector<MeshObject>* objects) {
    double top = 0.0, bottom = 0.0;  // the highest and lowest y, the baseline included
    for (const MeshObject& object : *objects)
        for (std::size_t i = 1; i < object.mesh.positions.size(); i += 3) {
            top = std::max(top, static_cast<double>(object.mesh.positions[i]));
            bottom = std::min(bottom, static_cast<double>(object.mesh.positions[i]));
        }
    const double ascent = top * layoutScale, descent = -bottom * layoutScale;
    double dx = halign == TtfHalign::right    ? -static_cast<double>(outcome.blockRight)
                : halign == TtfHalign::center ? -0.5 * (static_cast<double>(outcome.blockLeft) +
                                                        outcome.blockRight)
                                              : -static_cast<double>(outcome.blockLeft);
    double dy = valign == TtfValign::top      ? -ascent
                : valign == TtfValign::center ? 0.5 * (descent - ascent)
                : valign == TtfValign::bottom ? descent
                                              : 0.0;
    const double step = outcome.gridStep;
    if (step > 0.0 && std::isfinite(dx / step) && std::isfinite(dy / step)) {
        dx = std::nearbyint(dx / step) * step;
        dy = std::nearbyint(dy / step) * step;
    }
    if (dx == 0.0 && dy == 0.0) return true;
    // A sum is exact when its rounding error (Knuth's two-sum) is zero and a float holds it.
    bool exact = true;
    auto move = [&exact](float* v, double d) {
        const double a = *v, s = a + d, back = s - a;
        const float f = static_cast<float>(s);
        exact = exact && (a - (s - back)) + (d - back) == 0.0 && static_cast<double>(f) == s;
        *v = f;
    };
    for (MeshObject& object : *objects)
        for (std::size_t i = 0; i + 2 < object.mesh.positions.size(); i += 3) {
            move(&object.mesh.positions[i], dx);
            move(&object.mesh.positions[i + 1], dy);
        }
    return exact;
}

TtfTextOutcome ttfTextMesh(const TtfTextOptions& options, const std::string& text,
                           std::vector<MeshObject>* objects) {
    TtfTextOutcome out;
    objects->clear();
    Context ctx(tfontCreate(0));
    if (!ctx) {
        out.reason = "the text engine could not start";
        return out;
    }
    std::vector<int> chain;
    Config config;
    for (const TtfFont& font : options.fonts) {
        if (!font.isFile && !config) {
            config.reset(FcInitLoadConfigAndFonts());
            if (!config) {
                out.result = TtfTextResult::fontFailed;
                out.path = font.text;
                out.reason = "fontconfig could not load its configuration";
                return out;
            }
        }
        out.path = font.text;
        std::string file = font.text;
        int face = 0;
        if (!font.isFile && !resolveName(config.get(), font.text, &file, &face, &out.reason)) {
            out.result = TtfTextResult::fontFailed;
            return out;
        }
        const int id = tfontAddFile(ctx.get(), file.c_str(), face);
        if (id < 0) {
            out.result = TtfTextResult::fontFailed;
            out.reason = id == TFONT_NO_FONT
                             ? "a TrueType or OpenType font that cannot be read: damaged or cut "
                               "short"
                             : "too many fonts";
            if (!font.isFile) out.reason += " (" + file + ")";
            return out;
        }
        chain.push_back(id);
    }
    out.path.clear();

    TfontStyle style;
    tfontStyleInit(&style);
    style.fonts = chain.data();
    style.fontCount = static_cast<int>(chain.size());
    style.size = options.size;
    style.wrapWidth = options.width;
    style.align = options.align;
    style.direction = options.direction;
    style.lineSpacing = options.lineSpacing;
    style.letterSpacing = options.letterSpacing;
    style.advanceScale = options.advanceScale;
    style.language = options.language.empty() ? nullptr : options.language.c_str();
    style.missing = options.missing == MissingPolicy::box    ? TFONT_MISSING_NOTDEF
                    : options.missing == MissingPolicy::fail ? TFONT_MISSING_FAIL
                                                             : TFONT_MISSING_GAP;
    style.tolerance = options.tolerance;
    style.toleranceUnits = TFONT_TOLERANCE_OUTPUT;
    TfontLayout layout;
    const int laid = tfontLayoutText(ctx.get(), text.data(), text.size(), &style, &layout);
    if (laid == TFONT_OK || laid == TFONT_MISSING)
        out.missing.assign(layout.missing, layout.missing + layout.missingCount);
    if (laid == TFONT_MISSING) {
        out.result = TtfTextResult::missing;
        return out;
    }
    if (laid != TFONT_OK) {
        out.reason = laid == TFONT_NO_MEMORY ? "out of memory" : "the text engine refused the text";
        return out;
    }
    out.lines = layout.lineCount;
    // The advance box: the lines' and, as OpenSCAD counts them, the spaces at their ends.
    for (unsigned int l = 0; l < layout.lineCount; ++l) {
        out.blockLeft = l == 0 ? layout.lines[l].left : std::min(out.blockLeft, layout.lines[l].left);
        out.blockRight = l == 0 ? layout.lines[l].right : std::max(out.blockRight, layout.lines[l].right);
    }
    for (unsigned int g = 0; g < layout.glyphCount; ++g) {
        out.blockLeft = std::min(out.blockLeft, layout.glyphs[g].x);
        out.blockRight = std::max(out.blockRight, layout.glyphs[g].x + layout.glyphs[g].advance);
    }

    // Refused before anything is built: outlines with more segments than a quarter of the
    // triangles the solids may have, since a segment makes about four (two of its wall, one of
    // each face), so that a page too long fails at once instead of after gigabytes.
    TfontMesh counted = {};
    const int count = tfontLayoutMesh(ctx.get(), TFONT_MESH_OUTLINE, options.depth, &counted);
    if ((count == TFONT_OK || count == TFONT_SHORT) &&
        counted.indexCount / 2 > MESH_MAX_TRIANGLES / 4) {
        out.reason = "too many triangles; a coarser --tolerance or a shorter TEXT makes fewer";
        return out;
    }

    // The glyphs' outlines, united by the engine glyph by glyph, made into one solid per line
    // (or one on a plate) with the finish asked for. Each in its glyph's frame, so that every
    // copy of a glyph lands on the grid the same way about its pen.
    Geometry outline;
    if (!meshLayout(ctx.get(), TFONT_MESH_OUTLINE | TFONT_MESH_GLYPH_FRAME, options.depth,
                    layout.glyphCount, &outline)) {
        out.reason = "the text engine gave no outline";
        return out;
    }
    TextOutlines outlines;
    outlines.lineCount = layout.lineCount;
    outlines.glyphs.resize(layout.glyphCount);
    // In their frames the copies of a glyph have the same loops: they share the first's.
    std::map<std::pair<int, unsigned int>, unsigned int> firstCopy;
    for (unsigned int g = 0; g < layout.glyphCount; ++g) {
        ShapeGlyph& glyph = outlines.glyphs[g];
        const auto first =
            firstCopy.emplace(std::make_pair(layout.glyphs[g].font, layout.glyphs[g].glyph), g);
        if (first.second) {
            glyph.firstLoop = outlines.loops.size();
            appendLoops(outline, g, &outlines.loops);
            glyph.loopCount = outlines.loops.size() - glyph.firstLoop;
        } else {
            glyph.firstLoop = outlines.glyphs[first.first->second].firstLoop;
            glyph.loopCount = outlines.glyphs[first.first->second].loopCount;
        }
        glyph.line = layout.glyphs[g].line;
        glyph.x = layout.glyphs[g].x;
        glyph.y = layout.glyphs[g].y;
    }
    std::vector<IndexedMesh> solids;
    const TextShapeOutcome shaped =
        textShapeSolids(outlines, options.depth, options.tolerance, options.finish, &solids);
    for (unsigned int g : shaped.flattened) out.flattened.push_back(layout.glyphs[g].cluster);
    out.reason = shaped.reason;
    switch (shaped.result) {
        case TextShapeResult::ok:
            break;
        case TextShapeResult::empty:
            out.result = TtfTextResult::noGlyph;
            return out;
        case TextShapeResult::erased:
        case TextShapeResult::plateRadius:
        case TextShapeResult::plateCorner:
            out.result = TtfTextResult::unfinished;
            return out;
        case TextShapeResult::notClosed:
            out.result = TtfTextResult::notClosed;
            return out;
        case TextShapeResult::tooLarge:
            out.result = TtfTextResult::failed;
            return out;
    }
    out.reason.clear();
    out.gridStep = shaped.gridStep;
    for (std::size_t l = 0; l < solids.size(); ++l) {
        if (solids[l].indices.empty()) continue;  // spaces, or characters without glyphs
        MeshObject object;
        // A plate is one object, named by the text's first line.
        object.name =
            lineName(text, layout.lines[std::min<std::size_t>(l, layout.lineCount - 1)]);
        object.mesh = std::move(solids[l]);
        object.parts = shaped.parts[l];
        objects->push_back(std::move(object));
    }
    out.result = TtfTextResult::ok;
    return out;
}
