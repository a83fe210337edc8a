#include "runner/DemoRig.h"

#include "report/OutputNames.h"

#include "node/ReadingRules.h"
#include "scene/Scene.h"

#include <cmath>

namespace runner {

using Json = nlohmann::ordered_json;

namespace {

constexpr double kPi = 3.14159265358979323846;
double radians(double degrees) { return degrees * kPi / 180.0; }

// Centimetres. The head sits 150 up in the world; the left eye in its object space.
const std::array<double, 3> kHeadInWorld = {0.0, 150.0, 0.0};
const std::array<double, 3> kEyeCentre = {3.2, 1.5, 0.8};
constexpr double kEyeRadius = 1.2;
constexpr double kLidRadius = 1.27; // the lids' shell, a little off the eye
constexpr double kCorneaAngle = 34.0, kCorneaHeight = 0.08, kIrisAngle = 27.0, kPupilAngle = 10.0;

// Each lid is a grid: columns across the eye, rows from the margin outwards. Angles are the
// sweep about the eye's left-right axis from straight ahead (+Z), up positive, in degrees.
constexpr int kColumns = 33, kRows = 11;
constexpr double kWidth = 86.0; // latitude of the outer columns; the lids' ends meet near the corners
constexpr double kUpperMargin = 38.0, kUpperEdge = 98.0;
constexpr double kLowerMargin = -30.0, kLowerEdge = -92.0;
constexpr int kFrames = 48, kBlinkFrames = 16;
constexpr double kLookAngle = 25.0;

std::array<float, 3> lidPoint(double latitude, double sweep) {
    const double lat = radians(latitude), phi = radians(sweep);
    return {static_cast<float>(kEyeCentre[0] + kLidRadius * std::sin(lat)),
            static_cast<float>(kEyeCentre[1] + kLidRadius * std::cos(lat) * std::sin(phi)),
            static_cast<float>(kEyeCentre[2] + kLidRadius * std::cos(lat) * std::cos(phi))};
}

double latitudeOf(int column) { return -kWidth + 2.0 * kWidth * column / (kColumns - 1); }
double rowFraction(int row) { return static_cast<double>(row) / (kRows - 1); }
int vertexId(int lid, int row, int column) { return (lid * kRows + row) * kColumns + column; }

double lerp(double a, double b, double t) { return a + (b - a) * t; }
double smoothstep(double t) { return t * t * (3.0 - 2.0 * t); }

// Lid 0 is the lower lid, lid 1 the upper: the node reads blink and the bulge at the odd
// index of a pair, and its follow moves the odd member down as the eye looks down.
preview::DemoMesh lidShell(const std::array<double, 2>& lowerSweep, const std::array<double, 2>& upperSweep,
                           bool closeLower, bool closeUpper) {
    preview::DemoMesh mesh;
    for (int lid = 0; lid < 2; ++lid) {
        const bool upper = lid == 1;
        const std::array<double, 2>& open = upper ? upperSweep : lowerSweep;
        // A closed lid's margin reaches its partner's open margin; the outer edge stays put.
        const double closedMargin = upper ? kLowerMargin : kUpperMargin;
        const bool closed = upper ? closeUpper : closeLower;
        for (int row = 0; row < kRows; ++row) {
            const double t = rowFraction(row);
            const double sweep = closed ? lerp(closedMargin, open[1], t) : lerp(open[0], open[1], t);
            for (int column = 0; column < kColumns; ++column)
                mesh.points.push_back(lidPoint(latitudeOf(column), sweep));
        }
        for (int row = 0; row + 1 < kRows; ++row) {
            for (int column = 0; column + 1 < kColumns; ++column) {
                mesh.faces.push_back({vertexId(lid, row, column), vertexId(lid, row + 1, column),
                                      vertexId(lid, row + 1, column + 1), vertexId(lid, row, column + 1)});
            }
        }
    }
    return mesh;
}

preview::DemoMesh eyeMesh(const preview::DemoLayout& layout) {
    constexpr int kRings = 36, kSegments = 48;
    preview::DemoMesh mesh;
    mesh.file = report::kDemoEyeFile;
    auto add = [&](double alpha, double beta) {
        const double r = preview::demoEyeRadius(layout, alpha);
        const double a = radians(alpha), b = radians(beta);
        mesh.points.push_back({static_cast<float>(kEyeCentre[0] + r * std::sin(a) * std::cos(b)),
                               static_cast<float>(kEyeCentre[1] + r * std::sin(a) * std::sin(b)),
                               static_cast<float>(kEyeCentre[2] + r * std::cos(a))});
    };
    add(0.0, 0.0);
    for (int ring = 1; ring < kRings; ++ring) {
        for (int s = 0; s < kSegments; ++s) add(180.0 * ring / kRings, 360.0 * s / kSegments);
    }
    add(180.0, 0.0);
    auto at = [&](int ring, int s) { return 1 + (ring - 1) * kSegments + (s % kSegments); };
    const int back = 1 + (kRings - 1) * kSegments;
    for (int s = 0; s < kSegments; ++s) {
        mesh.faces.push_back({0, at(1, s), at(1, s + 1)});
        for (int ring = 1; ring + 1 < kRings; ++ring) {
            mesh.faces.push_back({at(ring, s), at(ring + 1, s), at(ring + 1, s + 1), at(ring, s + 1)});
        }
        mesh.faces.push_back({at(kRings - 1, s + 1), at(kRings - 1, s), back});
    }
    return mesh;
}

Json matrixJson(const double m[4][4]) {
    Json list = Json::array();
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) list.push_back(m[row][col]);
    }
    return list;
}

