/*
 * Compares two runs frame by frame. diffRuns pairs the frames by number, then compareRecords sets
 * the recorded values side by side and comparePoints the points of each geometry that both runs
 * hold. Both judge equality by `within`, the rule behind withinTolerance. The result keeps frames
 * that agree as well as those that do not, and the differs() methods tell them apart from the
 * bottom up.
 */
#include "diff/RunDiff.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace diff {

namespace {

// Sign and magnitude of the bits, so that neighbouring values are one apart across zero.
template <typename Bits, typename Real> std::uint64_t ulpsBetween(Real a, Real b) {
    // Two NaNs are none apart whatever their bits; this has to be settled before the bits are
    // compared.
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b) ? 0 : kNotComparable;
    Bits x, y;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    const Bits sign = Bits(1) << (sizeof(Bits) * 8 - 1);
    const std::uint64_t mx = x & ~sign, my = y & ~sign;
    // With equal signs the magnitudes are subtracted: 1.0f is 0x3F800000 and the next float
    // 0x3F800001, so they are 1 apart. With opposite signs each value's steps to zero are added:
    // the smallest positive and the smallest negative float are 1 + 1 = 2 apart, and -0 and 0 are
    // 0 + 0.
    if ((x & sign) == (y & sign)) return mx > my ? mx - my : my - mx;
    return mx + my; // finite and infinite magnitudes lie below 2^63: no overflow
}

template <typename Real> bool within(Real a, Real b, const Tolerance& tolerance) {
    // Needed for equal infinities as well, whose difference is NaN and would fail the next test.
    if (a == b || (std::isnan(a) && std::isnan(b))) return true;
    if (std::fabs(static_cast<double>(a) - static_cast<double>(b)) <= tolerance.absolute) return true;
    // The two tolerances are alternatives, and either one is enough. By this one the largest
    // finite float and infinity are neighbours, 1 apart, though their difference is infinite.
    return tolerance.ulps > 0 && ulpsApart(a, b) <= tolerance.ulps;
}

// How far apart two coordinates are, for ranking: infinite when only one is NaN.
double distance(float a, float b) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b) ? 0.0 : HUGE_VAL;
    // Equal infinities must return here, since subtracting them gives NaN.
    if (a == b) return 0.0;
    const double d = std::fabs(static_cast<double>(a) - static_cast<double>(b));
    return std::isnan(d) ? HUGE_VAL : d;
}

void comparePoints(const std::vector<std::array<float, 3>>& a, const std::vector<std::array<float, 3>>& b,
                   const Tolerance& tolerance, GeometryDiff& diff) {
    diff.verticesA = a.size();
    diff.verticesB = b.size();
    // With different counts the vertices cannot be paired, so nothing is measured and `differing`
    // stays 0; GeometryDiff::differs() still says true because of the counts.
    if (a.size() != b.size()) return;
    for (std::size_t v = 0; v < a.size(); ++v) {
        bool differs = false;
        double largest = 0.0;
        std::uint64_t ulps = 0;
        for (int c = 0; c < 3; ++c) {
            const float x = a[v][c], y = b[v][c];
            // A shortcut for identical bits, the usual case in runs that agree. What gets past it
            // may still be equal, such as -0 against 0.
            if (std::memcmp(&x, &y, sizeof x) == 0) continue;
            differs |= !within(x, y, tolerance);
            // Measured whether or not the tolerance accepts the coordinate, so `largest` and
            // `largestUlps` can be above zero while `differing` is 0.
            largest = std::max(largest, distance(x, y));
            ulps = std::max(ulps, ulpsApart(x, y));
        }
        if (!differs && largest == 0.0 && ulps == 0) continue;
        if (differs) ++diff.differing;
        // Strictly larger, so the first of several equal vertices is kept, and nothing replaces an
        // infinite one.
        if (largest > diff.largest) {
            diff.largest = largest;
            diff.largestVertex = v;
            diff.a = a[v];
            diff.b = b[v];
        }
        if (ulps > diff.largestUlps) {
            diff.largestUlps = ulps;
            diff.ulpsVertex = v;
        }
    }
}

