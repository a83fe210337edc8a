#ifndef LIDMORPH_SHAPING_LANES_H
#define LIDMORPH_SHAPING_LANES_H

// Vertices as lanes: vdouble<N> holds one double of N vertices, vboold<N> a decision for each.
// Each width is a specialisation in a file of its own (VDouble1.h, VDouble2Sse2.h, VDouble4Avx.h,
// VDouble8Avx512.h), the only files that hold intrinsics; each is included by one kernel file
// alone, compiled for its instruction set. Every width offers the same operations, with the
// same IEEE results lane by lane, and its transcendentals from SLEEF's deterministic
// functions, so a kernel written once over them gives the same bits at every width.

template <int N> struct vdouble;
template <int N> struct vboold;

#endif
