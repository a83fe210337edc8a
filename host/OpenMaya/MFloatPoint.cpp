/*
 * Builds single-precision points with a w component, converts them from MPoint and compares them.
 * The default is the origin with w at 1.
 */
#include <maya/MFloatPoint.h>

const MFloatPoint MFloatPoint::origin(0.0f, 0.0f, 0.0f, 1.0f);

MFloatPoint::MFloatPoint() : x(0.0f), y(0.0f), z(0.0f), w(1.0f) {}
MFloatPoint::MFloatPoint(float xx, float yy, float zz, float ww) : x(xx), y(yy), z(zz), w(ww) {}
MFloatPoint::MFloatPoint(const float d[4]) : x(d[0]), y(d[1]), z(d[2]), w(d[3]) {}
MFloatPoint::MFloatPoint(const MPoint& point) { setCast(point); }

MStatus MFloatPoint::setCast(const MPoint& point) {
    x = static_cast<float>(point.x);
    y = static_cast<float>(point.y);
    z = static_cast<float>(point.z);
    w = static_cast<float>(point.w);
    return MStatus::kSuccess;
}

// Compares the stored fields exactly, without dividing by w: (2, 4, 6, 2) differs from (1, 2, 3,
// 1).
bool MFloatPoint::operator==(const MFloatPoint& other) const {
    return x == other.x && y == other.y && z == other.z && w == other.w;
}

bool MFloatPoint::operator!=(const MFloatPoint& other) const { return !(*this == other); }
