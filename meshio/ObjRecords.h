// The OBJ reader's records: every vertex and face line of a part of a file checked, to say
// which line is wrong, and read as it is checked into arrays sized for the whole file. The
// parts are read side by side (ObjReader.cpp joins them).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace meshio {

// The arrays of a mesh as the checked records give them.
struct ObjArrays {
    std::vector<float> points;
    std::vector<int> faceCounts, faceVertices;
    // False when the file holds something tinyobjloader could read differently from the
    // check: then it builds the mesh, as it always did.
    bool plain = true;
};

// What a part of the file holds, counted before it is read: its lines, and the vertex
// records, face records and face corners it gives if it is read without an error.
struct ObjCounts {
    std::size_t lines = 0, vertices = 0, faces = 0, corners = 0;
};

ObjCounts countRecords(std::string_view text);

// Where a part of the file stands in it and writes what it reads.
struct ObjPart {
    std::string_view text;
    std::size_t line = 1;
    std::size_t verticesBefore = 0, facesBefore = 0, cornersBefore = 0;
    ObjCounts counts;
};

// Every vertex and face record of a part is checked, to say which line is wrong, and read as
// it is checked; `vertexCount` is the whole file's, which positive face indices may name.
// Returns false when the part holds what tinyobjloader may read otherwise.
bool readPart(const ObjPart& part, const std::string& file, std::size_t vertexCount, ObjArrays& whole);

// Line ends that the reader and tinyobjloader agree on: a carriage return only before a
// line feed or at the end, and no vertical tab or form feed, which only the former splits at.
bool plainSpacing(std::string_view text);

} // namespace meshio
