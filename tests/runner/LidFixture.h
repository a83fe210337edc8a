// A small upper lid as an OBJ file: two rows of three vertices on the unit sphere, a quad and
// a triangle. Its target turns both rows up about the X axis by the same angle, so a full
// blend lands every vertex on the target and half a blend turns it by half the angle.
#pragma once

#include "RunOutput.h"
#include "Subprocess.h"

#include <cmath>
#include <string>
#include <vector>

namespace runner_tests {

// The triangle uses v/vt/vn corners and a negative index, which the faces written back must
// not keep.
inline const char* const kLidObj = R"(# upper lid
v -0.5 0 1
v 0 0 1
v 0.5 0 1
v -0.5 -0.6 0.8
v 0 -0.6 0.8
v 0.5 -0.6 0.8
vt 0 0
vn 0 0 1
f 4 5 2 1
f 5/1/1 6//1 -4
)";

inline const std::vector<std::vector<int>> kLidFaces = {{3, 4, 1, 0}, {4, 5, 2}};

inline const std::vector<Point> kLidBase = {{-0.5f, 0.0f, 1.0f},  {0.0f, 0.0f, 1.0f},  {0.5f, 0.0f, 1.0f},
                                            {-0.5f, -0.6f, 0.8f}, {0.0f, -0.6f, 0.8f}, {0.5f, -0.6f, 0.8f}};

inline const double kLidAngle = std::atan2(0.6, 0.8); // radians, each row's turn

// The lid's vertices turned up by `angle`, kLidAngle giving the target.
inline std::vector<Point> lidTurned(double angle) {
    std::vector<Point> points;
    for (double row : {0.0, -kLidAngle}) {
        for (double x : {-0.5, 0.0, 0.5}) {
            points.push_back({static_cast<float>(x), static_cast<float>(std::sin(row + angle)),
                              static_cast<float>(std::cos(row + angle))});
        }
    }
    return points;
}

// A scene with the lid's target in place and no blend yet; `frames` and `geometry` are JSON
// lists.
inline std::string lidScene(const std::string& frames, const std::string& geometry = R"([{"mesh": "lid.obj"}])") {
    return R"({
  "format": "lidmorph-scene/1",
  "name": "upperLid",
  "geometry": )" +
           geometry + R"(,
  "setAttr": {
    "inputTarget[0].inputMesh": {"points": [[-0.5, 0.6, 0.8], [0, 0.6, 0.8], [0.5, 0.6, 0.8],
                                            [-0.5, 0, 1], [0, 0, 1], [0.5, 0, 1]]}
  },
  "frames": )" +
           frames + "\n}\n";
}

inline const char* const kStoredMessage = "[upperLid] maxDisplacement values have been stored successfully.";

// Within what single precision and the arc's arithmetic leave of a point on the unit sphere.
inline testing::AssertionResult nearPoints(const std::vector<Point>& actual, const std::vector<Point>& expected) {
    if (actual.size() != expected.size())
        return testing::AssertionFailure() << actual.size() << " points against " << expected.size();
    for (std::size_t v = 0; v < actual.size(); ++v) {
        for (std::size_t c = 0; c < 3; ++c) {
            if (!(std::fabs(actual[v][c] - expected[v][c]) <= 1e-6f)) {
                return testing::AssertionFailure() << "point " << v << " axis " << c << ": " << shortest(actual[v][c])
                                                   << " against " << shortest(expected[v][c]);
            }
        }
    }
    return testing::AssertionSuccess();
}

// A test that runs scenes from its own folder, with lid.obj beside them.
class SceneRun : public testing::Test {
protected:
    SceneRun() { folder.write("lid.obj", kLidObj); }

    ProcessResult run(const std::string& scene, const std::vector<std::string>& options = {"--points"},
                      const fs::path& outFolder = {}) {
        scenePath = folder.write("scene.json", scene);
        std::vector<std::string> args = {"run", scenePath.string(), "--out",
                                         (outFolder.empty() ? out : outFolder).string()};
        args.insert(args.end(), options.begin(), options.end());
        return lidmorph(args);
    }

    TempFolder folder;
    fs::path out = folder / "out";
    fs::path scenePath;
};

} // namespace runner_tests
