// Matrices written out from the platform's documented rows (row vectors, translation in row
// 3), independently of the code under test.
#pragma once

#include <maya/MMatrix.h>

#include <cmath>

namespace testing_support {

inline MMatrix translation(double x, double y, double z) {
    MMatrix m;
    m.matrix[3][0] = x;
    m.matrix[3][1] = y;
    m.matrix[3][2] = z;
    return m;
}

inline MMatrix scaling(double x, double y, double z) {
    MMatrix m;
    m.matrix[0][0] = x;
    m.matrix[1][1] = y;
    m.matrix[2][2] = z;
    return m;
}

// Rotation about X (0), Y (1) or Z (2); a positive angle turns by the right-hand rule.
inline MMatrix axisRotation(int axis, double angle) {
    const double c = std::cos(angle), s = std::sin(angle);
    const double x[4][4] = {{1, 0, 0, 0}, {0, c, s, 0}, {0, -s, c, 0}, {0, 0, 0, 1}};
    const double y[4][4] = {{c, 0, -s, 0}, {0, 1, 0, 0}, {s, 0, c, 0}, {0, 0, 0, 1}};
    const double z[4][4] = {{c, s, 0, 0}, {-s, c, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    return MMatrix(axis == 0 ? x : axis == 1 ? y : z);
}

} // namespace testing_support
