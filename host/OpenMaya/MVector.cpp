/*
 * Does arithmetic on three doubles: indexing, dot and cross products, scaling, comparison, and
 * products with the upper-left 3x3 part of a 4x4 matrix. The compound operators change the object
 * and return it, while the plain ones build a new vector. Both matrix products leave out the
 * translation row, so a vector is turned, scaled and sheared but not moved.
 */
#include <maya/MVector.h>
#include <maya/MPoint.h>

#include <cmath>

const MVector MVector::zero(0.0, 0.0, 0.0);
const MVector MVector::one(1.0, 1.0, 1.0);
const MVector MVector::xAxis(1.0, 0.0, 0.0);
const MVector MVector::yAxis(0.0, 1.0, 0.0);
const MVector MVector::zAxis(0.0, 0.0, 1.0);
const MVector MVector::xNegAxis(-1.0, 0.0, 0.0);
const MVector MVector::yNegAxis(0.0, -1.0, 0.0);
const MVector MVector::zNegAxis(0.0, 0.0, -1.0);

MVector::MVector() : x(0.0), y(0.0), z(0.0) {}
MVector::MVector(double xx, double yy, double zz) : x(xx), y(yy), z(zz) {}
MVector::MVector(const MPoint& point) : x(point.x), y(point.y), z(point.z) {}
MVector::MVector(const MFloatVector& other) : x(other.x), y(other.y), z(other.z) {}
MVector::MVector(const double d[3]) : x(d[0]), y(d[1]), z(d[2]) {}

// Index 0 gives x and 1 gives y; every other index gives z, so no index is refused.
double MVector::operator[](unsigned int i) const { return i == 0 ? x : i == 1 ? y : z; }
double& MVector::operator[](unsigned int i) { return i == 0 ? x : i == 1 ? y : z; }
double MVector::operator()(unsigned int i) const { return (*this)[i]; }
double& MVector::operator()(unsigned int i) { return (*this)[i]; }

MStatus MVector::normalize() {
    const double squared = x * x + y * y + z * z;
    // The test is on the squared length, so vectors of length 1e-10 or less stay as they are and
    // still report kSuccess. For (3, 4, 0) the square is 25, inv is 0.2 and the result is (0.6,
    // 0.8, 0).
    if (squared > 1.0e-20) {
        const double inv = 1.0 / std::sqrt(squared);
        x *= inv;
        y *= inv;
        z *= inv;
    }
    return MStatus::kSuccess;
}

MVector MVector::normal() const {
    MVector result(*this);
    result.normalize();
    return result;
}

double MVector::length() const { return std::sqrt(x * x + y * y + z * z); }

double MVector::operator*(const MVector& right) const { return x * right.x + y * right.y + z * right.z; }

// Cross product, right-handed: xAxis ^ yAxis gives zAxis, and swapping the operands flips the
// sign.
MVector MVector::operator^(const MVector& right) const {
    return MVector(y * right.z - z * right.y, z * right.x - x * right.z, x * right.y - y * right.x);
}

MVector MVector::operator*(double scalar) const { return MVector(x * scalar, y * scalar, z * scalar); }

MVector& MVector::operator*=(double scalar) {
    x *= scalar;
    y *= scalar;
    z *= scalar;
    return *this;
}

MVector MVector::operator/(double scalar) const { return MVector(x / scalar, y / scalar, z / scalar); }

MVector& MVector::operator/=(double scalar) {
    x /= scalar;
    y /= scalar;
    z /= scalar;
    return *this;
}

MVector MVector::operator+(const MVector& right) const { return MVector(x + right.x, y + right.y, z + right.z); }

MVector& MVector::operator+=(const MVector& right) {
    x += right.x;
    y += right.y;
    z += right.z;
    return *this;
}

MVector MVector::operator-(const MVector& right) const { return MVector(x - right.x, y - right.y, z - right.z); }

MVector& MVector::operator-=(const MVector& right) {
    x -= right.x;
    y -= right.y;
    z -= right.z;
    return *this;
}

MVector MVector::operator-() const { return MVector(-x, -y, -z); }

MVector MVector::operator*(const MMatrix& right) const {
    const double(*m)[4] = right.matrix;
    return MVector(x * m[0][0] + y * m[1][0] + z * m[2][0], x * m[0][1] + y * m[1][1] + z * m[2][1],
                   x * m[0][2] + y * m[1][2] + z * m[2][2]);
}

// The product is built in a temporary before it is assigned, so no new component feeds into the
// calculation of the next.
MVector& MVector::operator*=(const MMatrix& right) { return *this = *this * right; }

bool MVector::operator==(const MVector& other) const { return x == other.x && y == other.y && z == other.z; }
bool MVector::operator!=(const MVector& other) const { return !(*this == other); }

bool MVector::isEquivalent(const MVector& other, double tolerance) const {
    const MVector d = *this - other;
    // Comparing squares avoids a root, and the limit itself counts as equal: a difference of (3,
    // 4, 0) gives 25 and passes with tolerance 5.
    return d * d <= tolerance * tolerance;
}

// Free operators are declared in the API namespace: defined there too.
OPENMAYA_MAJOR_NAMESPACE_OPEN
MVector operator*(double scalar, const MVector& right) { return right * scalar; }

// Here the vector is a column on the right, so each result component uses a matrix row. This
// equals multiplying the row vector by the transposed matrix.
MVector operator*(const MMatrix& left, const MVector& right) {
    const double(*m)[4] = left.matrix;
    return MVector(m[0][0] * right.x + m[0][1] * right.y + m[0][2] * right.z,
                   m[1][0] * right.x + m[1][1] * right.y + m[1][2] * right.z,
                   m[2][0] * right.x + m[2][1] * right.y + m[2][2] * right.z);
}
OPENMAYA_NAMESPACE_CLOSE
