#include "shaping/LidPass.h"

namespace {

// Vertices worked on together, member after member, while their points and deltas stay in the
// cache (about 60 KB of them).
const unsigned int kBlockSize = 1024;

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

unsigned int deformRange(const LidPass& pass, unsigned int begin, unsigned int end) {
    unsigned int moved = 0;
    for (unsigned int first = begin; first < end; first += kBlockSize) {
        const unsigned int last = end - first > kBlockSize ? first + kBlockSize : end;
        // Cleared here, where the block is about to be used, rather than in a pass of its own.
        for (unsigned int i = first; i < last; ++i) {
            pass.deltas[i].x = 0.0;
            pass.deltas[i].y = 0.0;
            pass.deltas[i].z = 0.0;
        }
        moved += blendMembers(pass.members, pass.memberCount, pass.points, pass.ids, first, last, pass.deltas);
        applyScaledDeltas(pass.points, pass.deltas, first, last, pass.envelope);
        // The bulge works on the blended points; its strength carries the envelope already.
        for (unsigned int b = 0; b < pass.bulgeCount; ++b) {
            applyBulge(pass.bulges[b], pass.points, pass.ids, first, last, pass.deltas, pass.falloffTable,
                       pass.falloffStep);
        }
        applyDeltas(pass.points, pass.deltas, first, last);
    }
    return moved;
}
