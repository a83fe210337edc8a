// Eight lanes (AVX-512F); compiled with -mavx512f, without fused multiply-add.
#include "VectorFloor.h"

#include <immintrin.h>
#include <sleef.h>

namespace bench {

namespace {
// The same instruction as _mm512_sqrt_pd, whose undefined pass-through source GCC 12 warns
// about as uninitialised.
inline __m512d squareRoot(__m512d x) { return _mm512_maskz_sqrt_pd(static_cast<__mmask8>(0xff), x); }
} // namespace

// The same steps as the narrower widths, on eight vertices at a time. A load reads v to v + 7,
// which is why the arrays are padded to a multiple of eight: 10 points fill 16 entries, and the
// range [8, 16) is one full step.
double vectorFloorAvx512(const CoordinateArrays& base, const CoordinateArrays& target, std::size_t begin,
                         std::size_t end) {
    const __m512d half = _mm512_set1_pd(0.5);
    __m512d sum = _mm512_setzero_pd();
    for (std::size_t v = begin; v < end; v += 8) {
        const __m512d px = _mm512_loadu_pd(&base.x[v]), py = _mm512_loadu_pd(&base.y[v]),
                      pz = _mm512_loadu_pd(&base.z[v]);
        const __m512d tx = _mm512_loadu_pd(&target.x[v]), ty = _mm512_loadu_pd(&target.y[v]),
                      tz = _mm512_loadu_pd(&target.z[v]);
        const __m512d r0 = squareRoot(
            _mm512_add_pd(_mm512_add_pd(_mm512_mul_pd(px, px), _mm512_mul_pd(py, py)), _mm512_mul_pd(pz, pz)));
        const __m512d r1 = squareRoot(
            _mm512_add_pd(_mm512_add_pd(_mm512_mul_pd(tx, tx), _mm512_mul_pd(ty, ty)), _mm512_mul_pd(tz, tz)));
        // The nofma functions keep fused multiply-add out of the library calls too, in line with
        // how this file is compiled.
        const __m512d phi = _mm512_mul_pd(half, _mm512_add_pd(Sleef_cinz_atan2d8_u10avx512fnofma(py, pz),
                                                              Sleef_cinz_atan2d8_u10avx512fnofma(ty, tz)));
        const __m512d theta =
            _mm512_mul_pd(half, _mm512_add_pd(Sleef_cinz_acosd8_u10avx512fnofma(_mm512_div_pd(px, r0)),
                                              Sleef_cinz_acosd8_u10avx512fnofma(_mm512_div_pd(tx, r1))));
        const Sleef___m512d_2 st = Sleef_cinz_sincosd8_u10avx512fnofma(theta);
        const Sleef___m512d_2 sp = Sleef_cinz_sincosd8_u10avx512fnofma(phi);
        // Sine is in x and cosine in y; both results of both calls enter the sum, so none of the
        // work can be dropped.
        sum = _mm512_add_pd(sum, _mm512_add_pd(_mm512_mul_pd(st.x, sp.y), _mm512_mul_pd(st.y, sp.x)));
    }
    double lanes[8];
    _mm512_storeu_pd(lanes, sum);
    double total = 0.0;
    // Each lane has summed every eighth vertex, so the additions are grouped differently at each
    // width and the totals may differ in their last digits.
    for (int i = 0; i < 8; ++i) total += lanes[i];
    return total;
}

} // namespace bench
