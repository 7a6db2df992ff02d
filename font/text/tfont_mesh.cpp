// tfont_mesh.cpp - the last layout's glyphs as vertex arrays in the caller's buffers.
//
// Counting and writing walk the same glyphs in the same order; the count looks each glyph up in
// the cache once and the writing uses what it found, and the second call of the two-call pattern
// finds the glyphs in the cache when the budget holds them.
#include "tfont_internal.h"

#include <cmath>
#include <cstring>

namespace {

struct Counts {
    unsigned long long vertices = 0, indices = 0;
};

// The numbers of vertices and indices one glyph adds in a style.
void countGlyph(const TfontGlyphGeometry& g, int style, Counts* c) {
    unsigned long long contour = g.loopStarts.empty() ? 0 : g.loopStarts.back();
    unsigned long long all = g.points.size() / 2, tris = g.triangles.size();
    switch (style) {
    case TFONT_MESH_FILLED:
        c->vertices += all;
        c->indices += tris;
        break;
    case TFONT_MESH_OUTLINE:
        c->vertices += contour;
        c->indices += 2 * contour;
        break;
    case TFONT_MESH_SOLID_3D:
        c->vertices += 2 * all + 4 * contour;
        c->indices += 2 * tris + 6 * contour;
        break;
    case TFONT_MESH_WIRE_3D:
        c->vertices += 2 * contour;
        c->indices += 6 * contour;
        break;
    }
}

struct Writer {
    TfontMesh* m;
    unsigned int v = 0, i = 0;
    int dims;

    unsigned int vertex(double x, double y, double z) {
        float* p = m->positions + static_cast<std::size_t>(v) * dims;
        p[0] = static_cast<float>(x);
        p[1] = static_cast<float>(y);
        if (dims == 3) p[2] = static_cast<float>(z);
        return v++;
    }
    void normal(unsigned int k, double x, double y, double z) {
        if (!m->normals) return;
        float* n = m->normals + static_cast<std::size_t>(k) * 3;
        n[0] = static_cast<float>(x);
        n[1] = static_cast<float>(y);
        n[2] = static_cast<float>(z);
    }
    void index(unsigned int k) { m->indices[i++] = k; }
};

void writeGlyph(const TfontGlyphGeometry& g, int style, double ox, double oy, double scale,
                double depth, Writer* w) {
    const double* p = g.points.data();
    const unsigned int all = static_cast<unsigned int>(g.points.size() / 2);
    const unsigned int contour = g.loopStarts.empty() ? 0 : g.loopStarts.back();
    auto X = [&](unsigned int k) { return ox + p[2 * k] * scale; };
    auto Y = [&](unsigned int k) { return oy + p[2 * k + 1] * scale; };
    auto loops = [&](auto&& edge) {
        for (std::size_t l = 0; l + 1 < g.loopStarts.size(); ++l)
            for (unsigned int a = g.loopStarts[l]; a < g.loopStarts[l + 1]; ++a)
                edge(a, a + 1 < g.loopStarts[l + 1] ? a + 1 : g.loopStarts[l]);
    };
    switch (style) {
    case TFONT_MESH_FILLED: {
        unsigned int base = w->v;
        for (unsigned int k = 0; k < all; ++k) w->vertex(X(k), Y(k), 0);
        for (unsigned int t : g.triangles) w->index(base + t);
        break;
    }
    case TFONT_MESH_OUTLINE: {
        unsigned int base = w->v;
        for (unsigned int k = 0; k < contour; ++k) w->vertex(X(k), Y(k), 0);
        loops([&](unsigned int a, unsigned int b) {
            w->index(base + a);
            w->index(base + b);
        });
        break;
    }
    case TFONT_MESH_SOLID_3D: {
        // Back face (seen from -z, so its triangles turn the other way), front face, walls.
        unsigned int back = w->v;
        for (unsigned int k = 0; k < all; ++k) w->normal(w->vertex(X(k), Y(k), 0), 0, 0, -1);
        unsigned int front = w->v;
        for (unsigned int k = 0; k < all; ++k) w->normal(w->vertex(X(k), Y(k), depth), 0, 0, 1);
        for (std::size_t t = 0; t + 2 < g.triangles.size(); t += 3) {
            w->index(back + g.triangles[t]);
            w->index(back + g.triangles[t + 2]);
            w->index(back + g.triangles[t + 1]);
        }
        for (unsigned int t : g.triangles) w->index(front + t);
        loops([&](unsigned int a, unsigned int b) {
            // Outer loops run counter-clockwise and holes clockwise, so (dy, -dx) points out of
            // the solid for both.
            double dx = X(b) - X(a), dy = Y(b) - Y(a), len = std::hypot(dx, dy);
            double nx = len > 0 ? dy / len : 0, ny = len > 0 ? -dx / len : 0;
            unsigned int a0 = w->vertex(X(a), Y(a), 0), b0 = w->vertex(X(b), Y(b), 0);
            unsigned int b1 = w->vertex(X(b), Y(b), depth), a1 = w->vertex(X(a), Y(a), depth);
            for (unsigned int k : {a0, b0, b1, a1}) w->normal(k, nx, ny, 0);
            for (unsigned int k : {a0, b0, b1, a0, b1, a1}) w->index(k);
        });
        break;
    }
    case TFONT_MESH_WIRE_3D: {
        unsigned int low = w->v;
        for (unsigned int k = 0; k < contour; ++k) w->vertex(X(k), Y(k), 0);
        unsigned int high = w->v;
        for (unsigned int k = 0; k < contour; ++k) w->vertex(X(k), Y(k), depth);
        loops([&](unsigned int a, unsigned int b) {
            for (unsigned int k : {low + a, low + b, high + a, high + b, low + a, high + a}) w->index(k);
        });
        break;
    }
    }
}

}  // namespace

