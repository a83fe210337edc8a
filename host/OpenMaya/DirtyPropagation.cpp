/*
 * Tells a plug-in's node which of its plugs were dirtied, by one of two routes that the registry's
 * evaluationManager flag selects. With the flag off, plugDirtied calls the node's
 * setDependentsDirty at once. With it on, the path is queued on the node under dirtyMutex, and
 * beforeEvaluation later hands the queue over in one preEvaluation call. Switching the flag off
 * sends what is still queued by the direct route.
 */
#include "DirtyPropagation.h"

#include <maya/MPlugArray.h>
#include <maya/MPxNode.h>

#include <utility>

namespace lidhost {

namespace {

bool onPath(const PlugPath& path, const Attribute* attribute) {
    for (const PlugStep& step : path.steps) {
        if (step.attribute == attribute) return true;
    }
    return false;
}

} // namespace

void plugDirtied(const PlugPath& path) {
    Node* node = path.node.get();
    if (!node || !node->user || path.steps.empty()) return;
    if (Registry::instance().evaluationManager.load(std::memory_order_acquire)) {
        std::lock_guard<std::mutex> lock(node->dirtyMutex);
        node->dirtyPlugs.push_back(path.steps);
        return;
    }
    // What the type's affects relations dirty along with it, as plugs of the node's own.
    MPlugArray affected;
    const MObject nodeObject = ObjectAccess::make(node);
    for (const auto& [from, to] : node->type->affects) {
        if (!onPath(path, from.get())) continue;
        const MPlug plug(nodeObject, ObjectAccess::make(to.get()));
        if (!plug.isNull()) affected.append(plug);
    }
    node->user->setDependentsDirty(ObjectAccess::plug(path), affected);
}

void setEvaluationManager(bool on) {
    Registry& registry = Registry::instance();
    // Stored before the queues are emptied: plugDirtied reads the flag, and would otherwise queue
    // each path again.
    registry.evaluationManager.store(on, std::memory_order_release);
    if (on) return;
    for (Node* node : registry.nodes) {
        std::vector<std::vector<PlugStep>> taken;
        {
            std::lock_guard<std::mutex> lock(node->dirtyMutex);
            // Taken out under the lock but delivered after it, because plugDirtied calls plug-in
            // code, which may dirty this node again and need the same mutex.
            taken.swap(node->dirtyPlugs);
        }
        for (std::vector<PlugStep>& steps : taken) {
            PlugPath path;
            path.node = Ref<Node>(node);
            path.steps = std::move(steps);
            plugDirtied(path);
        }
    }
}

void beforeEvaluation(Node& node) {
#if MAYA_API_VERSION >= 201600
    if (!node.user || !Registry::instance().evaluationManager.load(std::memory_order_acquire)) return;
    std::vector<std::vector<PlugStep>> taken;
    {
        std::lock_guard<std::mutex> lock(node.dirtyMutex);
        taken.swap(node.dirtyPlugs);
    }
    DirtyPlugs plugs;
    plugs.plugs.reserve(taken.size());
    for (std::vector<PlugStep>& steps : taken) {
        PlugPath path;
        path.node = Ref<Node>(&node);
        path.steps = std::move(steps);
        plugs.plugs.push_back(std::move(path));
    }
    // The node's status is its own affair: the evaluation goes ahead, as the platform's does.
    (void)ObjectAccess::preEvaluate(*node.user, plugs);
#else
    (void)node;
#endif
}

} // namespace lidhost