void compareRecords(const report::ReportFrame& a, const report::ReportFrame& b, const Tolerance& tolerance,
                    FrameDiff& diff) {
    if (a.messages != b.messages) diff.messages = std::make_pair(a.messages, b.messages);
    if (a.computeDisplacements != b.computeDisplacements)
        diff.computeDisplacements = std::make_pair(a.computeDisplacements, b.computeDisplacements);
    // Merges both sides by index: elements {0, 2} against {0, 3} give rows 0, 2 and 3, where 2 has
    // no `b` and 3 no `a`. A row with one side missing is a difference whatever the tolerance.
    std::map<unsigned int, ElementDiff> elements;
    for (const auto& [index, value] : a.maxDisplacement) elements[index].a = value;
    for (const auto& [index, value] : b.maxDisplacement) elements[index].b = value;
    for (auto& [index, element] : elements) {
        element.index = index;
        if (element.a && element.b && within(*element.a, *element.b, tolerance)) continue;
        diff.maxDisplacement.push_back(element);
    }
}

} // namespace

std::uint64_t ulpsApart(float a, float b) { return ulpsBetween<std::uint32_t>(a, b); }
std::uint64_t ulpsApart(double a, double b) { return ulpsBetween<std::uint64_t>(a, b); }
bool withinTolerance(float a, float b, const Tolerance& tolerance) { return within(a, b, tolerance); }
bool withinTolerance(double a, double b, const Tolerance& tolerance) { return within(a, b, tolerance); }

bool FrameDiff::differs() const {
    // Points that were not compared do not count as a difference, so a frame with pointsCompared
    // false can still come out as equal.
    if (side != Side::Both || !maxDisplacement.empty() || computeDisplacements || messages) return true;
    return std::any_of(geometry.begin(), geometry.end(), [](const GeometryDiff& g) { return g.differs(); });
}

bool RunDiff::differs() const {
    return std::any_of(frames.begin(), frames.end(), [](const FrameDiff& f) { return f.differs(); });
}

RunDiff diffRuns(const RunFolder& a, const RunFolder& b, const Tolerance& tolerance) {
    // Sorted by frame number, which gives the result its order. The pointers refer to the frames
    // held by `a` and `b`; a side without the frame stays null.
    std::map<int, std::pair<const report::ReportFrame*, const report::ReportFrame*>> frames;
    for (const report::ReportFrame& frame : a.frames()) frames[frame.frame].first = &frame;
    for (const report::ReportFrame& frame : b.frames()) frames[frame.frame].second = &frame;

    RunDiff result;
    for (const auto& [number, pair] : frames) {
        FrameDiff diff;
        diff.frame = number;
        const auto [fa, fb] = pair;
        if (!fa || !fb) {
            diff.side = fa ? Side::OnlyA : Side::OnlyB;
            result.frames.push_back(std::move(diff));
            continue;
        }
        compareRecords(*fa, *fb, tolerance, diff);
        diff.pointsCompared = a.keepsPoints(*fa) && b.keepsPoints(*fb);
        if (diff.pointsCompared) {
            const std::size_t countA = a.geometryCount(*fa), countB = b.geometryCount(*fb);
            // Goes up to the larger count, so that geometries on one side only are found. The
            // points are fetched inside the loop and released after each geometry, so whole frames
            // are not held twice.
            for (std::size_t g = 0; g < std::max(countA, countB); ++g) {
                GeometryDiff geometry;
                geometry.geometry = g;
                const std::optional<std::vector<std::array<float, 3>>> pa = a.points(*fa, g), pb = b.points(*fb, g);
                if (pa && pb) {
                    comparePoints(*pa, *pb, tolerance, geometry);
                } else if (pa || pb) {
                    geometry.side = pa ? Side::OnlyA : Side::OnlyB;
                    geometry.verticesA = pa ? pa->size() : 0;
                    geometry.verticesB = pb ? pb->size() : 0;
                } else {
                    // Possible because a count from OBJ files is the highest index plus one: files
                    // for geometries 0 and 2 alone leave a gap at 1.
                    continue; // neither side has this geometry in this frame
                }
                diff.geometry.push_back(geometry);
            }
        }
        result.frames.push_back(std::move(diff));
    }
    return result;
}

} // namespace diff
