// One lane: SLEEF's portable C functions, the square root IEEE-exact as in the node.
#include "VectorFloor.h"

#include <sleef.h>

#include <cmath>

namespace bench {

// The one-vertex form of the loop that the vector widths repeat, and the easiest to read: a change
// to the work here belongs in the other three as well, or the floors stop being comparable.
double vectorFloorScalar(const CoordinateArrays& base, const CoordinateArrays& target, std::size_t begin,
                         std::size_t end) {
    double sum = 0.0;
    for (std::size_t v = begin; v < end; ++v) {
        const double px = base.x[v], py = base.y[v], pz = base.z[v];
        const double tx = target.x[v], ty = target.y[v], tz = target.z[v];
        const double r0 = std::sqrt(px * px + py * py + pz * pz);
        const double r1 = std::sqrt(tx * tx + ty * ty + tz * tz);
        const double phi = 0.5 * (Sleef_cinz_atan2d1_u10purec(py, pz) + Sleef_cinz_atan2d1_u10purec(ty, tz));
        // Dividing by the radius needs points away from the origin; 0 / 0 would turn the whole sum
        // into NaN.
        const double theta = 0.5 * (Sleef_cinz_acosd1_u10purec(px / r0) + Sleef_cinz_acosd1_u10purec(tx / r1));
        const Sleef_double_2 st = Sleef_cinz_sincosd1_u10purec(theta);
        const Sleef_double_2 sp = Sleef_cinz_sincosd1_u10purec(phi);
        sum += st.x * sp.y + st.y * sp.x;
    }
    return sum;
}

} // namespace bench
