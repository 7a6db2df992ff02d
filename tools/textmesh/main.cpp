// textmesh - a string in a ".glf" vector font as a closed 3D mesh for modellers and slicers.
//
//   textmesh FONT.glf TEXT OUT.stl|OUT.obj [--depth D] [--encoding NAME]
//
// The solid is the one the library's 3D solid string drawer draws (front face at z = 1 + D,
// back face at z = 1, side walls between, the string centred on the origin, a glyph cell 2 units
// high), repaired into a closed, outward-oriented mesh. The output's extension picks the format:
// binary STL or Wavefront OBJ. TEXT is UTF-8 and is encoded into the font's code page
// (--encoding, default ISO-8859-1). A summary goes to standard output, errors to standard error;
// the exit status is 0 on success, 1 on any failure, 2 for a bad command line.
#include <vfont.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "mesh_repair.h"
#include "mesh_write.h"
#include "text_solid.h"

namespace {

const char USAGE[] =
    "usage: textmesh FONT.glf TEXT OUT.stl|OUT.obj [--depth D] [--encoding NAME]\n";
const char HELP[] =
    "Writes TEXT in the vector font FONT.glf as a closed 3D mesh: a binary STL or a Wavefront\n"
    "OBJ file, by the output's extension. A glyph cell is 2 units high; the solid lies between\n"
    "z = 1 and z = 1 + D.\n"
    "  --depth D        thickness of the glyphs, a positive number (default 0.2)\n"
    "  --encoding NAME  code page of the font; TEXT is UTF-8 (default ISO-8859-1)\n"
    "  --help           this text\n"
    "  --version        the program's version\n";
const char VERSION[] = "textmesh 1.0\n";

// Longest TEXT, in bytes: the mesh of a string grows with it, and a longer line is no sign.
constexpr std::size_t MAX_TEXT_BYTES = 1000;

enum class Format { stl, obj };

bool endsWith(const std::string& s, const char* tail) {
    const std::size_t n = std::strlen(tail);
    if (s.size() < n) return false;
    for (std::size_t i = 0; i < n; ++i) {
        char c = s[s.size() - n + i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != tail[i]) return false;
    }
    return true;
}

bool formatOf(const char* path, Format* format) {
    const std::string p = path;
    if (endsWith(p, ".stl"))
        *format = Format::stl;
    else if (endsWith(p, ".obj"))
        *format = Format::obj;
    else
        return false;
    return true;
}

bool parseDepth(const char* text, float* depth) {
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(text, &end);
    if (errno != 0 || end == text || *end != '\0' || !std::isfinite(value) || !(value > 0.0) ||
        value > 3.0e38)
        return false;
    *depth = static_cast<float>(value);
    return *depth > 0.0f;
}

// UTF-8 TEXT to ISO-8859-1 bytes. Returns false with the reason.
bool encodeLatin1(const std::string& text, std::string* bytes, std::string* error) {
    bytes->clear();
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        unsigned cp;
        std::size_t len;
        if (c < 0x80) {
            cp = c;
            len = 1;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1Fu;
            len = 2;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0Fu;
            len = 3;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07u;
            len = 4;
        } else {
            *error = "TEXT is not valid UTF-8";
            return false;
        }
        if (i + len > text.size()) {
            *error = "TEXT is not valid UTF-8";
            return false;
        }
        for (std::size_t k = 1; k < len; ++k) {
            const unsigned char d = static_cast<unsigned char>(text[i + k]);
            if ((d & 0xC0) != 0x80) {
                *error = "TEXT is not valid UTF-8";
                return false;
            }
            cp = (cp << 6) | (d & 0x3Fu);
        }
        // Overlong forms and surrogates are not UTF-8.
        static const unsigned least[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < least[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            *error = "TEXT is not valid UTF-8";
            return false;
        }
        if (cp == 0 || cp > 0xFF) {
            char name[64];
            std::snprintf(name, sizeof name, "U+%04X", cp);
            *error = std::string("the code page ISO-8859-1 has no character ") + name;
            return false;
        }
        bytes->push_back(static_cast<char>(cp));
        i += len;
    }
    return true;
}

// Writes all bytes to `path`. Returns false with errno set.
bool writeFile(const char* path, const void* data, std::size_t size) {
    std::FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    const bool wrote = std::fwrite(data, 1, size, f) == size;
    const int writeErrno = errno;
    const bool closed = std::fclose(f) == 0;
    if (!wrote) errno = writeErrno;
    return wrote && closed;
}

// Can the font file be read at all? The library only answers yes or no, so the reason for a
// missing or unreadable file comes from here.
bool checkReadable(const char* path) {
    std::FILE* f = std::fopen(path, "rb");
    if (!f) {
        std::fprintf(stderr, "textmesh: cannot open font: '%s': %s\n", path, std::strerror(errno));
        return false;
    }
    char byte;
    const std::size_t got = std::fread(&byte, 1, 1, f);
    const int readErrno = errno;
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) {
        std::fprintf(stderr, "textmesh: cannot read font: '%s': %s\n", path,
                     std::strerror(readErrno));
        return false;
    }
    if (got == 0) {
        std::fprintf(stderr, "textmesh: cannot load font: '%s': the file is empty\n", path);
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const char* fontPath = nullptr;
    const char* text = nullptr;
    const char* outPath = nullptr;
    const char* encoding = "ISO-8859-1";
    float depth = 0.2f;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help") {
            std::fputs(USAGE, stdout);
            std::fputs(HELP, stdout);
            return 0;
        }
        if (arg == "--version") {
            std::fputs(VERSION, stdout);
            return 0;
        }
        if (arg == "--depth" && i + 1 < argc) {
            if (!parseDepth(argv[++i], &depth)) {
                std::fprintf(stderr, "textmesh: --depth '%s': not a positive finite number\n",
                             argv[i]);
                std::fputs(USAGE, stderr);
                return 2;
            }
        } else if (arg == "--encoding" && i + 1 < argc) {
            encoding = argv[++i];
        } else if (arg.size() > 1 && arg[0] == '-' && arg[1] == '-') {
            std::fprintf(stderr, "textmesh: unknown option '%s'\n", argv[i]);
            std::fputs(USAGE, stderr);
            return 2;
        } else if (!fontPath) {
            fontPath = argv[i];
        } else if (!text) {
            text = argv[i];
        } else if (!outPath) {
            outPath = argv[i];
        } else {
            std::fputs(USAGE, stderr);
            return 2;
        }
    }
    if (!fontPath || !text || !outPath) {
        std::fputs(USAGE, stderr);
        return 2;
    }
    Format format;
    if (!formatOf(outPath, &format)) {
        std::fprintf(stderr, "textmesh: '%s': the output must end in .stl or .obj\n", outPath);
        std::fputs(USAGE, stderr);
        return 2;
    }
    if (text[0] == '\0') {
        std::fprintf(stderr, "textmesh: TEXT is empty\n");
        std::fputs(USAGE, stderr);
        return 2;
    }
    if (std::strlen(text) > MAX_TEXT_BYTES) {
        std::fprintf(stderr, "textmesh: TEXT is longer than %zu bytes\n", MAX_TEXT_BYTES);
        return 2;
    }
    if (std::strcmp(encoding, "ISO-8859-1") != 0) {
        std::fprintf(stderr, "textmesh: --encoding '%s': only ISO-8859-1 is known\n", encoding);
        return 2;
    }
    std::string bytes, error;
    if (!encodeLatin1(text, &bytes, &error)) {
        std::fprintf(stderr, "textmesh: %s\n", error.c_str());
        return 1;
    }

    if (!checkReadable(fontPath)) return 1;
    vfontInit();
    const int slot = vfontLoad(fontPath);
    if (slot < 0) {
        std::fprintf(stderr,
                     "textmesh: cannot load font: '%s': not a vector font (.glf), or damaged\n",
                     fontPath);
        vfontClose();
        return 1;
    }
    vfontSetDepth(depth);
    std::vector<float> soup;
    const TextSolidResult got = textSolidSoup(slot, bytes.c_str(), &soup);
    vfontClose();
    if (got == TextSolidResult::noGlyph) {
        std::fprintf(stderr, "textmesh: no character of TEXT has a glyph in '%s'\n", fontPath);
        return 1;
    }
    if (got != TextSolidResult::ok) {
        std::fprintf(stderr, "textmesh: the font library gave no mesh for TEXT in '%s'%s\n",
                     fontPath, got == TextSolidResult::tooLarge ? ": too many triangles" : "");
        return 1;
    }

    IndexedMesh mesh;
    MeshRepairReport report;
    if (!meshRepair(soup.data(), soup.size() / 9, &mesh, &report)) {
        std::fprintf(stderr, "textmesh: the glyphs' triangles cannot be repaired\n");
        return 1;
    }
    const MeshEdgeCheck check = meshCheckEdges(mesh);
    if (!meshIsClosed(check)) {
        std::fprintf(stderr,
                     "textmesh: cannot make a closed mesh of TEXT: %zu open, %zu overused and "
                     "%zu misoriented edges, %zu degenerate faces left\n",
                     check.openEdges, check.overusedEdges, check.misorientedEdges,
                     check.degenerateFaces);
        return 1;
    }

    std::vector<unsigned char> stl;
    std::string obj;
    const bool encoded =
        format == Format::stl ? meshWriteStl(mesh, &stl) : meshWriteObj(mesh, &obj);
    if (!encoded) {
        std::fprintf(stderr, "textmesh: the mesh is too large for the file format\n");
        return 1;
    }
    const bool written = format == Format::stl ? writeFile(outPath, stl.data(), stl.size())
                                               : writeFile(outPath, obj.data(), obj.size());
    if (!written) {
        std::fprintf(stderr, "textmesh: cannot write output: '%s': %s\n", outPath,
                     std::strerror(errno));
        return 1;
    }
    std::printf("%s: %s, %zu triangles, %zu vertices, %zu parts\n", outPath,
                format == Format::stl ? "binary STL" : "Wavefront OBJ", check.faces,
                mesh.positions.size() / 3, check.parts);
    return 0;
}
