/*
 * Gives the demo eye's radius, with the cornea as a smooth bump.
 */
#include "preview/DemoLayout.h"

#include <cmath>

namespace preview {

namespace {

constexpr double kPi = 3.14159265358979323846;
double radians(double degrees) { return degrees * kPi / 180.0; }

} // namespace

double demoEyeRadius(const DemoLayout& layout, double angleFromAxis) {
    if (angleFromAxis >= layout.corneaAngle) return layout.eyeRadius;
    // Falls from 1 on the axis through 0.5 (squared) at half corneaAngle to 0 at its edge.
    const double c = std::cos(radians(90.0 * angleFromAxis / layout.corneaAngle));
    return layout.eyeRadius + layout.corneaHeight * c * c;
}

} // namespace preview
