// The stand-in's math types: matrix algebra, the row-vector conventions, Euler decomposition
// in every rotation order, and the arrays' storage reuse.

#include <gtest/gtest.h>

#include <maya/MEulerRotation.h>
#include <maya/MFloatPointArray.h>
#include <maya/MIntArray.h>
#include <maya/MMatrix.h>
#include <maya/MPoint.h>
#include <maya/MPointArray.h>
#include <maya/MTransformationMatrix.h>
#include <maya/MVector.h>
#include <maya/MVectorArray.h>

#include <cmath>
#include <limits>
#include <string>

#include "support/Matrices.h"

using namespace testing_support;

namespace {

const double kPi = 3.14159265358979323846;
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

MMatrix fromRows(const double (&m)[4][4]) { return MMatrix(m); }

// Pairs an order with the axes it turns about, first to last, so that the tests can build the same
// rotation without the class under test.
struct Order {
    MTransformationMatrix::RotationOrder order;
    const char* name;
    int axes[3]; // in the order they act on a row vector
};

// The shear test takes ZYX by its index, 5, so keep that entry last.
const Order kOrders[] = {
    {MTransformationMatrix::kXYZ, "XYZ", {0, 1, 2}}, {MTransformationMatrix::kYZX, "YZX", {1, 2, 0}},
    {MTransformationMatrix::kZXY, "ZXY", {2, 0, 1}}, {MTransformationMatrix::kXZY, "XZY", {0, 2, 1}},
    {MTransformationMatrix::kYXZ, "YXZ", {1, 0, 2}}, {MTransformationMatrix::kZYX, "ZYX", {2, 1, 0}},
};

// rotation[0..2] are the X, Y, Z angles.
MMatrix composeRotation(const Order& o, const double rotation[3]) {
    // With row vectors the leftmost factor acts first. The angles are looked up by axis and not by
    // turn: YZX gives Y by rotation[1], then Z by rotation[2], then X by rotation[0].
    return axisRotation(o.axes[0], rotation[o.axes[0]]) * axisRotation(o.axes[1], rotation[o.axes[1]]) *
           axisRotation(o.axes[2], rotation[o.axes[2]]);
}

bool near(const MMatrix& a, const MMatrix& b, double tol) { return a.isEquivalent(b, tol); }

} // namespace

