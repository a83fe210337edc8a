#include <maya/MPoint.h>
#include <maya/MFloatPoint.h>

#include <cmath>

namespace {

// Works on a copy, so that operator- can divide out w without changing its const operands.
MPoint cartesian(const MPoint& p) {
    MPoint result(p);
    return result.cartesianize();
}

} // namespace

const MPoint MPoint::origin(0.0, 0.0, 0.0, 1.0);

MPoint::MPoint() : x(0.0), y(0.0), z(0.0), w(1.0) {}
MPoint::MPoint(double xx, double yy, double zz, double ww) : x(xx), y(yy), z(zz), w(ww) {}
MPoint::MPoint(const double d[4]) : x(d[0]), y(d[1]), z(d[2]), w(d[3]) {}
MPoint::MPoint(const float d[4]) : x(d[0]), y(d[1]), z(d[2]), w(d[3]) {}
MPoint::MPoint(const MVector& vector) : x(vector.x), y(vector.y), z(vector.z), w(1.0) {}
MPoint::MPoint(const MFloatPoint& point) : x(point.x), y(point.y), z(point.z), w(point.w) {}

double MPoint::operator[](unsigned int i) const { return i == 0 ? x : i == 1 ? y : i == 2 ? z : w; }
// An index above 2 gives w, so there is no range error to report.
double& MPoint::operator[](unsigned int i) { return i == 0 ? x : i == 1 ? y : i == 2 ? z : w; }
double MPoint::operator()(unsigned int i) const { return (*this)[i]; }
double& MPoint::operator()(unsigned int i) { return (*this)[i]; }

MVector MPoint::operator-(const MPoint& other) const {
    if (w == 1.0 && other.w == 1.0) return MVector(x - other.x, y - other.y, z - other.z);
    const MPoint a = cartesian(*this);
    const MPoint b = cartesian(other);
    return MVector(a.x - b.x, a.y - b.y, a.z - b.z);
}

MPoint MPoint::operator+(const MVector& vector) const {
    MPoint result(*this);
    return result += vector;
}

MPoint MPoint::operator-(const MVector& vector) const {
    MPoint result(*this);
    return result -= vector;
}

MPoint& MPoint::operator+=(const MVector& vector) {
    // Without this step the vector would be added at the wrong scale: (2, 0, 0, 2) plus (1, 0, 0)
    // goes to (1, 0, 0, 1), then to (2, 0, 0, 1).
    cartesianize();
    x += vector.x;
    y += vector.y;
    z += vector.z;
    return *this;
}

MPoint& MPoint::operator-=(const MVector& vector) {
    cartesianize();
    x -= vector.x;
    y -= vector.y;
    z -= vector.z;
    return *this;
}

// The point is a row on the left, so row 3 of the matrix is the translation. The resulting w is
// not divided out.
MPoint MPoint::operator*(const MMatrix& right) const {
    const double(*m)[4] = right.matrix;
    return MPoint(
        x * m[0][0] + y * m[1][0] + z * m[2][0] + w * m[3][0], x * m[0][1] + y * m[1][1] + z * m[2][1] + w * m[3][1],
        x * m[0][2] + y * m[1][2] + z * m[2][2] + w * m[3][2], x * m[0][3] + y * m[1][3] + z * m[2][3] + w * m[3][3]);
}

MPoint& MPoint::operator*=(const MMatrix& right) { return *this = *this * right; }

// w stays unscaled, since scaling all four numbers would leave the position where it was.
MPoint MPoint::operator*(const double scalar) const { return MPoint(x * scalar, y * scalar, z * scalar, w); }
MPoint MPoint::operator/(const double scalar) const { return MPoint(x / scalar, y / scalar, z / scalar, w); }

bool MPoint::operator==(const MPoint& other) const {
    return x == other.x && y == other.y && z == other.z && w == other.w;
}

bool MPoint::operator!=(const MPoint& other) const { return !(*this == other); }

bool MPoint::isEquivalent(const MPoint& other, double tolerance) const {
    // w counts too: (2, 0, 0, 2) and (1, 0, 0, 1) differ by a squared 2 although they mark the
    // same position.
    const double dx = x - other.x, dy = y - other.y, dz = z - other.z, dw = w - other.w;
    return dx * dx + dy * dy + dz * dz + dw * dw <= tolerance * tolerance;
}

MPoint& MPoint::cartesianize() {
    // A point with w = 0 has no finite position and stays as it is.
    if (w != 0.0 && w != 1.0) {
        x /= w;
        y /= w;
        z /= w;
        w = 1.0;
    }
    return *this;
}

// Divides like cartesianize() but keeps w: (4, 2, 0, 2) becomes (2, 1, 0, 2), and homogenize()
// turns it back.
MPoint& MPoint::rationalize() {
    if (w != 0.0 && w != 1.0) {
        x /= w;
        y /= w;
        z /= w;
    }
    return *this;
}

MPoint& MPoint::homogenize() {
    x *= w;
    y *= w;
    z *= w;
    return *this;
}

double MPoint::distanceTo(const MPoint& other) const { return (*this - other).length(); }

// Free operators are declared in the API namespace: defined there too.
OPENMAYA_MAJOR_NAMESPACE_OPEN
MPoint operator*(const MMatrix& left, const MPoint& right) {
    const double(*m)[4] = left.matrix;
    return MPoint(m[0][0] * right.x + m[0][1] * right.y + m[0][2] * right.z + m[0][3] * right.w,
                  m[1][0] * right.x + m[1][1] * right.y + m[1][2] * right.z + m[1][3] * right.w,
                  m[2][0] * right.x + m[2][1] * right.y + m[2][2] * right.z + m[2][3] * right.w,
                  m[3][0] * right.x + m[3][1] * right.y + m[3][2] * right.z + m[3][3] * right.w);
}
OPENMAYA_NAMESPACE_CLOSE
