// stl_read.h - binary STL files read back by the textmesh tests, in the two views their checks
// need: the facets as stored (normals and corners), and an indexed mesh whose corners with the
// same bits are one vertex, which is how admesh joins facets (a -0 and a +0 stay apart, as they
// do there). A file that is short, longer than its facet count says, or holds a coordinate that
// is not finite fails the read with one line naming the file and the fault.
#ifndef QUILLBROOK_TESTS_TEXTMESH_STL_READ_H
#define QUILLBROOK_TESTS_TEXTMESH_STL_READ_H

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "mesh_repair.h"

struct StlFacet {
    float normal[3];
    float corners[9];  // x, y, z of each corner, in the file's order
};

// The box of a mesh's vertices; lo above hi when it has none.
struct StlBox {
    float lo[3], hi[3];
};

// From a block of bytes; false and *why (no file name) on a fault, *out then empty.
bool stlParseFacets(const unsigned char* data, std::size_t size, std::vector<StlFacet>* out,
                    std::string* why);
bool stlParseIndexed(const unsigned char* data, std::size_t size, IndexedMesh* out,
                     std::string* why);

// From a file, as an assertion whose failure message names the file:
// ASSERT_TRUE(stlReadIndexed(path, &mesh)).
::testing::AssertionResult stlReadFacets(const std::string& path, std::vector<StlFacet>* out);
::testing::AssertionResult stlReadIndexed(const std::string& path, IndexedMesh* out);

StlBox stlBoxOf(const IndexedMesh& mesh);

#endif
