/*
 * Formats points and faces as OBJ lines straight into the TextOutput's buffer through put(). Both
 * writeObj forms meet in one path: comment line, points, faces. None of the functions flushes at
 * the end, so the last lines wait in the buffer until the caller does.
 */
#include "meshio/ObjWriter.h"

#include "meshio/NumberFormat.h"

#include <charconv>

namespace meshio {

void writeObjPoint(TextOutput& out, const std::array<float, 3>& point) {
    // Beside its three numbers the line takes 5 bytes, 'v', three spaces and the newline, within
    // the 8 added.
    out.put(3 * kNumberChars + 8, [&](char* at) {
        *at++ = 'v';
        for (float c : point) {
            *at++ = ' ';
            at = floatText(at, c);
        }
        *at++ = '\n';
        return at;
    });
}

void writeObjPoints(TextOutput& out, const std::vector<std::array<float, 3>>& points) {
    for (const auto& p : points) writeObjPoint(out, p);
}

void writeObjFaces(TextOutput& out, const std::vector<int>& faceCounts, const std::vector<int>& faceVertices) {
    // Runs on from face to face, so the counts must add up to no more than faceVertices holds.
    const int* corner = faceVertices.data();
    for (const int count : faceCounts) {
        // A face line at a time: 'f', and a space and at most 11 characters per corner.
        out.put(2 + 12 * static_cast<std::size_t>(count), [&](char* at) {
            *at++ = 'f';
            for (const int* const end = corner + count; corner < end; ++corner) {
                *at++ = ' ';
                at = std::to_chars(at, at + 11, *corner + 1).ptr;
            }
            *at++ = '\n';
            return at;
        });
    }
}

void writeObj(TextOutput& out, const std::string& comment, const std::vector<std::array<float, 3>>& points,
              const std::vector<int>& faceCounts, const std::vector<int>& faceVertices) {
    out << "# " << comment << '\n';
    writeObjPoints(out, points);
    writeObjFaces(out, faceCounts, faceVertices);
}

void writeObj(TextOutput& out, const std::string& comment, const std::vector<std::array<float, 3>>& points,
              const std::vector<std::vector<int>>& faces) {
    // Faces {0,1,2} and {2,1,3} become counts 3, 3 and corners 0,1,2,2,1,3, written as "f 1 2 3"
    // and "f 3 2 4".
    std::vector<int> counts, corners;
    for (const std::vector<int>& face : faces) {
        counts.push_back(static_cast<int>(face.size()));
        corners.insert(corners.end(), face.begin(), face.end());
    }
    writeObj(out, comment, points, counts, corners);
}

} // namespace meshio