// Checks determinant, inverse and adjoint against each other on matrices from the identity to one
// that is not affine.
TEST(MMatrixTest, InverseAndAdjointOfEveryKindOfMatrix) {
    const double general[4][4] = {{2, 1, 0, 0.5}, {0, 3, 1, 0}, {1, 0, 4, 0.25}, {0.5, 2, 1, 3}};
    // Swaps x with y and z with w. Each swap flips the sign, so the determinant is +1, yet every
    // diagonal entry is zero and elimination without row exchanges would divide by zero.
    const double permutation[4][4] = {{0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 0, 1}, {0, 0, 1, 0}};
    const struct {
        const char* name;
        MMatrix m;
        // Turns and moves have determinant 1, so scaling by 2, 0.5 and 3 gives 2 * 0.5 * 3 = 3
        // with or without them.
        double det;
    } cases[] = {
        {"identity", MMatrix::identity, 1.0},
        {"translation", translation(1.5, -2.0, 7.0), 1.0},
        {"rotation", axisRotation(0, 0.7) * axisRotation(2, -1.1), 1.0},
        {"non-uniform scale", scaling(2.0, 0.5, 3.0), 3.0},
        {"scale, rotation, translation", scaling(2.0, 0.5, 3.0) * axisRotation(1, 2.2) * translation(4.0, 5.0, -6.0),
         3.0},
        {"general, not affine", fromRows(general), 575.0 / 8.0},
        {"zero diagonal, needs pivoting", fromRows(permutation), 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(c.m.det4x4(), c.det, 1e-12 * std::fabs(c.det));
        EXPECT_FALSE(c.m.isSingular());
        const MMatrix inv = c.m.inverse();
        // Both products are checked, the inverse on the right and on the left.
        EXPECT_TRUE(near(c.m * inv, MMatrix::identity, 1e-12));
        EXPECT_TRUE(near(inv * c.m, MMatrix::identity, 1e-12));
        // A matrix times its adjoint is the determinant times the identity. The entries grow with
        // the determinant, 71.875 for the general case, so the tolerance is scaled by it.
        EXPECT_TRUE(near(c.m * c.m.adjoint(), MMatrix::identity * c.det, 1e-11 * std::fabs(c.det)));
    }
}

// A failed inverse comes back as the identity, which is also a valid inverse, so a caller has to
// ask isSingular to tell the two apart.
TEST(MMatrixTest, SingularMatrixInvertsToIdentity) {
    const double zero[4][4] = {};
    // Rows 0 and 2 are equal, so the determinant is zero although no row is.
    const double repeatedRow[4][4] = {{1, 2, 3, 0}, {4, 5, 6, 0}, {1, 2, 3, 0}, {0, 0, 0, 1}};
    const double withNaN[4][4] = {{1, 0, 0, 0}, {0, kNaN, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    // The determinant here is not zero, and with NaN above it compares false with everything; a
    // bare comparison with zero would take both matrices for invertible.
    const double withInf[4][4] = {{kInf, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    const struct {
        const char* name;
        MMatrix m;
    } cases[] = {{"zero", fromRows(zero)},
                 {"repeated row", fromRows(repeatedRow)},
                 {"NaN", fromRows(withNaN)},
                 {"infinity", fromRows(withInf)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(c.m.isSingular());
        EXPECT_EQ(c.m.inverse(), MMatrix::identity);
    }
}

TEST(MMatrixTest, ProductAppliesLeftOperandFirst) {
    const MMatrix move = translation(1.0, 0.0, 0.0);
    const MMatrix grow = scaling(2.0, 3.0, 4.0);
    // Moving first takes the origin to x = 1, which the scale doubles to 2. In the other order
    // scaling leaves the origin in place and the move then gives 1.
    EXPECT_EQ(MPoint::origin * (move * grow), MPoint(2.0, 0.0, 0.0));
    EXPECT_EQ(MPoint::origin * (grow * move), MPoint(1.0, 0.0, 0.0));

    const double general[4][4] = {{2, 1, 0, 0.5}, {0, 3, 1, 0}, {1, 0, 4, 0.25}, {0.5, 2, 1, 3}};
    const MMatrix a = fromRows(general);
    const MMatrix b = axisRotation(1, 0.4) * translation(-1.0, 2.0, 0.5);
    const MPoint p(0.3, -1.2, 2.5, 1.0);
    // Applying the product must match applying its factors in turn. Rounding differs between the
    // two routes, hence the tolerance.
    EXPECT_TRUE((p * (a * b)).isEquivalent((p * a) * b, 1e-12));

    MMatrix c = a;
    c *= b;
    // The in-place product and setToProduct must agree with operator* to the last bit, as these
    // comparisons are exact.
    EXPECT_EQ(c, a * b);
    MMatrix d;
    d.setToProduct(a, b);
    EXPECT_EQ(d, a * b);
    MMatrix e = a;
    e *= e; // operand aliases the result
    // A product that wrote entries before reading the whole operand would mix results into its own
    // input here.
    EXPECT_TRUE(near(e, a * a, 1e-12));
}

TEST(PointVectorTest, MatrixMovesPointsButOnlyTurnsVectors) {
    const MMatrix m = scaling(2.0, 2.0, 2.0) * translation(1.0, 2.0, 3.0);
    // Scaled, then moved: 1 * 2 + 1, 1 * 2 + 2, 1 * 2 + 3. The vector below skips the translation,
    // and so does a point with w = 0, whose w stays 0.
    EXPECT_EQ(MPoint(1.0, 1.0, 1.0) * m, MPoint(3.0, 4.0, 5.0));
    EXPECT_EQ(MVector(1.0, 1.0, 1.0) * m, MVector(2.0, 2.0, 2.0));
    EXPECT_EQ(MPoint(1.0, 1.0, 1.0, 0.0) * m, MPoint(2.0, 2.0, 2.0, 0.0));

    MPoint p(1.0, 1.0, 1.0);
    p *= m;
    EXPECT_EQ(p, MPoint(3.0, 4.0, 5.0));

    // A projective column gives w != 1, which stays undivided.
    MMatrix projective;
    // A new matrix is the identity, so this entry adds x to w: 3 * 1 + 1 = 4.
    projective.matrix[0][3] = 1.0;
    EXPECT_EQ(MPoint(3.0, 0.0, 0.0) * projective, MPoint(3.0, 0.0, 0.0, 4.0));

    // Homogeneous operands are made cartesian before differences and offsets.
    EXPECT_EQ(MPoint(2.0, 4.0, 6.0, 2.0) - MPoint(1.0, 1.0, 1.0), MVector(0.0, 1.0, 2.0));
    // The left point is (1, 2, 3) once divided by its w of 2; adding the offset before dividing
    // would give another result.
    EXPECT_EQ(MPoint(2.0, 4.0, 6.0, 2.0) + MVector(1.0, 1.0, 1.0), MPoint(2.0, 3.0, 4.0));
}

// The threshold lies between squared lengths 1e-22 and 1e-18. Leaving a vector alone still counts
// as success, and zero stays zero instead of becoming NaN.
TEST(MVectorTest, NormalizeLeavesVectorsAtOrBelowTheThresholdAlone) {
    const struct {
        MVector in, out;
    } cases[] = {
        {MVector(0.0, 0.0, 0.0), MVector(0.0, 0.0, 0.0)},
        {MVector(1e-11, 0.0, 0.0), MVector(1e-11, 0.0, 0.0)}, // squared length 1e-22
        {MVector(1e-9, 0.0, 0.0), MVector(1.0, 0.0, 0.0)},    // squared length 1e-18
        {MVector(3.0, 0.0, -4.0), MVector(0.6, 0.0, -0.8)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.in.x << " " << c.in.y << " " << c.in.z);
        MVector v = c.in;
        EXPECT_EQ(v.normalize(), MStatus::kSuccess);
        // The tolerance is far below 1e-11, so a short vector that was wrongly changed would show.
        EXPECT_TRUE(v.isEquivalent(c.out, 1e-15));
        // normal() returns a new vector and must follow the same threshold as normalize().
        EXPECT_TRUE(c.in.normal().isEquivalent(c.out, 1e-15));
    }
}

TEST(MTransformationMatrixTest, RecoversAnglesInEveryOrder) {
    // The middle angle stays inside ±90 degrees (1.55 is about 88.8) and the outer ones inside
    // ±180. In that range a rotation has only one set of angles, so the recovered angles can be
    // compared with the given ones.
    const double r80 = 80.0 * kPi / 180.0;
    // Angles about the first, middle and last axis of the order.
    const double triples[][3] = {{0.3, -0.5, 1.2}, {-2.5, r80, 0.7}, {1.0, -r80, -3.0}, {3.1, 1.55, -0.2}};
    const double scales[][3] = {{1.0, 1.0, 1.0}, {2.0, 0.5, 3.0}};
    const MMatrix move = translation(1.0, -2.0, 3.0);

    for (const Order& o : kOrders) {
        for (const auto& t : triples) {
            for (const auto& s : scales) {
                SCOPED_TRACE(testing::Message() << o.name << " angles " << t[0] << " " << t[1] << " " << t[2]
                                                << " scale " << s[0] << " " << s[1] << " " << s[2]);
                double expected[3];
                // Triples follow the order of turning, while rotations are stored as X, Y, Z. For
                // YZX, {0.3, -0.5, 1.2} means Y 0.3, Z -0.5, X 1.2, stored as {1.2, 0.3, -0.5}.
                for (int k = 0; k < 3; ++k) expected[o.axes[k]] = t[k];
                const MMatrix rotate = composeRotation(o, expected);
                // Scale acts first, then rotation, then translation, the order in which the parts
                // are read back below.
                const MMatrix m = scaling(s[0], s[1], s[2]) * rotate * move;

                MTransformationMatrix tm(m);
                MTransformationMatrix::RotationOrder order = o.order;
                // getRotation answers in the order the object currently holds, so the order must
                // be changed before the angles are read.
                ASSERT_EQ(tm.reorderRotation(order), MStatus::kSuccess);
                double rotation[3];
                // Starts as kInvalid so that the check below shows that getRotation filled it in.
                MTransformationMatrix::RotationOrder got = MTransformationMatrix::kInvalid;
                ASSERT_EQ(tm.getRotation(rotation, got), MStatus::kSuccess);
                EXPECT_EQ(got, o.order);
                for (int i = 0; i < 3; ++i) EXPECT_NEAR(rotation[i], expected[i], 1e-9) << "axis " << i;

                // The recovered angles must build the same rotation again, a check independent of
                // how the class turns angles into a matrix.
                EXPECT_TRUE(near(composeRotation(o, rotation), rotate, 1e-9));
                EXPECT_TRUE(near(tm.asRotateMatrix(), rotate, 1e-9));
                EXPECT_TRUE(near(tm.asScaleMatrix(), scaling(s[0], s[1], s[2]), 1e-12));
                EXPECT_TRUE(near(tm.eulerRotation().asMatrix(), rotate, 1e-9));
                EXPECT_TRUE(near(tm.asMatrix(), m, 1e-9));
                EXPECT_TRUE(near(tm.asMatrixInverse() * m, MMatrix::identity, 1e-9));
                EXPECT_TRUE(tm.getTranslation(MSpace::kTransform).isEquivalent(MVector(1.0, -2.0, 3.0), 1e-12));
            }
        }
    }
}

// A sheared matrix (scale, then shear with rows (1,0,0), (xy,1,0), (xz,yz,1), then rotation)
// keeps its rotation: the shear does not leak into the angles.
TEST(MTransformationMatrixTest, ShearGoesToTheShearNotTheRotation) {
    const double sheared[4][4] = {{1, 0, 0, 0}, {0.5, 1, 0, 0}, {-0.3, 0.8, 1, 0}, {0, 0, 0, 1}};
    const double angles[3] = {0.6, -0.4, 1.1};
    // The mirrored pass negates the x scale, which makes the determinant of the upper 3x3 part
    // -1.5 instead of 1.5; the shear has determinant 1 and does not change it.
    for (const double mirror : {1.0, -1.0}) {
        SCOPED_TRACE(mirror < 0 ? "mirrored" : "proper");
        const MMatrix rotate = composeRotation(kOrders[5], angles);
        const MMatrix m = scaling(2.0 * mirror, 0.5, 1.5) * MMatrix(sheared) * rotate * translation(1.0, -2.0, 3.0);
        MTransformationMatrix tm(m);
        MTransformationMatrix::RotationOrder order = MTransformationMatrix::kZYX;
        ASSERT_EQ(tm.reorderRotation(order), MStatus::kSuccess);
        double rotation[3];
        ASSERT_EQ(tm.getRotation(rotation, order), MStatus::kSuccess);
        // A mirror has no single decomposition: the sign can be given to different axes, each with
        // its own rotation. Only the unmirrored angles can be compared one by one.
        if (mirror > 0) {
            for (int i = 0; i < 3; ++i) EXPECT_NEAR(rotation[i], angles[i], 1e-12) << "axis " << i;
        }
        // Mirrored or not, the rotation part must be a proper rotation, so the sign has to end up
        // outside it.
        EXPECT_NEAR(tm.asRotateMatrix().det3x3(), 1.0, 1e-12);
        EXPECT_TRUE(near(tm.asMatrix(), m, 1e-12));
        EXPECT_TRUE(near(tm.asMatrixInverse() * m, MMatrix::identity, 1e-12));
    }
}

// With the middle angle at ±90 degrees the first and last axes line up, and only a sum or
// difference of their angles is determined. The outer 0.4 and -0.9 need not come back; the
// rotation they make must.
TEST(MTransformationMatrixTest, GimbalLockGivesFiniteAnglesOfTheSameRotation) {
    for (const Order& o : kOrders) {
        // Runs exactly twice: halving kPi is exact, so -kPi / 2 + kPi equals kPi / 2 and still
        // passes the <= test.
        for (double middle = -kPi / 2; middle <= kPi / 2; middle += kPi) {
            SCOPED_TRACE(testing::Message() << o.name << " middle " << middle);
            double angles[3];
            angles[o.axes[0]] = 0.4;
            angles[o.axes[1]] = middle;
            angles[o.axes[2]] = -0.9;
            const MMatrix rotate = composeRotation(o, angles);

            MTransformationMatrix tm(rotate);
            MTransformationMatrix::RotationOrder order = o.order;
            ASSERT_EQ(tm.reorderRotation(order), MStatus::kSuccess);
            double rotation[3];
            ASSERT_EQ(tm.getRotation(rotation, order), MStatus::kSuccess);
            for (int i = 0; i < 3; ++i) EXPECT_TRUE(std::isfinite(rotation[i])) << "axis " << i;
            // Looser than elsewhere, because the sine is flat at ±90 degrees: an error of 1e-16 in
            // it shifts the angle by about 1.5e-8.
            EXPECT_NEAR(rotation[o.axes[1]], middle, 1e-7);
            EXPECT_TRUE(near(composeRotation(o, rotation), rotate, 1e-9));

            const MEulerRotation euler(angles[0], angles[1], angles[2], MEulerRotation::kXYZ);
            // MEulerRotation counts its orders from kXYZ = 0, while MTransformationMatrix has
            // kInvalid at 0 and kXYZ at 1, hence the minus one. Reordering may change the angles
            // but not the matrix.
            EXPECT_TRUE(
                near(euler.reorder(MEulerRotation::RotationOrder(o.order - 1)).asMatrix(), euler.asMatrix(), 1e-9));
        }
    }
}

TEST(MTransformationMatrixTest, MirroredAndDegenerateMatrices) {
    const MMatrix turn = axisRotation(0, 0.3) * axisRotation(1, -0.8);
    const MMatrix move = translation(1.0, 2.0, 3.0);
    // Since 0 * NaN is NaN, the product has NaN throughout its third column and its translation
    // row.
    const MMatrix nan = translation(kNaN, 0.0, 0.0) * scaling(1.0, 1.0, kNaN);
    const struct {
        const char* name;
        MMatrix m;
        // False where an axis has no usable length, being zero, infinite or NaN, so that no
        // rotation can be read from the matrix.
        bool decomposes;
    } cases[] = {
        {"mirrored", scaling(2.0, -0.5, 3.0) * turn * move, true},
        {"zero scale on one axis", scaling(0.0, 1.0, 1.0) * turn * move, false},
        {"all zero", MMatrix::identity * 0.0, false},
        {"NaN", nan, false},
        {"infinite scale", scaling(1.0, kInf, 1.0) * turn, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const MTransformationMatrix tm(c.m);
        // Filled with 7 so that the zeros expected after a failure must have been written by the
        // call. The order starts as kInvalid for the same reason and must be set on failure too.
        double rotation[3] = {7.0, 7.0, 7.0};
        MTransformationMatrix::RotationOrder order = MTransformationMatrix::kInvalid;
        const MStatus status = tm.getRotation(rotation, order);
        EXPECT_EQ(order, MTransformationMatrix::kXYZ);
        if (c.decomposes) {
            EXPECT_EQ(status, MStatus::kSuccess);
            // The mirror's sign must not enter the rotation, yet the recomposed matrix has to keep
            // it.
            EXPECT_NEAR(tm.asRotateMatrix().det3x3(), 1.0, 1e-12);
            EXPECT_TRUE(near(tm.asMatrix(), c.m, 1e-12));
        } else {
            EXPECT_EQ(status, MStatus::kFailure);
            for (int i = 0; i < 3; ++i) EXPECT_EQ(rotation[i], 0.0) << "axis " << i;
        }
    }
}

namespace {

// Left without a body, so an array type that lacks a specialization below does not compile. Each
// specialization supplies a name for the test output and make(i), which gives a different element
// for each i.
template <typename Array> struct Elements;
template <> struct Elements<MPointArray> {
    static constexpr const char* name = "MPointArray";
    static MPoint make(int i) { return MPoint(i, -i, 2 * i); }
};
template <> struct Elements<MVectorArray> {
    static constexpr const char* name = "MVectorArray";
    static MVector make(int i) { return MVector(i, -i, 2 * i); }
};
template <> struct Elements<MFloatPointArray> {
    static constexpr const char* name = "MFloatPointArray";
    static MFloatPoint make(int i) { return MFloatPoint(i, -i, 2 * i); }
};
template <> struct Elements<MIntArray> {
    static constexpr const char* name = "MIntArray";
    // Ten times the index, so that from 1 on an element is not mistaken for its index.
    static int make(int i) { return 10 * i; }
};

// Helpers for the tests run on each array type. The tests call them through this->, because the
// base class depends on the type parameter and a plain name would not be looked up there.
template <typename Array> class ArrayTest : public testing::Test {
protected:
    static Array filled(int n) {
        Array a;
        for (int i = 0; i < n; ++i) a.append(Elements<Array>::make(i));
        return a;
    }
    // The array holds make(ids[0]), make(ids[1]), ...
    static testing::AssertionResult holds(const Array& a, std::initializer_list<int> ids) {
        // Lengths are compared first, so the loop below never indexes past the end of the array.
        if (a.length() != ids.size())
            return testing::AssertionFailure() << "length " << a.length() << ", expected " << ids.size();
        unsigned int i = 0;
        for (int id : ids) {
            if (!(a[i] == Elements<Array>::make(id))) return testing::AssertionFailure() << "element " << i;
            ++i;
        }
        return testing::AssertionSuccess();
    }
};

// GoogleTest calls GetName for each type and puts the result in the suite's name in place of a
// number.
struct ArrayName {
    template <typename Array> static std::string GetName(int) { return Elements<Array>::name; }
};

typedef testing::Types<MPointArray, MVectorArray, MFloatPointArray, MIntArray> ArrayTypes;
TYPED_TEST_SUITE(ArrayTest, ArrayTypes, ArrayName);

} // namespace

TYPED_TEST(ArrayTest, StorageSurvivesShrinkClearAndRegrow) {
    TypeParam a = this->filled(64);
    // The address of the first element stands for the whole storage: if it is unchanged after
    // regrowing, nothing was reallocated.
    const void* storage = &a[0];
    a.setLength(3);
    EXPECT_TRUE(this->holds(a, {0, 1, 2}));
    // Only the address is checked after this, not what the 61 regrown elements hold.
    a.setLength(64);
    EXPECT_EQ(&a[0], storage);
    a.clear();
    EXPECT_EQ(a.length(), 0u);
    // Clearing drops the elements but keeps the room, so 64 appends fit without moving the
    // storage.
    for (int i = 0; i < 64; ++i) a.append(Elements<TypeParam>::make(i));
    EXPECT_EQ(&a[0], storage);

    TypeParam b(1, Elements<TypeParam>::make(5));
    b.append(b[0]); // the argument lives in the storage that the append replaces
    EXPECT_TRUE(this->holds(b, {5, 5}));
}

TYPED_TEST(ArrayTest, EditsKeepOrderAndBounds) {
    TypeParam a = this->filled(3);
    // From {0, 1, 2} this gives {0, 7, 1, 2}. Inserting at 4, the length by then, is allowed and
    // appends 8; 6 is past the new length of 5 and fails without changing the array.
    EXPECT_EQ(a.insert(Elements<TypeParam>::make(7), 1), MStatus::kSuccess);
    EXPECT_EQ(a.insert(Elements<TypeParam>::make(8), 4), MStatus::kSuccess);
    EXPECT_EQ(a.insert(Elements<TypeParam>::make(9), 6), MStatus::kFailure);
    EXPECT_TRUE(this->holds(a, {0, 7, 1, 2, 8}));
    EXPECT_EQ(a.remove(0), MStatus::kSuccess);
    // Four elements are left, so 4 is one past the end. set refuses the same index below, unlike
    // insert, which accepts the length as a place.
    EXPECT_EQ(a.remove(4), MStatus::kFailure);
    EXPECT_EQ(a.set(Elements<TypeParam>::make(6), 3), MStatus::kSuccess);
    EXPECT_EQ(a.set(Elements<TypeParam>::make(6), 4), MStatus::kFailure);
    EXPECT_TRUE(this->holds(a, {7, 1, 2, 6}));

    TypeParam copied(a);
    // Copies are deep: removing from the source must leave the copy with all four elements.
    a.remove(0);
    EXPECT_TRUE(this->holds(copied, {7, 1, 2, 6}));
    // Assigning a shorter array must also shrink the target, from four elements to three, with no
    // old tail left behind.
    copied = a;
    EXPECT_TRUE(this->holds(copied, {1, 2, 6}));
}