Json translation(const std::array<double, 3>& t) {
    const double m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {t[0], t[1], t[2], 1}};
    return matrixJson(m);
}

// Rotation about X for row vectors, as the host builds it: positive turns +Z toward -Y.
Json rotationX(double degrees) {
    const double c = std::cos(radians(degrees)), s = std::sin(radians(degrees));
    const double m[4][4] = {{1, 0, 0, 0}, {0, c, s, 0}, {0, -s, c, 0}, {0, 0, 0, 1}};
    return matrixJson(m);
}

std::vector<DemoFrame> animation() {
    std::vector<DemoFrame> frames(kFrames);
    for (int f = 1; f <= kFrames; ++f) {
        DemoFrame& frame = frames[static_cast<std::size_t>(f - 1)];
        if (f <= 7) {
            frame.blink = smoothstep((f - 1) / 6.0);
        } else if (f <= 10) {
            frame.blink = 1.0;
        } else if (f <= kBlinkFrames) {
            frame.blink = smoothstep((kBlinkFrames - f) / 6.0);
        } else {
            // Up first (negative), then down, back to straight ahead on the last frame.
            const double phase = 2.0 * kPi * (f - kBlinkFrames - 1) / (kFrames - kBlinkFrames - 1);
            frame.eyeAngle = std::round(-kLookAngle * std::sin(phase) * 1e4) / 1e4 + 0.0;
        }
    }
    return frames;
}

} // namespace