extern "C" int tfontLayoutMesh(TfontContext* ctx, int style, float depth, TfontMesh* mesh) {
    if (!ctx || !mesh || !ctx->hasLayout) {
        if (mesh) mesh->vertexCount = mesh->indexCount = 0;
        return TFONT_INVALID;
    }
    mesh->vertexCount = mesh->indexCount = 0;
    // In each glyph's own frame the pen's offset is left out: nothing else changes.
    const bool glyphFrame = (style & TFONT_MESH_GLYPH_FRAME) != 0;
    style &= ~TFONT_MESH_GLYPH_FRAME;
    bool threeD = style == TFONT_MESH_SOLID_3D || style == TFONT_MESH_WIRE_3D;
    if (style < TFONT_MESH_FILLED || style > TFONT_MESH_WIRE_3D) return TFONT_INVALID;
    if (threeD && !(std::isfinite(depth) && depth > 0 && depth <= 1e6f)) return TFONT_INVALID;
    if ((!mesh->positions && mesh->vertexCapacity) || (!mesh->indices && mesh->indexCapacity) ||
        (!mesh->glyphFirstIndex && mesh->glyphCapacity))
        return TFONT_INVALID;

    const TfontStyle* st = &ctx->layoutStyle;
    auto lookUp = [ctx, st](const TfontGlyph& gl) -> const TfontGlyphGeometry* {
        if (gl.glyph == TFONT_NO_GLYPH) return nullptr;
        return tfontGlyphGeometry(ctx, gl.font, gl.glyph, tfontToleranceInFontUnits(ctx, st, gl.font));
    };
    Counts c;
    const unsigned long drops = ctx->drops;
    ctx->meshGeometry.resize(ctx->glyphs.size());
    for (std::size_t k = 0; k < ctx->glyphs.size(); ++k) {
        const TfontGlyphGeometry* g = lookUp(ctx->glyphs[k]);
        ctx->meshGeometry[k] = g;
        if (g) countGlyph(*g, style, &c);
        if (c.vertices > TFONT_MAX_COUNT || c.indices > TFONT_MAX_COUNT) return TFONT_OVERFLOW;
    }
    mesh->vertexCount = static_cast<unsigned int>(c.vertices);
    mesh->indexCount = static_cast<unsigned int>(c.indices);
    bool wantRanges = mesh->glyphFirstIndex != nullptr;
    if (mesh->vertexCount > mesh->vertexCapacity || mesh->indexCount > mesh->indexCapacity ||
        (wantRanges && ctx->glyphs.size() > mesh->glyphCapacity))
        return TFONT_SHORT;

    Writer w;
    w.m = mesh;
    w.dims = threeD ? 3 : 2;
    // What the count found stays valid unless the cache dropped something meanwhile (a budget
    // smaller than the text's glyphs): then each glyph is looked up, or built, again.
    const bool held = ctx->drops == drops;
    for (std::size_t k = 0; k < ctx->glyphs.size(); ++k) {
        const TfontGlyph& gl = ctx->glyphs[k];
        if (wantRanges) mesh->glyphFirstIndex[k] = w.i;
        const TfontGlyphGeometry* g = held ? ctx->meshGeometry[k] : lookUp(gl);
        if (!g) continue;
        // The counts were made from the same glyphs; a rebuild after an eviction gives the same
        // geometry, so they cannot change. Guard anyway: nothing may pass a capacity.
        Counts one;
        countGlyph(*g, style, &one);
        if (w.v + one.vertices > mesh->vertexCapacity || w.i + one.indices > mesh->indexCapacity) {
            mesh->vertexCount = mesh->indexCount = 0;
            return TFONT_NO_MEMORY;
        }
        double scale = static_cast<double>(st->size) /
                       ctx->fonts[static_cast<std::size_t>(gl.font)]->unitsPerEm;
        writeGlyph(*g, style, glyphFrame ? 0.0 : gl.x, glyphFrame ? 0.0 : gl.y, scale, depth,
                   &w);
    }
    return TFONT_OK;
}
