// The traps of the deformer's painted weights: weights no vertex has, NaN, 0 everywhere, or
// for a geometry the scene does not deform.
#include "check/Traps.h"

#include "check/CheckText.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace check {

namespace driver = lidhost::driver;

// The deformer's painted weights, read per geometry: weightList[g].weights[v], 1 where absent.
std::vector<SceneWarning> weightTraps(const TrapContext& context) {
    // Each list is cut down before it is judged: ids beyond the mesh are removed first, so the NaN
    // count and the test for all zeros see only weights that belong to a vertex.
    const driver::Node& node = context.node;
    const CheckFacts& facts = context.facts;
    std::vector<SceneWarning> found;
    const auto warn = [&](const std::string& code, const std::string& plug, const std::string& what) {
        found.push_back(context.warning(code, plug, what));
    };
    const std::size_t geometries = context.scene.geometry.size();
    for (unsigned int g : driver::elementIndices(node, "weightList")) {
        const std::string list = element("weightList", g), plug = list + ".weights";
        // Must come before the mesh and the visited vertices are looked up, as both are indexed by
        // g.
        if (g >= geometries) {
            warn("weights-without-geometry", list,
                 "nothing reads it: the scene deforms " +
                     (geometries == 1 ? std::string("geometry[0] only")
                                      : "geometry[0] to geometry[" + std::to_string(geometries - 1) + "]"));
            continue;
        }
        const int vertices = context.scene.geometry[g].mesh.vertexCount();
        // Ascending by vertex id: those beyond the geometry come last, and go.
        std::vector<std::pair<unsigned int, double>> weights = driver::getElements(node, plug);
        // The first entry whose id is not below the vertex count. With 100 vertices and weights at
        // 98, 100 and 105 it stops at 100, so two lie beyond and 98 stays.
        const auto within = std::lower_bound(
            weights.begin(), weights.end(), static_cast<unsigned int>(vertices),
            [](const std::pair<unsigned int, double>& weight, unsigned int id) { return weight.first < id; });
        const long long beyond = weights.end() - within;
        // Taken before the erase, which invalidates `within`; with nothing beyond, `within` is the
        // end and must not be read.
        const unsigned int firstBeyond = beyond > 0 ? within->first : 0;
        weights.erase(within, weights.end());
        long long nan = 0;
        std::optional<unsigned int> firstNan;
        for (const auto& [v, w] : weights) {
            if (std::isnan(w)) {
                if (!firstNan) firstNan = v;
                ++nan;
            }
        }
        if (beyond > 0) {
            warn("weight-beyond-geometry", element(plug, firstBeyond),
                 counted(beyond, "painted weight lies", "painted weights lie") + " beyond the " +
                     counted(vertices, "vertex", "vertices") + " of geometry[" + std::to_string(g) +
                     "] (the first at id " + std::to_string(firstBeyond) + "): no vertex has " +
                     (beyond == 1 ? "it" : "them") + ", and nothing reads " + (beyond == 1 ? "it" : "them"));
        }
        if (nan > 0) {
            warn("weight-nan", element(plug, *firstNan),
                 counted(nan, "painted weight is", "painted weights are") + " NaN (the first at vertex " +
                     std::to_string(*firstNan) + "): the pass scales a vertex's movement by its weight");
        }
        // 0 at every vertex the pass visits: nothing moves.
        bool allZero = true, anyVisited = false;
        // A cursor shared by the calls of zeroAt, which only moves forward, so the weights are
        // walked once. It relies on ascending vertices: an id lower than the one before could
        // already have been passed and would look absent.
        std::size_t next = 0; // the vertices come ascending
        const auto zeroAt = [&](int v) {
            anyVisited = true;
            const unsigned int id = static_cast<unsigned int>(v);
            while (next < weights.size() && weights[next].first < id) ++next;
            // An absent weight counts as 1, so it ends the all-zero case just as a nonzero one
            // does. With weights at 2 and 5, vertex 3 moves the cursor to 5, finds another id and
            // clears allZero. NaN clears it too, as it compares unequal to 0.
            if (next == weights.size() || weights[next].first != id || weights[next].second != 0.0) allZero = false;
        };
        // With a members list only its vertices count, so nonzero weights elsewhere do not prevent
        // the warning; without one, every vertex counts.
        if (const auto& members = facts.visited[g]) {
            for (int v : *members) zeroAt(v);
        } else {
            for (int v = 0; v < vertices && allZero; ++v) zeroAt(v);
        }
        // With no visited vertex allZero is still true, so anyVisited keeps an empty members list
        // from being reported as zero weights.
        if (anyVisited && allZero) {
            warn("weights-all-zero", plug,
                 "is 0 at every vertex the pass visits: the node leaves geometry[" + std::to_string(g) + "] as it is");
        }
    }
    return found;
}

} // namespace check
