// mesh_write_3mf.cpp - a 3MF file from indexed meshes, through Debian's lib3mf (its C interface).
// lib3mf, libzip and what they load (libcrypto among it) are opened only when the first 3MF is
// written, so that every other export starts without them: the program is built against their
// headers and takes their entry points by name.
#include "mesh_write.h"

#include <Model/COM/NMR_DLLInterfaces.h>
#ifdef QB_TEXTMESH_ZIP
#include <zip.h>
#endif

#include <dlfcn.h>

#include <cstdint>
#include <cstring>
#include <ctime>
#include <limits>

namespace {

// The entry points this writer calls, typed as the headers declare them.
#define LIB3MF_CALLS(X)                                                                       \
    X(lib3mf_createmodel) X(lib3mf_release) X(lib3mf_model_setunit)                          \
    X(lib3mf_model_addmeshobject) X(lib3mf_object_setnameutf8) X(lib3mf_meshobject_setgeometry) \
    X(lib3mf_model_addbuilditem) X(lib3mf_model_querywriter) X(lib3mf_writer_getstreamsize)  \
    X(lib3mf_writer_writetobuffer)
#define LIBZIP_CALLS(X)                                                                    \
    X(zip_error_init) X(zip_error_fini) X(zip_source_buffer_create) X(zip_source_zip)     \
    X(zip_source_free) X(zip_source_keep) X(zip_source_stat) X(zip_source_open)           \
    X(zip_source_read) X(zip_source_close) X(zip_open_from_source) X(zip_get_num_entries) \
    X(zip_stat_index) X(zip_stat_init) X(zip_discard) X(zip_close) X(zip_file_add)        \
    X(zip_file_set_mtime)

// Each library's entry points, and the soname and Debian package it comes by.
struct Calls {
    bool loaded = false;
#define DECLARE_CALL(f) decltype(&NMR::f) f = nullptr;
    LIB3MF_CALLS(DECLARE_CALL)
#undef DECLARE_CALL
#ifdef QB_TEXTMESH_ZIP
#define DECLARE_CALL(f) decltype(&::f) f = nullptr;
    LIBZIP_CALLS(DECLARE_CALL)
#undef DECLARE_CALL
#endif
};
Calls calls;  // process-wide: a library stays loaded once opened

// `name` from `library`, opened as `soname`; false, with a reason, when it lacks it.
template <typename Function>
bool take(void* library, const char* soname, const char* package, const char* name,
          Function* function, std::string* reason) {
    void* address = dlsym(library, name);
    if (!address) {
        *reason = std::string("3MF needs ") + name + " from " + soname +
                  ", which the installed one lacks";
        if (*package) *reason += std::string(" (Debian's package ") + package + " provides it)";
        return false;
    }
    *function = reinterpret_cast<Function>(address);
    return true;
}

// Opens the libraries and takes their entry points, the first time only.
// libzip first: lib3mf needs it too, and a missing libzip is then named as itself, with its own
// package, rather than as a failure of lib3mf.
bool loadCalls(std::string* reason) {
    if (calls.loaded) return true;
    bool ok = true;
    void* library = nullptr;
#define TAKE_CALL(f) ok = ok && take(library, soname, package, #f, &calls.f, reason);
#ifdef QB_TEXTMESH_ZIP
    library = meshOpenLibrary(QB_LIBZIP_SONAME, QB_LIBZIP_PACKAGE, reason);
    ok = library != nullptr;
    if (ok) {
        const char *soname = QB_LIBZIP_SONAME, *package = QB_LIBZIP_PACKAGE;
        LIBZIP_CALLS(TAKE_CALL)
    }
#endif
    library = ok ? meshOpenLibrary(QB_LIB3MF_SONAME, QB_LIB3MF_PACKAGE, reason) : nullptr;
    ok = library != nullptr;
    if (ok) {
        const char *soname = QB_LIB3MF_SONAME, *package = QB_LIB3MF_PACKAGE;
        LIB3MF_CALLS(TAKE_CALL)
    }
#undef TAKE_CALL
    calls.loaded = ok;
    return ok;
}

// Releases a lib3mf instance when it goes out of scope.
struct Held {
    NMR::PLib3MFBase* p = nullptr;
    ~Held() {
        if (p) calls.lib3mf_release(p);
    }
};

#ifdef QB_TEXTMESH_ZIP
// lib3mf writes every entry with ZIP64 records, which some readers of 3MF (assimp's) cannot
// follow; the same entries in a plain ZIP, which libzip writes while the sizes allow it, open
// everywhere. Each entry's deflated data is copied as lib3mf made it, with its size and CRC
// known, so libzip needs no ZIP64 record for it and nothing is inflated or deflated again (at
// libzip's default level that took five times as long as the rest of a line's export). The
// entries are dated now, as a new file's are. Returns false, `bytes` untouched, when libzip fails.
bool repackPlainZip(std::vector<unsigned char>* bytes) {
    zip_error_t error;
    calls.zip_error_init(&error);
    zip_source_t* in = calls.zip_source_buffer_create(bytes->data(), bytes->size(), 0, &error);
    zip_t* from = in ? calls.zip_open_from_source(in, ZIP_RDONLY, &error) : nullptr;
    if (!from) {
        if (in) calls.zip_source_free(in);
        calls.zip_error_fini(&error);
        return false;
    }
    zip_source_t* out = calls.zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* to = nullptr;
    if (out) {
        calls.zip_source_keep(out);  // to read the archive back after zip_close
        to = calls.zip_open_from_source(out, ZIP_TRUNCATE, &error);
        if (!to) calls.zip_source_free(out);  // the reference the archive would have taken
    }
    const zip_int64_t count = calls.zip_get_num_entries(from, 0);
    const std::time_t now = std::time(nullptr);
    bool ok = to != nullptr && count > 0;
    for (zip_int64_t i = 0; ok && i < count; ++i) {
        const zip_uint64_t index = static_cast<zip_uint64_t>(i);
        constexpr zip_uint64_t known = ZIP_STAT_NAME | ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE;
        zip_stat_t st;
        ok = calls.zip_stat_index(from, index, 0, &st) == 0 && (st.valid & known) == known &&
             st.size < 0xFFFFFFFFu && st.comp_size < 0xFFFFFFFFu;
        if (!ok) break;
        zip_source_t* entry = calls.zip_source_zip(to, from, index, ZIP_FL_COMPRESSED, 0, -1);
        const zip_int64_t at =
            entry ? calls.zip_file_add(to, st.name, entry, ZIP_FL_ENC_UTF_8) : -1;
        if (at < 0) {
            if (entry) calls.zip_source_free(entry);
            ok = false;
            break;
        }
        ok = calls.zip_file_set_mtime(to, static_cast<zip_uint64_t>(at), now, 0) == 0;
    }
    // The copies read from `from` as the new archive is written: it is closed after `to`.
    if (to) {
        if (ok) {
            ok = calls.zip_close(to) == 0;
            if (!ok) calls.zip_discard(to);
        } else {
            calls.zip_discard(to);
        }
    }
    calls.zip_discard(from);
    std::vector<unsigned char> packed;
    zip_stat_t st;
    if (ok) {
        calls.zip_stat_init(&st);
        ok = calls.zip_source_stat(out, &st) == 0 && (st.valid & ZIP_STAT_SIZE) &&
             calls.zip_source_open(out) == 0;
    }
    if (ok) {
        packed.resize(static_cast<std::size_t>(st.size));
        ok = calls.zip_source_read(out, packed.data(), st.size) ==
             static_cast<zip_int64_t>(st.size);
        calls.zip_source_close(out);
    }
    if (out) calls.zip_source_free(out);
    calls.zip_error_fini(&error);
    if (ok) bytes->swap(packed);
    return ok;
}
#endif

// One mesh object of `name` from the meshes, their vertices one after another.
bool addObject(NMR::PLib3MFModel* model, const std::string& name, const MeshObject* objects,
               std::size_t count, std::string* reason) {
    using namespace NMR;
    std::size_t vertexCount = 0, faces = 0;
    for (std::size_t o = 0; o < count; ++o) {
        const IndexedMesh& mesh = objects[o].mesh;
        if (mesh.indices.size() % 3 != 0) {
            *reason = "a triangle names a vertex that does not exist";
            return false;
        }
        for (std::uint32_t i : mesh.indices)
            if (i >= mesh.positions.size() / 3) {
                *reason = "a triangle names a vertex that does not exist";
                return false;
            }
        vertexCount += mesh.positions.size() / 3;
        faces += mesh.indices.size() / 3;
    }
    if (vertexCount > std::numeric_limits<DWORD>::max() ||
        faces > std::numeric_limits<DWORD>::max()) {
        *reason = "too large for the format";
        return false;
    }
    std::vector<MODELMESHVERTEX> vertices;
    std::vector<MODELMESHTRIANGLE> triangles;
    vertices.reserve(vertexCount);
    triangles.reserve(faces);
    for (std::size_t o = 0; o < count; ++o) {
        const IndexedMesh& mesh = objects[o].mesh;
        const DWORD base = static_cast<DWORD>(vertices.size());
        for (std::size_t v = 0; v + 3 <= mesh.positions.size(); v += 3) {
            MODELMESHVERTEX vertex;
            for (int c = 0; c < 3; ++c) vertex.m_fPosition[c] = mesh.positions[v + c];
            vertices.push_back(vertex);
        }
        for (std::size_t f = 0; f + 3 <= mesh.indices.size(); f += 3) {
            MODELMESHTRIANGLE triangle;
            for (int c = 0; c < 3; ++c) triangle.m_nIndices[c] = base + mesh.indices[f + c];
            triangles.push_back(triangle);
        }
    }
    Held object, item;
    if (calls.lib3mf_model_addmeshobject(model, &object.p) != LIB3MF_OK ||
        calls.lib3mf_object_setnameutf8(object.p, name.c_str()) != LIB3MF_OK ||
        calls.lib3mf_meshobject_setgeometry(object.p, vertices.data(), static_cast<DWORD>(vertexCount),
                                      triangles.data(), static_cast<DWORD>(faces)) != LIB3MF_OK ||
        calls.lib3mf_model_addbuilditem(model, object.p, nullptr, &item.p) != LIB3MF_OK) {
        *reason = "lib3mf could not build the file";
        return false;
    }
    return true;
}

}  // namespace

