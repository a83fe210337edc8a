#include <maya/MMatrix.h>

#include <cmath>
#include <utility>

namespace {

// Constant data, so it is ready before the static MMatrix::identity below is constructed from it.
const double kIdentity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

// Laplace expansion over the 2x2 minors of rows 0-1 and rows 2-3.
double determinant(const double m[4][4]) {
    // s0 to s5 take columns 01, 02, 03, 12, 13, 23 of the upper rows, and c0 to c5 the same pairs
    // of the lower rows. Each product pairs s(k) with c(5-k), so the two cover all four columns:
    // s0 uses 01 and c5 uses 23.
    const double s0 = m[0][0] * m[1][1] - m[1][0] * m[0][1];
    const double s1 = m[0][0] * m[1][2] - m[1][0] * m[0][2];
    const double s2 = m[0][0] * m[1][3] - m[1][0] * m[0][3];
    const double s3 = m[0][1] * m[1][2] - m[1][1] * m[0][2];
    const double s4 = m[0][1] * m[1][3] - m[1][1] * m[0][3];
    const double s5 = m[0][2] * m[1][3] - m[1][2] * m[0][3];
    const double c5 = m[2][2] * m[3][3] - m[3][2] * m[2][3];
    const double c4 = m[2][1] * m[3][3] - m[3][1] * m[2][3];
    const double c3 = m[2][1] * m[3][2] - m[3][1] * m[2][2];
    const double c2 = m[2][0] * m[3][3] - m[3][0] * m[2][3];
    const double c1 = m[2][0] * m[3][2] - m[3][0] * m[2][2];
    const double c0 = m[2][0] * m[3][1] - m[3][0] * m[2][1];
    return s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
}

// The one place that decides what counts as singular; inverse() and isSingular() agree on it.
bool invertible(double det) { return det != 0.0 && std::isfinite(det); }

// Determinant of the 3x3 left after deleting row r and column c.
double minor3(const double m[4][4], int r, int c) {
    // Collects the three rows and columns that remain: for r = 1, i becomes 0, 2, 3.
    int i[3], j[3];
    for (int k = 0, n = 0; k < 4; ++k)
        if (k != r) i[n++] = k;
    for (int k = 0, n = 0; k < 4; ++k)
        if (k != c) j[n++] = k;
    return m[i[0]][j[0]] * (m[i[1]][j[1]] * m[i[2]][j[2]] - m[i[1]][j[2]] * m[i[2]][j[1]]) -
           m[i[0]][j[1]] * (m[i[1]][j[0]] * m[i[2]][j[2]] - m[i[1]][j[2]] * m[i[2]][j[0]]) +
           m[i[0]][j[2]] * (m[i[1]][j[0]] * m[i[2]][j[1]] - m[i[1]][j[1]] * m[i[2]][j[0]]);
}

} // namespace

const MMatrix MMatrix::identity;

MMatrix::MMatrix() { setToIdentity(); }

MMatrix::MMatrix(const double m[4][4]) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) matrix[i][j] = m[i][j];
}

MMatrix::MMatrix(const float m[4][4]) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) matrix[i][j] = m[i][j];
}

double MMatrix::operator()(unsigned int row, unsigned int col) const { return matrix[row][col]; }
double& MMatrix::operator()(unsigned int row, unsigned int col) { return matrix[row][col]; }
const double* MMatrix::operator[](unsigned int row) const { return matrix[row]; }
double* MMatrix::operator[](unsigned int row) { return matrix[row]; }

MStatus MMatrix::get(double dest[4][4]) const {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) dest[i][j] = matrix[i][j];
    return MStatus::kSuccess;
}

MStatus MMatrix::get(float dest[4][4]) const {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) dest[i][j] = static_cast<float>(matrix[i][j]);
    return MStatus::kSuccess;
}

MMatrix MMatrix::operator*(const MMatrix& right) const {
    MMatrix result;
    result.setToProduct(*this, right);
    return result;
}

// Passing *this as the left operand works because setToProduct finishes the product before it
// writes.
MMatrix& MMatrix::operator*=(const MMatrix& right) { return setToProduct(*this, right); }

MMatrix MMatrix::operator*(double scalar) const {
    MMatrix result(*this);
    return result *= scalar;
}

MMatrix& MMatrix::operator*=(double scalar) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) matrix[i][j] *= scalar;
    return *this;
}

MMatrix MMatrix::operator+(const MMatrix& right) const {
    MMatrix result(*this);
    return result += right;
}

MMatrix& MMatrix::operator+=(const MMatrix& right) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) matrix[i][j] += right.matrix[i][j];
    return *this;
}

MMatrix MMatrix::operator-(const MMatrix& right) const {
    MMatrix result(*this);
    return result -= right;
}

MMatrix& MMatrix::operator-=(const MMatrix& right) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) matrix[i][j] -= right.matrix[i][j];
    return *this;
}

