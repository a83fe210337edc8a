// The check's loop: it looks on as the scene player sets each frame's values on the check's
// node (no pass runs), and runs the trap families on each state a frame leaves.
#include "check/SceneCheck.h"

#include "check/CheckText.h"
#include "check/Findings.h"
#include "check/StoredDisplacements.h"
#include "check/Traps.h"
#include "check/WarningCodes.h"
#include "node/ReadingRules.h"
#include "base/Errors.h"
#include "scene/Evaluation.h"
#include "base/Interruption.h"
#include "scene/Module.h"

#include <algorithm>

namespace check {

namespace driver = lidhost::driver;

namespace {

// The trap families, in the order their lines come. Painted weights are read again only when
// a frame changed them: a scene may paint a million.
struct TrapFamily {
    TrapFinder find;
    bool onWeightsOnly;
};
const TrapFamily kTrapFamilies[] = {
    {stateTraps, false},
    {lidSideTraps, false},
    {weightTraps, true},
};

bool touchesWeights(const std::string& longPath) { return longPath.rfind("weightList", 0) == 0; }

// Follows the player's steps: where each value came from, what the passes would store, and
// the traps of each state a frame leaves.
class CheckObserver : public scene::PlayObserver {
public:
    CheckObserver(const scene::Scene& scene, driver::Node& node)
        : m_node(node), m_facts(scene, node.typeName()), m_context{scene, m_facts, node, m_origins, m_lidSides},
          m_families(std::size(kTrapFamilies)) {}

    Findings& findings() { return m_findings; }

    void set(int, const scene::PlugAction& action) override {
        m_changed = true;
        // A key per vertex sets elements of one array: no long path is made for each.
        if (const std::optional<driver::NumberElement> at = driver::numberElement(m_node, action.plug)) {
            m_origins.setElement(*at->array, at->index, m_order++, action.where);
            if (*at->array == "maxDisplacement") m_stored.set(m_node, element(*at->array, at->index));
            if (touchesWeights(*at->array)) m_weightsChanged = true;
            return;
        }
        const std::string plug = driver::longPath(m_node, action.plug);
        m_origins.set(plug, m_order++, action.where);
        if (action.value.kind == scene::PlugValue::Kind::Mesh) m_lidSides.meshSet(plug, action.value.mesh());
        m_stored.set(m_node, plug);
        if (touchesWeights(plug)) m_weightsChanged = true;
    }

    void removed(int frame, const scene::PlugAction& removal, bool existed) override {
        m_changed = true;
        const std::string plug = driver::longPath(m_node, removal.plug);
        // An element the node's pass wrote exists in a run, though not on this node.
        if (!existed && !m_stored.written(plug)) {
            m_findings.add(SceneWarning{"remove-missing", removal.where, plug, "no such element; nothing removed"},
                           frame);
        }
        m_stored.removed(plug);
        if (touchesWeights(plug)) m_weightsChanged = true;
    }

    void command(int, const scene::SceneCommand& command) override {
        if (command.words.front() == kMeasureCommand) m_stored.measuredByCommand(m_node, command.words);
    }

    void passes(int frame) override {
        addTraps(frame);
        m_stored.pass(m_node, [&](const std::string& plug, const std::string& what) {
            m_findings.add(SceneWarning{"stored-displacement-replaced", m_origins.whereOf(plug), plug, what}, frame);
        });
    }

    // The traps of the state the setup leaves, for a scene without frames.
    void setupOnly() { addTraps(0); }

private:
    void addTraps(int frame) {
        // A frame that changes nothing leaves the traps of the frame before.
        if (m_changed || frame <= 1) {
            for (std::size_t f = 0; f < m_families.size(); ++f) {
                if (kTrapFamilies[f].onWeightsOnly && !m_weightsChanged) continue;
                m_families[f] = kTrapFamilies[f].find(m_context);
            }
            m_weightsChanged = false;
            m_changed = false;
        }
        for (const std::vector<SceneWarning>& family : m_families) {
            for (const SceneWarning& warning : family) m_findings.add(warning, frame);
        }
    }

    driver::Node& m_node;
    CheckFacts m_facts;
    Origins m_origins;
    LidSideCheck m_lidSides;
    TrapContext m_context;
    StoredDisplacements m_stored;
    Findings m_findings;
    std::vector<std::vector<SceneWarning>> m_families; // each family's traps of the last state read
    std::size_t m_order = 0;
    bool m_changed = true, m_weightsChanged = true;
};

} // namespace

void requireWarningCodes(const std::vector<std::string>& codes, const std::string& source) {
    for (const std::string& code : codes) {
        if (!findWarningCode(code)) {
            throw base::InputError(source, base::quoteInput(code) + " is not a warning code (did you mean " +
                                               base::quoteInput(nearestWarningCode(code)) + "?)");
        }
    }
}

std::vector<SceneWarning> checkScene(const scene::Scene& scene, driver::Node& node,
                                     const std::vector<std::string>& ignored) {
    requireWarningCodes(ignored, "--ignore");
    for (const scene::SilencedWarning& silenced : scene.silenced) {
        if (!findWarningCode(silenced.code)) {
            throw base::InputError(scene.file,
                                   silenced.where + ".code: " + base::quoteInput(silenced.code) +
                                       " is not a warning code (did you mean " +
                                       base::quoteInput(nearestWarningCode(silenced.code)) + "?)",
                                   scene::scenePosition(scene.file, silenced.where + ".code"));
        }
    }
    const int total = static_cast<int>(scene.frames.size());
    CheckObserver observer(scene, node);
    for (std::size_t g = 0; g < scene.geometry.size(); ++g) {
        if (scene.geometry[g].members && scene.geometry[g].members->empty()) {
            const SceneWarning empty{"empty-members", "geometry[" + std::to_string(g) + "].members", "",
                                     "empty: the pass visits no vertex of this geometry"};
            for (int f = 1; f <= total; ++f) observer.findings().add(empty, f);
            if (total == 0) observer.findings().add(empty, 0);
        }
    }

    scene::ScenePlayer player(scene, node, &observer, scene::ScenePlayer::Passes::Skip);
    player.start();
    if (total == 0) observer.setupOnly();
    while (player.played() < total) {
        base::stopIfInterrupted(); // a long scene with large meshes takes a while
        player.playNext(false);
    }

    std::vector<SceneWarning> warnings = observer.findings().warnings(total);
    for (SceneWarning& warning : warnings) {
        warning.silenced = std::find(ignored.begin(), ignored.end(), warning.code) != ignored.end();
        for (const scene::SilencedWarning& silenced : scene.silenced) {
            if (silenced.code == warning.code && (silenced.plug.empty() || silenced.plug == warning.plug))
                warning.silenced = true;
        }
    }
    return warnings;
}

std::vector<SceneWarning> checkScene(const scene::Scene& scene, const std::vector<std::string>& ignored) {
    scene::ScopedNode node(scene::kNodeType, "lidMorphCheck");
    return checkScene(scene, node.get(), ignored);
}

std::string warningText(const scene::Scene& scene, const SceneWarning& warning) {
    return scene.file + ": " + warning.where + ": " + warning.what + " [" + warning.code + "]";
}

} // namespace check
