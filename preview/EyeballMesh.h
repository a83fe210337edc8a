// The scene's eyeball ("view": {"eye": ...}) as a run's preview draws it behind the lids: a
// sphere of the eye's radius at its matrix, the iris and pupil on its +Z axis, turned as the
// first target's eyeMatrix turns the eye in each frame, as the demo's sheet and the viewer
// turn theirs.
#pragma once

#include "scene/Scene.h"

#include "preview/SheetDrawing.h"

#include <maya/MMatrix.h>

#include <array>
#include <vector>

namespace preview {

struct EyeballFace {
    std::vector<std::array<float, 3>> corners; // in a geometry's object space
    Vec normal;                                // outward, in object space
    Colour colour;                             // unshaded
};

// The sphere in a geometry's object space: `eye` its centre and axes in world space, `turn`
// the eye's own turn (its translation not used), `world` the geometry's world matrix.
std::vector<EyeballFace> eyeballFaces(const scene::SceneEye& eye, const MMatrix& turn, const MMatrix& world);

// The eye's turn in each frame of the scene (from 1; [0] is the setup's): the eyeMatrix of the
// lowest inputTarget element the scene has named by then, the identity while it names none.
std::vector<MMatrix> eyeTurns(const scene::Scene& scene);

} // namespace preview