void* meshOpenLibrary(const char* soname, const char* package, std::string* reason) {
    // RTLD_NOW: a library that lacks what it needs fails here, not in the middle of a file.
    void* library = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (library) return library;
    // dlerror's text begins with the name it was given; the name leads the message already.
    const char* error = dlerror();
    std::string detail = error ? error : "cannot be loaded";
    const std::string prefix = std::string(soname) + ": ";
    if (detail.compare(0, prefix.size(), prefix) == 0) detail.erase(0, prefix.size());
    *reason = std::string("3MF needs ") + soname;
    if (*package) *reason += std::string(", which Debian's package ") + package + " provides";
    *reason += ": " + detail;
    return nullptr;
}

bool meshLoad3mf(std::string* reason) { return loadCalls(reason); }

bool meshWrite3mf(const std::vector<MeshObject>& objects, bool single,
                  std::vector<unsigned char>* bytes, std::string* reason) {
    using namespace NMR;
    bytes->clear();
    if (objects.empty()) {
        *reason = "no object to write";
        return false;
    }
    if (!loadCalls(reason)) return false;
    Held model, writer;
    if (calls.lib3mf_createmodel(&model.p) != LIB3MF_OK ||
        calls.lib3mf_model_setunit(model.p, MODELUNIT_MILLIMETER) != LIB3MF_OK) {
        *reason = "lib3mf could not build the file";
        return false;
    }
    if (single) {
        if (!addObject(model.p, objects[0].name, objects.data(), objects.size(), reason))
            return false;
    } else {
        for (const MeshObject& object : objects)
            if (!addObject(model.p, object.name, &object, 1, reason)) return false;
    }
    ULONG64 size = 0;
    const bool ok = calls.lib3mf_model_querywriter(model.p, "3mf", &writer.p) == LIB3MF_OK &&
                    calls.lib3mf_writer_getstreamsize(writer.p, &size) == LIB3MF_OK && size > 0 &&
                    size <= std::numeric_limits<std::size_t>::max() / 2;
    if (!ok) {
        *reason = "lib3mf could not build the file";
        return false;
    }
    bytes->resize(static_cast<std::size_t>(size));
    if (calls.lib3mf_writer_writetobuffer(writer.p, bytes->data(), size) != LIB3MF_OK) {
        bytes->clear();
        *reason = "lib3mf could not build the file";
        return false;
    }
#ifdef QB_TEXTMESH_ZIP
    if (!repackPlainZip(bytes)) {
        bytes->clear();
        *reason = "libzip could not pack the file";
        return false;
    }
#endif
    return true;
}
