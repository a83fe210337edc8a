#ifndef LIDMORPH_SHAPING_LANES_H
#define LIDMORPH_SHAPING_LANES_H

// Vertices as lanes: vdouble<N> holds one double of N vertices, vboold<N> a decision for each.
// Each width is a specialisation in a file of its own (VDouble1.h, VDouble2Sse2.h, VDouble4Avx.h,
// VDouble8Avx512.h), the only files that hold intrinsics; each is included by one kernel file
// alone, compiled for its instruction set. Every width offers the same operations, with the
// same IEEE results lane by lane, and its transcendentals from SLEEF's deterministic
// functions, so a kernel written once over them gives the same bits at every width.
//
// Each width's types, helpers and kernels live in a namespace named after its instruction set
// (lanes_scalar, lanes_sse2, lanes_avx, lanes_avx512) and, within it, an unnamed one: nothing
// of a width has external linkage, so no width's code, compiled for one instruction set, can
// stand in for another's at link time, and each kernel file exports its table alone. A width's
// header declares the two templates there (LIDMORPH_LANE_TYPES) and names its namespace
// LIDMORPH_LANES, which the kernel templates open.

#define LIDMORPH_LANE_TYPES                                                                                            \
    template <int N> struct vdouble;                                                                                   \
    template <int N> struct vboold;

#endif
