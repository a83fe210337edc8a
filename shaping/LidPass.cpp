#include "shaping/LidPass.h"

namespace {

bool isZero(const MVector& v) { return v.x == 0.0 && v.y == 0.0 && v.z == 0.0; }

} // namespace

void applyScaledDeltas(MPoint* points, MVector* deltas, unsigned int begin, unsigned int end, double envelope) {
    for (unsigned int i = begin; i < end; ++i) {
        MVector& delta = deltas[i];
        if (isZero(delta)) {
            continue;
        }
        MPoint& point = points[i];
        delta.x *= envelope;
        delta.y *= envelope;
        delta.z *= envelope;
        point.x += delta.x;
        point.y += delta.y;
        point.z += delta.z;
        delta.x = 0.0;
        delta.y = 0.0;
        delta.z = 0.0;
    }
}

void applyDeltas(MPoint* points, const MVector* deltas, unsigned int begin, unsigned int end) {
    for (unsigned int i = begin; i < end; ++i) {
        const MVector& delta = deltas[i];
        if (!isZero(delta)) {
            MPoint& point = points[i];
            point.x += delta.x;
            point.y += delta.y;
            point.z += delta.z;
        }
    }
}

void deformRange(const LidPass& pass, unsigned int begin, unsigned int end) {
    // Each vertex sums the members in visiting order, whatever the range.
    for (unsigned int m = 0; m < pass.memberCount; ++m) {
        blendMember(pass.members[m], pass.points, pass.ids, begin, end, pass.deltas);
    }
    applyScaledDeltas(pass.points, pass.deltas, begin, end, pass.envelope);
    // The bulge works on the blended points; its strength carries the envelope already.
    for (unsigned int b = 0; b < pass.bulgeCount; ++b) {
        applyBulge(pass.bulges[b], pass.points, begin, end, pass.deltas, pass.falloffTable, pass.falloffStep);
    }
    applyDeltas(pass.points, pass.deltas, begin, end);
}
