// The lidMorph pass on the device: one work item per visited vertex, the same steps in the same
// order as one lane of the CPU pass: every member's blend into the delta, the delta applied
// scaled by the envelope and the painted weight, then the bulges on the blended point.
// In double precision: the override runs only on a device that has it. The CPU pass's bits are
// not promised here, only agreement within the rounding of the device's own sines, cosines and
// arc functions; no multiply and add is fused, as on the CPU.
#pragma OPENCL FP_CONTRACT OFF
#pragma OPENCL EXTENSION cl_khr_fp64 : enable
typedef double real;

// The CPU pass's 8-decimal constants, not exact fractions of pi.
#define HALF_PI ((real)1.57079633)
#define PI ((real)3.14159265)
#define TWO_PI ((real)6.28318531)
#define ONE_THIRD ((real)0.33333333)
#define CHANGE_TOLERANCE ((real)0.0001)
#define BULGE_WEIGHT_THRESHOLD ((real)0.0001)

// A member's constants, as doubles, at member * MEMBER_STRIDE: F (16), Finv (16), blend, twist,
// curveX (9), curveY (9), curveZ (9), A, M. Its flags and mesh places are in the ints.
#define MEMBER_STRIDE 70
#define M_F 0
#define M_FINV 16
#define M_BLEND 32
#define M_TWIST 33
#define M_CURVE_X 34
#define M_CURVE_Y 43
#define M_CURVE_Z 52
#define M_A 61
#define M_M 62
// Ints at member * MEMBER_INTS: target start and count (points), opposite start and count,
// flags: 1 has opposite, 2/4/8 curve X/Y/Z zero.
#define MEMBER_INTS 5
// A bulge's doubles: K (16), Kinv (16), strength, radius, and the cosine below which a direction
// lies plainly outside the cone (widened far beyond the rounding of cos and acos, so that it
// skips no vertex the arc cosine would let in); ints: weights start and count.
#define BULGE_STRIDE 35
#define BULGE_INTS 2

typedef struct {
    real x, y, z;
} point3;

// A point times a row-major 4x4 matrix, translation included: column c.
inline real pointColumn(__global const double* m, int c, real x, real y, real z) {
    return ((x * (real)m[c] + y * (real)m[4 + c]) + z * (real)m[8 + c]) + (real)m[12 + c];
}

inline real vectorColumn(__global const double* m, int c, real x, real y, real z) {
    return (x * (real)m[c] + y * (real)m[4 + c]) + z * (real)m[8 + c];
}

// An offset curve at u, clamped to [-1, 1]; a NaN reads the last segment.
inline real curveAt(__global const double* c, real u) {
    real t = u > (real)1.0 ? (real)1.0 : u;
    t = t < (real)-1.0 ? (real)-1.0 : t;
    const int segment = t < -ONE_THIRD ? 0 : (t < ONE_THIRD ? 3 : 6);
    const real a = (real)c[segment], b = (real)c[segment + 1], k = (real)c[segment + 2];
    return ((a * t) * t + b * t) + k;
}

inline void sphericalAboutX(real x, real y, real z, real* r, real* phi, real* theta) {
    *r = sqrt((x * x + y * y) + z * z);
    *phi = atan2(y, z);
    *theta = *r == (real)0.0 ? HALF_PI : acos(x / *r);
}

inline bool differs(point3 p, real x, real y, real z) {
    return fabs(x - p.x) > CHANGE_TOLERANCE || fabs(y - p.y) > CHANGE_TOLERANCE || fabs(z - p.z) > CHANGE_TOLERANCE;
}

// The goal of vertex id on a mesh of count points from start: the vertex itself where the mesh
// has no such point.
inline point3 goalOf(__global const float* meshes, int start, int count, int id, point3 p) {
    if (id < 0 || id >= count) return p;
    __global const float* t = meshes + 3 * ((long)start + id);
    point3 g = {(real)t[0], (real)t[1], (real)t[2]};
    return g;
}

