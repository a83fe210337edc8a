// Two lanes (SSE2); compiled with -msse2 only.
#include "VectorFloor.h"

#include <immintrin.h>
#include <sleef.h>

namespace bench {

// Takes two vertices per step, with begin and end even so that the last load stays inside the
// range. The order of operations follows the scalar loop, so the widths differ in lanes and not in
// the work per vertex.
double vectorFloorSse2(const CoordinateArrays& base, const CoordinateArrays& target, std::size_t begin,
                       std::size_t end) {
    const __m128d half = _mm_set1_pd(0.5);
    __m128d sum = _mm_setzero_pd();
    for (std::size_t v = begin; v < end; v += 2) {
        const __m128d px = _mm_loadu_pd(&base.x[v]), py = _mm_loadu_pd(&base.y[v]), pz = _mm_loadu_pd(&base.z[v]);
        const __m128d tx = _mm_loadu_pd(&target.x[v]), ty = _mm_loadu_pd(&target.y[v]), tz = _mm_loadu_pd(&target.z[v]);
        const __m128d r0 =
            _mm_sqrt_pd(_mm_add_pd(_mm_add_pd(_mm_mul_pd(px, px), _mm_mul_pd(py, py)), _mm_mul_pd(pz, pz)));
        const __m128d r1 =
            _mm_sqrt_pd(_mm_add_pd(_mm_add_pd(_mm_mul_pd(tx, tx), _mm_mul_pd(ty, ty)), _mm_mul_pd(tz, tz)));
        // The mean of the base and target angles, as a blend of one half would give; theta is
        // formed the same way.
        const __m128d phi =
            _mm_mul_pd(half, _mm_add_pd(Sleef_cinz_atan2d2_u10sse2(py, pz), Sleef_cinz_atan2d2_u10sse2(ty, tz)));
        const __m128d theta = _mm_mul_pd(half, _mm_add_pd(Sleef_cinz_acosd2_u10sse2(_mm_div_pd(px, r0)),
                                                          Sleef_cinz_acosd2_u10sse2(_mm_div_pd(tx, r1))));
        const Sleef___m128d_2 st = Sleef_cinz_sincosd2_u10sse2(theta);
        const Sleef___m128d_2 sp = Sleef_cinz_sincosd2_u10sse2(phi);
        // With the sine in x and the cosine in y, this is sin(theta + phi) per lane.
        sum = _mm_add_pd(sum, _mm_add_pd(_mm_mul_pd(st.x, sp.y), _mm_mul_pd(st.y, sp.x)));
    }
    double lanes[2];
    _mm_storeu_pd(lanes, sum);
    // Joins the sums of the even and the odd vertices.
    return lanes[0] + lanes[1];
}

} // namespace bench
