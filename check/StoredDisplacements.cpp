/*
 * Replays what the node's passes do to stored maxDisplacement values, without running a pass, and
 * reports each value of the scene that a measurement replaces. It keeps two index sets, values set
 * and not yet replaced (m_pending) and values measured (m_written), and the mode the last pass or
 * command left. The caller reports each plug set or removed first and then the pass, in the order
 * the frames play, because a pass starts from what the previous one left.
 */
#include "check/StoredDisplacements.h"

#include "check/CheckText.h"
#include "node/ReadingRules.h"

namespace check {

namespace driver = lidhost::driver;

namespace {

// The index of "maxDisplacement[7]"; none for another plug.
std::optional<unsigned int> maxDisplacementIndex(const std::string& plug) {
    static const std::string kPrefix = "maxDisplacement[";
    // The prefix test comes first, so back() is never asked of an empty string. Parsing stops at
    // the bracket: "maxDisplacement[7]" gives 7.
    if (plug.compare(0, kPrefix.size(), kPrefix) != 0 || plug.back() != ']') return std::nullopt;
    return static_cast<unsigned int>(std::stoul(plug.substr(kPrefix.size())));
}

} // namespace

// Reads the number back from the node, so the value must already be on it.
void StoredDisplacements::set(const driver::Node& node, const std::string& plug) {
    if (plug == "computeDisplacements") m_modeSet = true;
    const std::optional<unsigned int> index = maxDisplacementIndex(plug);
    if (!index) return;
    // A value the pass measures anyway is no value the measurement replaces.
    if (!measuresDisplacement(driver::getNumber(node, plug))) {
        m_pending.insert(*index);
    } else {
        m_pending.erase(*index);
    }
}

bool StoredDisplacements::written(const std::string& plug) const {
    const std::optional<unsigned int> index = maxDisplacementIndex(plug);
    return index && m_written.count(*index);
}

// Forgets both states, so a later pass finds the element without a stored value unless it is set
// again.
void StoredDisplacements::removed(const std::string& plug) {
    if (const std::optional<unsigned int> index = maxDisplacementIndex(plug)) {
        m_written.erase(*index);
        m_pending.erase(*index);
    }
}

void StoredDisplacements::pass(const driver::Node& node,
                               const std::function<void(const std::string&, const std::string&)>& replaced) {
    const std::vector<unsigned int> elements = driver::elementIndices(node, "inputTarget");
    if (driver::getNumber(node, "envelope") == 0.0 || elements.empty()) return; // the pass returns at once
    // What the pass finds: what the scene set, unless a pass or the command stored since.
    short mode =
        m_modeSet || !m_modeLeft ? static_cast<short>(driver::getNumber(node, "computeDisplacements")) : *m_modeLeft;
    // Consumed by this pass: the next one starts from the mode left here unless the scene sets it
    // again.
    m_modeSet = false;
    std::optional<unsigned int> startedBy; // the element without a stored value
    for (unsigned int i : elements) {
        if (!driver::hasMesh(node, element("inputTarget", i) + ".inputMesh")) continue;
        const std::string plug = element("maxDisplacement", i);
        const bool stored = m_written.count(i) || driver::exists(node, plug);
        if (readsStoredDisplacement(mode, stored)) continue;
        // Noted before the mode changes, as it explains the later elements too: in stored mode
        // with elements 0, 1, 2 and no value for 1, element 0 is kept and 1 and 2 are measured.
        if (mode == kModeStored) startedBy = i;
        mode = modeAfterElement(mode, stored);
        // erase() returns 1 only for a pending value, so each set value is reported once.
        if (m_pending.erase(i)) {
            replaced(plug, "replaced by the node's measurement: " +
                               (startedBy ? element("maxDisplacement", *startedBy) +
                                                " is missing, and an element without a stored value has it and "
                                                "every later one measured"
                                          : std::string("computeDisplacements is ") + kModeRunName + " (\"" +
                                                kModeStoredName + "\" keeps the value)"));
        }
        m_written.insert(i);
    }
    m_modeLeft = modeAfterPass(mode);
}

void StoredDisplacements::measuredByCommand(const driver::Node& node, const std::vector<std::string>& words) {
    std::vector<unsigned int> indices;
    for (std::size_t w = 1; w + 1 < words.size(); ++w) {
        if (words[w] != kMeasureIndexFlagLong && words[w] != kMeasureIndexFlag) continue;
        try {
            indices.push_back(static_cast<unsigned int>(std::stoul(words[w + 1])));
        } catch (const std::exception&) {
            // The command refuses it as it runs.
        }
    }
    // Without an index the command covers each element that holds a mesh.
    if (indices.empty()) {
        for (unsigned int i : driver::elementIndices(node, "inputTarget")) {
            if (driver::hasMesh(node, element("inputTarget", i) + ".inputMesh")) indices.push_back(i);
        }
    }
    for (unsigned int i : indices) {
        // Dropped without a report, since the scene asked for this measurement.
        m_pending.erase(i);
        m_written.insert(i);
    }
    m_modeLeft = kModeStored;
    m_modeSet = false;
}

} // namespace check