// One member's displacement of P toward T (O: the opposite mesh's point).
point3 blendVertex(__global const double* f, int flags, point3 P, point3 T, point3 O) {
    __global const double* Fi = f + M_FINV;
    __global const double* F = f + M_F;
    const real qx = pointColumn(Fi, 0, P.x, P.y, P.z), qy = pointColumn(Fi, 1, P.x, P.y, P.z),
               qz = pointColumn(Fi, 2, P.x, P.y, P.z), qw = pointColumn(Fi, 3, P.x, P.y, P.z);
    real r0, phi0, theta0;
    sphericalAboutX(qx, qy, qz, &r0, &phi0, &theta0);
    const real latitude = HALF_PI - theta0;

    const real A = (real)f[M_A];
    real u = (latitude / A) * (real)2.0;
    if (A == (real)0.0 && latitude == (real)0.0) u = (real)0.0;
    const real cy = (flags & 4) ? (real)0.0 : curveAt(f + M_CURVE_Y, u);
    const real cx = (flags & 2) ? (real)0.0 : curveAt(f + M_CURVE_X, u);
    const real cz = (flags & 8) ? (real)0.0 : curveAt(f + M_CURVE_Z, u);
    real Y = ((real)f[M_BLEND] - (real)f[M_TWIST] * latitude) + cy;

    point3 g = T;
    if ((flags & 1) && Y < (real)0.0) {
        g = O;
        Y = -Y;
    }
    real r1, phi1, theta1;
    sphericalAboutX(pointColumn(Fi, 0, g.x, g.y, g.z), pointColumn(Fi, 1, g.x, g.y, g.z),
                    pointColumn(Fi, 2, g.x, g.y, g.z), &r1, &phi1, &theta1);

    const real d = phi1 - phi0;
    const real wrapped = d > PI ? d - TWO_PI : (d < -PI ? d + TWO_PI : d);
    const real phi = phi0 + Y * wrapped;
    const real M = (real)f[M_M];
    const real s = M == (real)0.0 ? (real)0.0 : fabs(d) / M;
    const real theta = (theta0 + Y * (theta1 - theta0)) - cx * s;
    const real r = (r0 + Y * (r1 - r0)) + s * cz;

    const real sinTheta = sin(theta), cosTheta = cos(theta), sinPhi = sin(phi), cosPhi = cos(phi);
    const real rSinTheta = r * sinTheta;
    const real nx = r * cosTheta, ny = rSinTheta * sinPhi, nz = rSinTheta * cosPhi;

    real cqx = qx, cqy = qy, cqz = qz;
    if (qw != (real)0.0 && qw != (real)1.0) {
        cqx = qx / qw;
        cqy = qy / qw;
        cqz = qz / qw;
    }
    const real ex = nx - cqx, ey = ny - cqy, ez = nz - cqz;
    point3 D = {vectorColumn(F, 0, ex, ey, ez), vectorColumn(F, 1, ex, ey, ez), vectorColumn(F, 2, ex, ey, ez)};
    return D;
}

// One bulge's displacement of P into *D; false where it gives none.
bool bulgeVertex(__global const double* b, real weight, point3 P, __global const double* table, real step,
                 point3* D) {
    __global const double* K = b;
    __global const double* Ki = b + 16;
    const real strength = (real)b[32], radius = (real)b[33];
    real vx = pointColumn(Ki, 0, P.x, P.y, P.z), vy = pointColumn(Ki, 1, P.x, P.y, P.z),
         vz = pointColumn(Ki, 2, P.x, P.y, P.z);
    if (vx == (real)0.0 && vy == (real)0.0 && vz == (real)0.0) return false;
    const real squared = (vx * vx + vy * vy) + vz * vz;
    if (squared > (real)1.0e-20) {
        const real inverse = (real)1.0 / sqrt(squared);
        vx = vx * inverse;
        vy = vy * inverse;
        vz = vz * inverse;
    }
    // Most vertices lie outside the cone: they cost no arc cosine.
    if (vz < (real)b[34]) return false;
    const real alpha = acos(vz);
    if (!(alpha < radius)) return false;
    const real t = alpha / radius;
    const int k = (int)(t / step);
    const real low = (real)table[k], high = (real)table[k + 1];
    const real falloff = low + ((t - (real)k * step) * (high - low)) / step;
    const real scale = (strength * weight) * falloff;
    const real sx = vx * scale, sy = vy * scale, sz = vz * scale;
    D->x = vectorColumn(K, 0, sx, sy, sz);
    D->y = vectorColumn(K, 1, sx, sy, sz);
    D->z = vectorColumn(K, 2, sx, sy, sz);
    return true;
}