DemoRig buildDemoRig() {
    DemoRig rig;
    preview::DemoLayout& layout = rig.layout;
    layout.eyeCentre = kEyeCentre;
    layout.eyeRadius = kEyeRadius;
    layout.irisAngle = kIrisAngle;
    layout.pupilAngle = kPupilAngle;
    layout.corneaAngle = kCorneaAngle;
    layout.corneaHeight = kCorneaHeight;
    for (int lid = 0; lid < 2; ++lid) {
        std::vector<int> section, margin;
        for (int row = 0; row < kRows; ++row) section.push_back(vertexId(lid, row, kColumns / 2));
        for (int column = 0; column < kColumns; ++column) margin.push_back(vertexId(lid, 0, column));
        layout.sections.push_back(section);
        layout.margins.push_back(margin);
    }

    const std::array<double, 2> lower = {kLowerMargin, kLowerEdge}, upper = {kUpperMargin, kUpperEdge};
    rig.lids = lidShell(lower, upper, false, false);
    rig.lids.file = report::kDemoLidsFile;
    preview::DemoMesh lowerClosed = lidShell(lower, upper, true, false);
    lowerClosed.file = report::kDemoLowerClosedFile;
    preview::DemoMesh upperClosed = lidShell(lower, upper, false, true);
    upperClosed.file = report::kDemoUpperClosedFile;
    rig.targets = {lowerClosed, upperClosed};
    rig.eye = eyeMesh(layout);
    rig.frames = animation();

    const std::array<double, 3> eyeInWorld = {kEyeCentre[0] + kHeadInWorld[0], kEyeCentre[1] + kHeadInWorld[1],
                                              kEyeCentre[2] + kHeadInWorld[2]};
    Json& scene = rig.scene;
    scene["format"] = scene::kSceneFormat;
    scene["name"] = "leftEyeLids";
    scene["geometry"] = Json::array({Json{{"mesh", rig.lids.file}, {"worldMatrix", translation(kHeadInWorld)}}});
    // Not read by the pass: where a viewer draws the eyeball the lids close over.
    scene["view"] = Json{{"eye", Json{{"matrix", translation(eyeInWorld)}, {"radius", kEyeRadius}}}};
    Json set = Json::object();
    set["envelope"] = 1.0;
    set["computeDisplacements"] = kModeRunName;
    for (int i = 0; i < 2; ++i) {
        const std::string element = "inputTarget[" + std::to_string(i) + "]";
        set[element + ".inputMesh"] = rig.targets[static_cast<std::size_t>(i)].file;
        // The target frame: at the eye's centre, X along the eye's left-right axis.
        set[element + ".inputMatrix"] = translation(eyeInWorld);
        set[element + ".eyeMatrix"] = rotationX(0.0);
        set[element + ".eyeParentMatrix"] = translation(eyeInWorld);
    }
    for (int i = 0; i < 2; ++i) {
        const std::string index = "[" + std::to_string(i) + "]";
        set["blend" + index] = 0.0;
        set["twist" + index] = 0.0;
        set["follow" + index] = 1.0;
        set["followMaxAngle" + index] = 30.0;
    }
    // The lower lid drops a little as the eye looks down and rises as it looks up; the
    // upper one follows further.
    set["followOpen[0]"] = 0.3;
    set["followClose[0]"] = 0.25;
    set["followOpen[1]"] = 0.3;
    set["followClose[1]"] = 0.35;
    // Rounder lids: their middles come in a little and stand off the eye (the odd member's
    // Y offset is mirrored by the node, hence the opposite sign).
    set["offsetMid[0]"] = Json::array({0.0, 0.04, 0.02});
    set["offsetMid[1]"] = Json::array({0.0, -0.06, 0.04});
    set["offsetInfluenceAngle[1]"] = 2.0 * kWidth;
    set["blink[1]"] = 0.0;
    set["blinkBias[1]"] = 0.5;
    // The lids ride over the cornea: a cone a little wider than it, full strength at the
    // margins, fading toward the lids' outer edges.
    set["bulgeDisplacement[1]"] = 0.12;
    set["bulgeRadius[1]"] = 50.0;
    for (int lid = 0; lid < 2; ++lid) {
        for (int row = 0; row < kRows; ++row) {
            const double weight = std::round((1.0 - 0.6 * rowFraction(row)) * 100.0) / 100.0;
            for (int column = 0; column < kColumns; ++column) {
                set["it[1].tw[" + std::to_string(vertexId(lid, row, column)) + "]"] = weight;
            }
        }
    }
    scene["setAttr"] = set;

    Json frames = Json::array();
    DemoFrame previous;
    for (std::size_t f = 0; f < rig.frames.size(); ++f) {
        const DemoFrame& frame = rig.frames[f];
        Json changes = Json::object();
        if (f == 0 || frame.blink != previous.blink) changes["blink[1]"] = frame.blink;
        if (frame.eyeAngle != previous.eyeAngle) {
            changes["inputTarget[0].eyeMatrix"] = rotationX(frame.eyeAngle);
            changes["inputTarget[1].eyeMatrix"] = rotationX(frame.eyeAngle);
        }
        frames.push_back(Json{{"setAttr", changes}});
        previous = frame;
    }
    scene["frames"] = frames;
    return rig;
}

} // namespace runner
