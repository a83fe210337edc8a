// How a node hears that its plugs changed, as the platform tells it: every route that changes a
// stored value (setAttr, MPlug::setValue, a graph modifier's doIt and undoIt, an element removed,
// the geometry a deformer is given) ends in plugDirtied. In the dependency graph's own
// evaluation the node's setDependentsDirty is called there and then; under the evaluation
// manager dirty propagation is off, the plug is kept on the node, and the pass that evaluates
// the node next hands the node everything kept through preEvaluation first.
#pragma once

#include "Model.h"

#include <vector>

namespace lidhost {

// What an MEvaluationNode lists: the node's dirty plugs, in the order they were dirtied.
struct DirtyPlugs {
    std::vector<PlugPath> plugs;
};

// `path` names a plug whose stored value (or an element, or a value under it) just changed.
LIDHOST_API void plugDirtied(const PlugPath& path);

// Turns the evaluation manager on or off; turning it off hands every node the plugs it still
// holds, through setDependentsDirty.
LIDHOST_API void setEvaluationManager(bool on);

// Before a pass of the node, with the node's evaluation lock held so that a pass never starts
// before the notice of what another pass's preEvaluation was told: under the evaluation
// manager, the node's preEvaluation with the plugs dirtied since its last evaluation.
LIDHOST_API void beforeEvaluation(Node& node);

} // namespace lidhost