inline bool nonZero(point3 d) { return d.x != (real)0.0 || d.y != (real)0.0 || d.z != (real)0.0; }

// The one quiet NaN the CPU pass writes for a coordinate that is not a number.
inline float written(real x) { return isnan(x) ? as_float(0x7fc00000u) : (float)x; }

// positions: three floats per vertex of the whole mesh, in and out; ids: the visited vertices,
// count of them. meshes: every member's target and opposite points one after another.
// painted: the painted weights by vertex id (paintedCount of them; none: not painted).
__kernel void lidMorphDeform(__global const float* positions, __global float* output, __global const int* ids,
                             unsigned int count, __global const double* members, __global const int* memberInts,
                             unsigned int memberCount, __global const float* meshes, __global const double* bulges,
                             __global const int* bulgeInts, unsigned int bulgeCount, __global const float* bulgeWeights,
                             __global const float* painted, int paintedCount, __global const double* table,
                             double falloffStep, double envelope) {
    const unsigned int i = get_global_id(0);
    if (i >= count) return;
    const int id = ids[i];
    __global const float* in = positions + 3 * (long)id;
    point3 P = {(real)in[0], (real)in[1], (real)in[2]};
    const bool isPainted = paintedCount > 0;
    const real w = isPainted && id >= 0 && id < paintedCount ? (real)painted[id] : (real)1.0;
    // A vertex painted 0 stays exactly as it came in.
    if (isPainted && w == (real)0.0) return;

    point3 delta = {(real)0.0, (real)0.0, (real)0.0};
    for (unsigned int m = 0; m < memberCount; ++m) {
        __global const int* place = memberInts + MEMBER_INTS * m;
        const int flags = place[4];
        const point3 T = goalOf(meshes, place[0], place[1], id, P);
        const point3 O = (flags & 1) ? goalOf(meshes, place[2], place[3], id, P) : P;
        if (!differs(P, T.x, T.y, T.z) && !((flags & 1) && differs(P, O.x, O.y, O.z))) continue;
        const point3 D = blendVertex(members + MEMBER_STRIDE * m, flags, P, T, O);
        delta.x += D.x;
        delta.y += D.y;
        delta.z += D.z;
    }
    const real e = (real)envelope;
    if (nonZero(delta)) {
        P.x = P.x + (isPainted ? (delta.x * e) * w : delta.x * e);
        P.y = P.y + (isPainted ? (delta.y * e) * w : delta.y * e);
        P.z = P.z + (isPainted ? (delta.z * e) * w : delta.z * e);
    }

    point3 bulge = {(real)0.0, (real)0.0, (real)0.0};
    for (unsigned int b = 0; b < bulgeCount; ++b) {
        __global const int* place = bulgeInts + BULGE_INTS * b;
        const real weight =
            id >= 0 && id < place[1] ? (real)bulgeWeights[(long)place[0] + id] : (real)1.0;
        if (!(weight > BULGE_WEIGHT_THRESHOLD)) continue;
        point3 D;
        if (!bulgeVertex(bulges + BULGE_STRIDE * b, weight, P, table, (real)falloffStep, &D)) continue;
        if (isPainted) {
            D.x = D.x * w;
            D.y = D.y * w;
            D.z = D.z * w;
        }
        bulge.x = bulge.x + D.x;
        bulge.y = bulge.y + D.y;
        bulge.z = bulge.z + D.z;
    }
    if (nonZero(bulge)) {
        P.x = P.x + bulge.x;
        P.y = P.y + bulge.y;
        P.z = P.z + bulge.z;
    }
    __global float* out = output + 3 * (long)id;
    out[0] = written(P.x);
    out[1] = written(P.y);
    out[2] = written(P.z);
}
