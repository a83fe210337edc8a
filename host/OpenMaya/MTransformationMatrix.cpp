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

// S*R with the translation row: scale each rotated axis, then move.
MMatrix compose(const double scale[3], const double rotation[3], MTransformationMatrix::RotationOrder order,
                const double translation[3]) {
    double r[3][3];
    lidhost::composeRotation(rotation, eulerOrder(order), r);
    MMatrix m;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) m.matrix[i][j] = scale[i] * r[i][j];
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
    }
}

MTransformationMatrix::MTransformationMatrix(const MMatrix& src) : m_order(kXYZ), m_decomposed(false) { *this = src; }

// Keeps the current rotation order: the new rotation is expressed in it.
MTransformationMatrix& MTransformationMatrix::operator=(const MMatrix& src) {
    m_source = src;
    for (int i = 0; i < 3; ++i) {
        m_translation[i] = src.matrix[3][i];
        m_rotation[i] = 0.0;
        const double* axis = src.matrix[i];
        m_scale[i] = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
    }
    const double det3 = src.det3x3();
    m_decomposed = decomposable(m_scale, det3);
    if (!m_decomposed) return *this;

    // A mirrored matrix keeps a proper rotation by flipping the X scale.
    if (det3 < 0.0) m_scale[0] = -m_scale[0];
    double r[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r[i][j] = src.matrix[i][j] / m_scale[i];
    lidhost::decomposeRotation(r, eulerOrder(m_order), m_rotation);
    return *this;
}

MMatrix MTransformationMatrix::asMatrix() const {
    return m_decomposed ? compose(m_scale, m_rotation, m_order, m_translation) : m_source;
}

MMatrix MTransformationMatrix::asMatrix(double percent) const {
    double scale[3], rotation[3], translation[3];
    for (int i = 0; i < 3; ++i) {
        scale[i] = 1.0 + (m_scale[i] - 1.0) * percent;
        rotation[i] = m_rotation[i] * percent;
        translation[i] = m_translation[i] * percent;
    }
    return compose(scale, rotation, m_order, translation);
}

MMatrix MTransformationMatrix::asMatrixInverse() const {
    if (!m_decomposed) return m_source.inverse();
    // (S*R)^-1 = R^T*S^-1, and the translation row moves back through it.
    double r[3][3];
    lidhost::composeRotation(m_rotation, eulerOrder(m_order), r);
    MMatrix m;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m.matrix[i][j] = r[j][i] / m_scale[j];
    for (int j = 0; j < 3; ++j)
        m.matrix[3][j] = -(m_translation[0] * m.matrix[0][j] + m_translation[1] * m.matrix[1][j] +
                           m_translation[2] * m.matrix[2][j]);
    return m;
}

MMatrix MTransformationMatrix::asRotateMatrix() const {
    const double one[3] = {1.0, 1.0, 1.0}, none[3] = {0.0, 0.0, 0.0};
    return compose(one, m_rotation, m_order, none);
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