// Exact comparison, so a matrix holding NaN is not even equal to itself. Use isEquivalent for
// computed values.
bool MMatrix::operator==(const MMatrix& other) const {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (matrix[i][j] != other.matrix[i][j]) return false;
    return true;
}

bool MMatrix::operator!=(const MMatrix& other) const { return !(*this == other); }

MMatrix MMatrix::inverse() const {
    // The platform leaves the inverse of a singular matrix open; this stand-in answers with the
    // identity, a finite and harmless transform, rather than infinities or NaN.
    if (!invertible(determinant(matrix))) return MMatrix();

    // Gauss-Jordan elimination with partial pivoting.
    double a[4][4];
    get(a);
    // Starts as the identity and receives every row operation done on a; once a is reduced to the
    // identity, this holds the inverse.
    MMatrix result;
    double(*inv)[4] = result.matrix;
    for (int col = 0; col < 4; ++col) {
        // Taking the largest entry on or below the diagonal limits rounding error and also handles
        // a zero on the diagonal, as in a matrix that swaps two axes.
        int pivot = col;
        for (int r = col + 1; r < 4; ++r)
            if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
        if (a[pivot][col] == 0.0) return MMatrix(); // rounding hid the singularity from det
        if (pivot != col) {
            for (int j = 0; j < 4; ++j) {
                std::swap(a[pivot][j], a[col][j]);
                std::swap(inv[pivot][j], inv[col][j]);
            }
        }
        // Saved first, since the loop overwrites a[col][col]. A pivot of 4 gives 0.25 and turns
        // into 1.
        const double scale = 1.0 / a[col][col];
        for (int j = 0; j < 4; ++j) {
            a[col][j] *= scale;
            inv[col][j] *= scale;
        }
        // Clears the column above the pivot as well as below it, so no back substitution is
        // needed.
        for (int r = 0; r < 4; ++r) {
            if (r == col || a[r][col] == 0.0) continue;
            // Kept in a local because the loop sets a[r][col] to zero when j reaches col, while
            // later columns still need the factor.
            const double f = a[r][col];
            for (int j = 0; j < 4; ++j) {
                a[r][j] -= f * a[col][j];
                inv[r][j] -= f * inv[col][j];
            }
        }
    }
    return result;
}

MMatrix MMatrix::transpose() const {
    MMatrix result;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) result.matrix[i][j] = matrix[j][i];
    return result;
}

MMatrix& MMatrix::setToIdentity() {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) matrix[i][j] = kIdentity[i][j];
    return *this;
}

MMatrix& MMatrix::setToProduct(const MMatrix& left, const MMatrix& right) {
    // Either operand may be *this.
    double product[4][4];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            product[i][j] = left.matrix[i][0] * right.matrix[0][j] + left.matrix[i][1] * right.matrix[1][j] +
                            left.matrix[i][2] * right.matrix[2][j] + left.matrix[i][3] * right.matrix[3][j];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) matrix[i][j] = product[i][j];
    return *this;
}

// Transposed matrix of signed cofactors; multiplied by the original it gives det4x4() times the
// identity. It needs no division and so exists for singular matrices too. For the diagonal 1, 2,
// 3, 4 it is the diagonal 24, 12, 8, 6.
MMatrix MMatrix::adjoint() const {
    MMatrix result;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            const double cofactor = minor3(matrix, i, j);
            result.matrix[j][i] = ((i + j) % 2 == 0) ? cofactor : -cofactor;
        }
    return result;
}

// Scales the whole matrix so that its last element becomes 1: with 2 there, everything is halved.
// A zero there cannot be scaled to 1, so that matrix is returned unchanged.
MMatrix MMatrix::homogenize() const {
    MMatrix result(*this);
    const double w = matrix[3][3];
    if (w != 0.0 && w != 1.0) result *= 1.0 / w;
    return result;
}

double MMatrix::det4x4() const { return determinant(matrix); }

// Covers only the upper left 3x3 block, so translation in the last row has no effect. A negative
// result means that the block mirrors.
double MMatrix::det3x3() const {
    const double(*m)[4] = matrix;
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

// There is no tolerance: a uniform scale of 0.001 has a determinant near 1e-9 and still counts as
// invertible.
bool MMatrix::isSingular() const { return !invertible(determinant(matrix)); }

// Tolerance is absolute and applies to each element. The negated form makes a NaN difference fail,
// which a plain greater-than test would let through.
bool MMatrix::isEquivalent(const MMatrix& other, double tolerance) const {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (!(std::fabs(matrix[i][j] - other.matrix[i][j]) <= tolerance)) return false;
    return true;
}

// Free operators are declared in the API namespace: defined there too.
OPENMAYA_MAJOR_NAMESPACE_OPEN
MMatrix operator*(double scalar, const MMatrix& right) { return right * scalar; }
OPENMAYA_NAMESPACE_CLOSE
