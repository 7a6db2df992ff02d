// ttf_text.cpp - the text engine's laid-out solids of a text, joined into one closed mesh per line.
#include "ttf_text.h"

#include "ttf_union.h"

#include <fontconfig/fontconfig.h>
#include <quillbrook/tfont.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <cstring>
#include <memory>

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

// The file and face of the installed font a name or pattern ("DejaVu Sans:bold") means.
bool resolveName(FcConfig* config, const std::string& name, std::string* file, int* face,
                 std::string* reason) {
    if (name.empty()) {
        *reason = "an empty font name";
        return false;
    }
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(name.c_str()));
    if (!pattern) {
        *reason = "not a font name or pattern fontconfig can read";
        return false;
    }
    FcChar8* family = nullptr;
    for (int i = 0; FcPatternGetString(pattern, FC_FAMILY, i, &family) == FcResultMatch; ++i) {
        if (!isGenericFamily(reinterpret_cast<const char*>(family)) && !familyInstalled(config, family)) {
            FcPatternDestroy(pattern);
            *reason = "no installed font has this name (fc-list lists them)";
            return false;
        }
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
    const std::size_t dims = style == TFONT_MESH_SOLID_3D ? 3 : 2;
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

// Glyphs of one line whose outlines' boxes meet, in groups: connected through any chain of
// meeting boxes. Glyphs of different groups lie apart, so their solids can simply stand side by
// side; each line is a solid of its own.
std::vector<unsigned int> groupsOfMeetingGlyphs(const Geometry& outline, const TfontLayout& layout,
                                                std::vector<bool>* drawn) {
    const unsigned int glyphCount = layout.glyphCount;
    struct Box {
        double x0, y0, x1, y1;
    };
    std::vector<Box> boxes(glyphCount, Box{0, 0, 0, 0});
    drawn->assign(glyphCount, false);
    for (unsigned int g = 0; g < glyphCount; ++g) {
        Box b{HUGE_VAL, HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
        for (unsigned int i = outline.firstIndex[g]; i < outline.firstIndex[g + 1]; ++i) {
            const float* p = &outline.positions[2 * static_cast<std::size_t>(outline.indices[i])];
            b = {std::min(b.x0, double(p[0])), std::min(b.y0, double(p[1])),
                 std::max(b.x1, double(p[0])), std::max(b.y1, double(p[1]))};
        }
        (*drawn)[g] = outline.firstIndex[g + 1] > outline.firstIndex[g];
        boxes[g] = b;
    }
    std::vector<unsigned int> parent(glyphCount);
    std::iota(parent.begin(), parent.end(), 0u);
    auto root = [&](unsigned int g) {
        while (parent[g] != g) g = parent[g] = parent[parent[g]];
        return g;
    };
    for (unsigned int a = 0; a < glyphCount; ++a) {
        if (!(*drawn)[a]) continue;
        for (unsigned int b = a + 1; b < glyphCount; ++b) {
            if (!(*drawn)[b] || layout.glyphs[a].line != layout.glyphs[b].line) continue;
            // Boxes that only touch meet too: the solids would share a wall there.
            const double margin = 1e-4 * (std::fabs(boxes[a].x1) + std::fabs(boxes[a].y1) + 1.0);
            if (boxes[a].x0 <= boxes[b].x1 + margin && boxes[b].x0 <= boxes[a].x1 + margin &&
                boxes[a].y0 <= boxes[b].y1 + margin && boxes[b].y0 <= boxes[a].y1 + margin)
                parent[root(a)] = root(b);
        }
    }
    for (unsigned int g = 0; g < glyphCount; ++g) parent[g] = root(g);
    return parent;
}

// A glyph's outline loops: its segments run each loop in order and close it back at its start.
void appendLoops(const Geometry& outline, unsigned int g, std::vector<OutlineLoop>* loops) {
    OutlineLoop loop;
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

    Geometry solid, outline;
    if (!meshLayout(ctx.get(), TFONT_MESH_SOLID_3D, options.depth, layout.glyphCount, &solid) ||
        !meshLayout(ctx.get(), TFONT_MESH_OUTLINE, options.depth, layout.glyphCount, &outline)) {
        out.reason = "the text engine gave no solid";
        return out;
    }
    std::vector<bool> drawn;
    const std::vector<unsigned int> group = groupsOfMeetingGlyphs(outline, layout, &drawn);
    std::vector<unsigned int> groupSize(layout.glyphCount, 0);
    for (unsigned int g = 0; g < layout.glyphCount; ++g)
        if (drawn[g]) ++groupSize[group[g]];

    // Per line: a glyph alone is the engine's solid, in a frame at its pen position so that
    // glyphs far along a line keep the precision of those near its start; glyphs that meet have
    // their outlines united and extruded as one solid. The repair then welds the flat-shaded
    // walls' repeated corners and the united solids' junctions.
    std::size_t triangles = 0;
    for (unsigned int l = 0; l < layout.lineCount; ++l) {
        const TfontLine& line = layout.lines[l];
        std::vector<std::vector<float>> soups(line.glyphCount);
        std::vector<MeshPiece> pieces;
        for (unsigned int g = line.firstGlyph; g < line.firstGlyph + line.glyphCount; ++g) {
            if (!drawn[g]) continue;
            std::vector<float>& soup = soups[g - line.firstGlyph];
            const TfontGlyph& glyph = layout.glyphs[g];
            if (groupSize[group[g]] > 1) {
                if (group[g] != g) continue;  // the group's root gathers it
                std::vector<OutlineLoop> loops;
                for (unsigned int k = line.firstGlyph; k < line.firstGlyph + line.glyphCount; ++k)
                    if (drawn[k] && group[k] == g) appendLoops(outline, k, &loops);
                if (!ttfUnionSolid(loops, options.depth, &soup)) {
                    out.result = TtfTextResult::notClosed;
                    out.reason = "the outlines of glyphs that meet could not be united";
                    return out;
                }
                if (!soup.empty()) pieces.push_back({soup.data(), soup.size() / 9, 0.0, 0.0});
                continue;
            }
            const unsigned int first = solid.firstIndex[g], end = solid.firstIndex[g + 1];
            soup.reserve(9 * static_cast<std::size_t>(end - first) / 3);
            for (unsigned int i = first; i < end; ++i) {
                const float* p = &solid.positions[3 * static_cast<std::size_t>(solid.indices[i])];
                soup.push_back(static_cast<float>(static_cast<double>(p[0]) - glyph.x));
                soup.push_back(static_cast<float>(static_cast<double>(p[1]) - glyph.y));
                soup.push_back(p[2]);
            }
            if (!soup.empty()) pieces.push_back({soup.data(), soup.size() / 9, glyph.x, glyph.y});
        }
        if (pieces.empty()) continue;  // a line of spaces, or of characters without glyphs
        for (const MeshPiece& piece : pieces) triangles += piece.triangleCount;
        if (triangles > MESH_MAX_TRIANGLES) {
            out.reason = "too many triangles for the mesh repair; a coarser --tolerance or a "
                         "shorter TEXT makes fewer";
            return out;
        }
        MeshObject object;
        object.name = lineName(text, line);
        if (!meshRepairPieces(pieces.data(), pieces.size(), &object.mesh, nullptr)) {
            out.result = TtfTextResult::notClosed;
            out.reason = "the glyphs' triangles cut through each other";
            return out;
        }
        const MeshEdgeCheck check = meshCheckEdges(object.mesh);
        if (!meshIsClosed(check)) {
            char what[160];
            std::snprintf(what, sizeof what,
                          "%zu open, %zu overused and %zu misoriented edges, %zu degenerate "
                          "faces left",
                          check.openEdges, check.overusedEdges, check.misorientedEdges,
                          check.degenerateFaces);
            out.result = TtfTextResult::notClosed;
            out.reason = what;
            return out;
        }
        objects->push_back(std::move(object));
    }
    if (objects->empty()) {
        out.result = TtfTextResult::noGlyph;
        out.reason = "no character of TEXT draws anything in these fonts";
        return out;
    }
    out.result = TtfTextResult::ok;
    return out;
}
