#include "shaping/BulgePass.h"

#include <maya/MDataHandle.h>

#include "shaping/BulgeDisplacement.h"

void applyBulge(MDataBlock& block, const BulgeAttributes& attributes, unsigned int elementCount,
                MArrayDataHandle& strengths, MArrayDataHandle& radii, double envelope, const MMatrix& inverseWorld,
                MItGeometry& iter, const MPointArray& points, MVectorArray& deltas, const double* table, double step) {
    MArrayDataHandle targets = block.inputArrayValue(attributes.inputTarget);
    MVector D;
    for (unsigned int e = 0; e < elementCount; ++e, targets.next()) {
        const unsigned int n = targets.elementIndex();
        if (n % 2 == 0) {
            continue;
        }
        double strength = 0.0;
        if (strengths.jumpToElement(n)) {
            strength = envelope * strengths.inputValue().asDouble();
        }
        double radius = 0.0;
        if (radii.jumpToElement(n)) {
            radius = radii.inputValue().asDouble() * 0.01745329;
        }
        MDataHandle element = targets.inputValue();
        MArrayDataHandle weights(element.child(attributes.targetWeights));
        MMatrix K = element.child(attributes.eyeMatrix).asMatrix();
        K *= element.child(attributes.eyeParentMatrix).asMatrix();
        K *= inverseWorld;
        const MMatrix Kinv = K.inverse();
        if (strength == 0.0 || radius == 0.0) {
            continue;
        }
        unsigned int j = 0;
        while (!iter.isDone()) {
            double w = 1.0;
            bool skip = false;
            if (weights.jumpToElement(static_cast<unsigned int>(iter.index()))) {
                w = static_cast<double>(weights.inputValue().asFloat());
                skip = !(w > 0.0001);
            }
            if (!skip && bulgeDisplacement(points[j], K, Kinv, strength, w, radius, table, step, D)) {
                MVector& delta = deltas[j];
                delta.x += D.x;
                delta.y += D.y;
                delta.z += D.z;
            }
            ++j;
            iter.next();
        }
        iter.reset();
    }
}
