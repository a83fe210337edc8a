#include <maya/MTransformationMatrix.h>

#include <cmath>

namespace lidhost {
// Defined in MEulerRotation.cpp.
void composeRotation(const double angles[3], MEulerRotation::RotationOrder order, double r[3][3]);
void decomposeRotation(const double r[3][3], MEulerRotation::RotationOrder order, double angles[3]);
} // namespace lidhost

namespace {

// The two enumerations list the orders alike, this one after a leading kInvalid.
MEulerRotation::RotationOrder eulerOrder(MTransformationMatrix::RotationOrder order) {
    return static_cast<MEulerRotation::RotationOrder>(order - MTransformationMatrix::kXYZ);
}

bool validOrder(MTransformationMatrix::RotationOrder order) {
    return order > MTransformationMatrix::kInvalid && order < MTransformationMatrix::kLast;
}

// Only a matrix whose axes all keep a finite, non-zero length and span space has a rotation to
// give. For any other the platform leaves the outcome open: here getRotation then answers
// kFailure with zero angles, and asMatrix hands back the matrix as given.
bool decomposable(const double scale[3], double det3) {
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(scale[i]) || scale[i] == 0.0) return false;
    return std::isfinite(det3) && det3 != 0.0;
}

double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// S*Sh*R with the translation row: shear and scale the rotated axes, then move. Sh has the
// rows (1, 0, 0), (xy, 1, 0), (xz, yz, 1).
MMatrix compose(const double scale[3], const double shear[3], const double rotation[3],
                MTransformationMatrix::RotationOrder order, const double translation[3]) {
    double r[3][3];
    lidhost::composeRotation(rotation, eulerOrder(order), r);
    const double lower[3][3] = {{scale[0], 0.0, 0.0},
                                {scale[1] * shear[0], scale[1], 0.0},
                                {scale[2] * shear[1], scale[2] * shear[2], scale[2]}};
    MMatrix m;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            m.matrix[i][j] = lower[i][0] * r[0][j] + lower[i][1] * r[1][j] + lower[i][2] * r[2][j];
        m.matrix[3][i] = translation[i];
    }
    return m;
}

} // namespace

MTransformationMatrix::MTransformationMatrix() : m_order(kXYZ), m_decomposed(true) {
    for (int i = 0; i < 3; ++i) {
        m_translation[i] = 0.0;
        m_rotation[i] = 0.0;
        m_scale[i] = 1.0;
        m_shear[i] = 0.0;
    }
}

MTransformationMatrix::MTransformationMatrix(const MMatrix& src) : m_order(kXYZ), m_decomposed(false) { *this = src; }

// Keeps the current rotation order: the new rotation is expressed in it. The axes are made
// orthogonal in the order X, Y, Z, so that what a shear adds goes to the shear and not to the
// rotation, as the platform separates them.
MTransformationMatrix& MTransformationMatrix::operator=(const MMatrix& src) {
    m_source = src;
    double r[3][3];
    for (int i = 0; i < 3; ++i) {
        m_translation[i] = src.matrix[3][i];
        m_rotation[i] = 0.0;
        m_shear[i] = 0.0;
        for (int j = 0; j < 3; ++j) r[i][j] = src.matrix[i][j];
    }
    double along[3][3] = {{0.0}}; // along[i][k]: axis i's part along the orthogonal axis k < i
    for (int i = 0; i < 3; ++i) {
        for (int k = 0; k < i; ++k) {
            along[i][k] = dot(src.matrix[i], r[k]);
            for (int j = 0; j < 3; ++j) r[i][j] -= along[i][k] * r[k][j];
        }
        m_scale[i] = std::sqrt(dot(r[i], r[i]));
        if (m_scale[i] != 0.0 && std::isfinite(m_scale[i]))
            for (int j = 0; j < 3; ++j) r[i][j] /= m_scale[i];
    }
    const double det3 = src.det3x3();
    m_decomposed = decomposable(m_scale, det3);
    if (!m_decomposed) {
        for (int i = 0; i < 3; ++i) m_scale[i] = std::sqrt(dot(src.matrix[i], src.matrix[i]));
        return *this;
    }

    // A mirrored matrix keeps a proper rotation by flipping the X axis and its scale.
    if (det3 < 0.0) {
        m_scale[0] = -m_scale[0];
        for (int j = 0; j < 3; ++j) r[0][j] = -r[0][j];
        along[1][0] = -along[1][0];
        along[2][0] = -along[2][0];
    }
    m_shear[0] = along[1][0] / m_scale[1];
    m_shear[1] = along[2][0] / m_scale[2];
    m_shear[2] = along[2][1] / m_scale[2];
    lidhost::decomposeRotation(r, eulerOrder(m_order), m_rotation);
    return *this;
}

MMatrix MTransformationMatrix::asMatrix() const {
    return m_decomposed ? compose(m_scale, m_shear, m_rotation, m_order, m_translation) : m_source;
}

MMatrix MTransformationMatrix::asMatrix(double percent) const {
    double scale[3], shear[3], rotation[3], translation[3];
    for (int i = 0; i < 3; ++i) {
        scale[i] = 1.0 + (m_scale[i] - 1.0) * percent;
        shear[i] = m_shear[i] * percent;
        rotation[i] = m_rotation[i] * percent;
        translation[i] = m_translation[i] * percent;
    }
    return compose(scale, shear, rotation, m_order, translation);
}

MMatrix MTransformationMatrix::asMatrixInverse() const { return asMatrix().inverse(); }

MMatrix MTransformationMatrix::asRotateMatrix() const {
    const double one[3] = {1.0, 1.0, 1.0}, none[3] = {0.0, 0.0, 0.0};
    return compose(one, none, m_rotation, m_order, none);
}

MMatrix MTransformationMatrix::asScaleMatrix() const {
    MMatrix m;
    for (int i = 0; i < 3; ++i) m.matrix[i][i] = m_scale[i];
    return m;
}

MStatus MTransformationMatrix::getRotation(double rotation[3], RotationOrder& order) const {
    order = m_order;
    for (int i = 0; i < 3; ++i) rotation[i] = m_rotation[i];
    return m_decomposed ? MStatus::kSuccess : MStatus::kFailure;
}

MStatus MTransformationMatrix::getRotation(double rotation[3], RotationOrder& order, MSpace::Space) const {
    return getRotation(rotation, order);
}

MStatus MTransformationMatrix::reorderRotation(const RotationOrder& order) {
    if (!validOrder(order)) return MStatus::kInvalidParameter;
    if (m_decomposed) {
        double r[3][3];
        lidhost::composeRotation(m_rotation, eulerOrder(m_order), r);
        lidhost::decomposeRotation(r, eulerOrder(order), m_rotation);
    }
    m_order = order;
    return MStatus::kSuccess;
}

MTransformationMatrix::RotationOrder MTransformationMatrix::rotationOrder(MStatus* ReturnStatus) const {
    if (ReturnStatus) *ReturnStatus = MStatus::kSuccess;
    return m_order;
}

MEulerRotation MTransformationMatrix::eulerRotation() const {
    return MEulerRotation(m_rotation[0], m_rotation[1], m_rotation[2], eulerOrder(m_order));
}

MVector MTransformationMatrix::getTranslation(MSpace::Space, MStatus* ReturnStatus) const {
    if (ReturnStatus) *ReturnStatus = MStatus::kSuccess;
    return MVector(m_translation[0], m_translation[1], m_translation[2]);
}
