#include <maya/MEulerRotation.h>

#include <cmath>

namespace lidhost {

// MTransformationMatrix.cpp declares these too: both classes take rotations apart alike.
void composeRotation(const double angles[3], MEulerRotation::RotationOrder order, double r[3][3]);
void decomposeRotation(const double r[3][3], MEulerRotation::RotationOrder order, double angles[3]);

namespace {

// Axes in the order they are applied; the first three orders are cyclic (even) permutations.
const int kAxes[6][3] = {{0, 1, 2}, {1, 2, 0}, {2, 0, 1}, {0, 2, 1}, {1, 0, 2}, {2, 1, 0}};

// Below this cosine of the middle angle the first and last axes coincide (gimbal lock).
const double kGimbalLock = 1.0e-12;

int orderIndex(MEulerRotation::RotationOrder order) {
    const int i = static_cast<int>(order);
    return (i >= 0 && i < 6) ? i : 0;
}

// Row-vector rotation about one axis: X rows (1,0,0), (0,c,s), (0,-s,c) and its cyclic shifts.
void axisRotation(int axis, double angle, double m[3][3]) {
    const int i = (axis + 1) % 3, j = (axis + 2) % 3;
    const double c = std::cos(angle), s = std::sin(angle);
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) m[row][col] = 0.0;
    m[axis][axis] = 1.0;
    m[i][i] = c;
    m[i][j] = s;
    m[j][i] = -s;
    m[j][j] = c;
}

void multiply(const double a[3][3], const double b[3][3], double out[3][3]) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) out[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
}

void toMatrix(const double r[3][3], MMatrix& m) {
    m.setToIdentity();
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m.matrix[i][j] = r[i][j];
}

} // namespace

// R = Ra*Rb*Rc for the order's axes a, b, c: a acts first on a row vector.
void composeRotation(const double angles[3], MEulerRotation::RotationOrder order, double r[3][3]) {
    const int* axes = kAxes[orderIndex(order)];
    double ra[3][3], rb[3][3], rc[3][3], rab[3][3];
    axisRotation(axes[0], angles[axes[0]], ra);
    axisRotation(axes[1], angles[axes[1]], rb);
    axisRotation(axes[2], angles[axes[2]], rc);
    multiply(ra, rb, rab);
    multiply(rab, rc, r);
}

// Inverse of composeRotation: middle angle in [-pi/2, pi/2], the others in [-pi, pi]. The first
// and middle angles come from one row of the matrix; the last is solved after undoing the first,
// which keeps the three consistent near gimbal lock. At the lock the first angle is set to zero
// and the last carries the combined turn.
void decomposeRotation(const double r[3][3], MEulerRotation::RotationOrder order, double angles[3]) {
    const int index = orderIndex(order);
    const int a = kAxes[index][0], b = kAxes[index][1], c = kAxes[index][2];
    const double sign = index < 3 ? 1.0 : -1.0;
    // Read the column-vector form (the transpose), where the formulas take their usual shape.
    const auto col = [r](int i, int j) { return r[j][i]; };
    const double cosMiddle = std::sqrt(col(c, b) * col(c, b) + col(c, c) * col(c, c));
    double first = 0.0;
    if (cosMiddle > kGimbalLock) first = std::atan2(sign * col(c, b), col(c, c));
    const double middle = std::atan2(-sign * col(c, a), cosMiddle);
    const double cf = std::cos(first), sf = std::sin(first);
    const double last = std::atan2(sf * col(a, c) - sign * cf * col(a, b), cf * col(b, b) - sign * sf * col(b, c));
    angles[a] = first;
    angles[b] = middle;
    angles[c] = last;
}

} // namespace lidhost

MEulerRotation::MEulerRotation() : x(0.0), y(0.0), z(0.0), order(kXYZ) {}

MEulerRotation::MEulerRotation(double xx, double yy, double zz, RotationOrder ord) : x(xx), y(yy), z(zz), order(ord) {}

MMatrix MEulerRotation::asMatrix() const {
    const double angles[3] = {x, y, z};
    double r[3][3];
    lidhost::composeRotation(angles, order, r);
    MMatrix m;
    lidhost::toMatrix(r, m);
    return m;
}

MEulerRotation MEulerRotation::reorder(RotationOrder ord) const {
    MEulerRotation result(*this);
    return result.reorderIt(ord);
}

MEulerRotation& MEulerRotation::reorderIt(RotationOrder ord) {
    double angles[3] = {x, y, z};
    double r[3][3];
    lidhost::composeRotation(angles, order, r);
    lidhost::decomposeRotation(r, ord, angles);
    x = angles[0];
    y = angles[1];
    z = angles[2];
    order = ord;
    return *this;
}
