// Four lanes (AVX); compiled with -mavx, without fused multiply-add.
#include "VectorFloor.h"

#include <immintrin.h>
#include <sleef.h>

namespace bench {

// Each step handles four vertices: radius, angle about the x axis (phi) and angle from it (theta)
// for both points, the mean of each angle, then its sine and cosine. A load at v reads up to v +
// 3, so a range that is not a multiple of four would run past end.
double vectorFloorAvx(const CoordinateArrays& base, const CoordinateArrays& target, std::size_t begin,
                      std::size_t end) {
    const __m256d half = _mm256_set1_pd(0.5);
    __m256d sum = _mm256_setzero_pd();
    for (std::size_t v = begin; v < end; v += 4) {
        // Unaligned loads, since a std::vector<double> does not promise 32-byte alignment.
        const __m256d px = _mm256_loadu_pd(&base.x[v]), py = _mm256_loadu_pd(&base.y[v]),
                      pz = _mm256_loadu_pd(&base.z[v]);
        const __m256d tx = _mm256_loadu_pd(&target.x[v]), ty = _mm256_loadu_pd(&target.y[v]),
                      tz = _mm256_loadu_pd(&target.z[v]);
        const __m256d r0 = _mm256_sqrt_pd(
            _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(px, px), _mm256_mul_pd(py, py)), _mm256_mul_pd(pz, pz)));
        const __m256d r1 = _mm256_sqrt_pd(
            _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(tx, tx), _mm256_mul_pd(ty, ty)), _mm256_mul_pd(tz, tz)));
        const __m256d phi =
            _mm256_mul_pd(half, _mm256_add_pd(Sleef_cinz_atan2d4_u10avx(py, pz), Sleef_cinz_atan2d4_u10avx(ty, tz)));
        const __m256d theta = _mm256_mul_pd(half, _mm256_add_pd(Sleef_cinz_acosd4_u10avx(_mm256_div_pd(px, r0)),
                                                                Sleef_cinz_acosd4_u10avx(_mm256_div_pd(tx, r1))));
        const Sleef___m256d_2 st = Sleef_cinz_sincosd4_u10avx(theta);
        const Sleef___m256d_2 sp = Sleef_cinz_sincosd4_u10avx(phi);
        // SLEEF returns the sine in x and the cosine in y, so this adds sin(theta + phi) and uses
        // all four outputs.
        sum = _mm256_add_pd(sum, _mm256_add_pd(_mm256_mul_pd(st.x, sp.y), _mm256_mul_pd(st.y, sp.x)));
    }
    double lanes[4];
    _mm256_storeu_pd(lanes, sum);
    return (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
}

} // namespace bench
