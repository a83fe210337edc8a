// The picture `lidmorph run --preview` draws for any scene: a contact sheet of frames chosen
// evenly from those reported, each geometry shaded from its faces in a front view (looking
// down -Z of its object space) and a side view (looking along -X), framed on what moves,
// with the base shape as a faint outline and each panel captioned with what its frame set;
// the scene's eyeball behind the lids when it gives one.
#pragma once

#include "scene/Evaluation.h"
#include "scene/Scene.h"

#include <array>
#include <filesystem>
#include <map>
#include <utility>
#include <vector>

namespace preview {

class ScenePreview {
public:
    static constexpr int kDefaultPanels = 8, kMostPanels = 100;

    // `panels` frames (2 to kMostPanels) out of `span`; throws InputError when the picture
    // could not hold the scene's geometries or a face has too many corners to draw, before
    // anything is played.
    ScenePreview(const scene::Scene& scene, std::pair<int, int> span, int panels);

    // Every reported frame, in order: keeps the chosen ones and learns what moves.
    void add(const scene::FrameResult& frame);

    // Throws std::runtime_error when the picture cannot be written, Interrupted when a signal
    // came (looked for before each panel).
    void draw(const std::filesystem::path& png) const;

    // `panels` frame numbers from first to last, both included, evenly spread; every frame
    // when there are no more than that.
    static std::vector<int> chooseFrames(int first, int last, int panels);

private:
    struct Geometry {
        std::vector<std::array<float, 3>> base;
        std::vector<std::vector<int>> faces;
        std::array<double, 3> wholeLow{}, wholeHigh{}; // bounds of the base mesh
        // What a vertex must move to count as moved: the node's arithmetic leaves noise far
        // below anything a picture shows, which must not decide the framing.
        double stillWithin = 0.0;
        std::vector<char> moved;             // per vertex: a reported frame put it elsewhere
        std::array<double, 3> low{}, high{}; // bounds of the moved vertices, wherever they were
        bool anyMoved = false;
    };

    const scene::Scene& m_scene;
    std::pair<int, int> m_span;
    std::vector<int> m_chosen;
    std::vector<Geometry> m_geometry;
    std::map<int, std::vector<std::vector<std::array<float, 3>>>> m_frames; // chosen frame -> per geometry
    std::vector<MMatrix> m_eyeTurns; // per frame from 1 ([0]: the setup), when the scene has an eye
};

} // namespace preview
