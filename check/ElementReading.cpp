#include "check/ElementReading.h"

#include "node/ReadingRules.h"

namespace check {

std::optional<std::string> unreadElementCode(const std::string& array, unsigned int index, bool pairHasMesh,
                                             bool targetHasMesh, bool targetExists) {
    const ReadingRule* rule = findReadingRule(array.c_str());
    if (rule == nullptr) return std::nullopt;
    // In the order the check decides: a pair no target of which holds a mesh is read by nothing
    // before its even index is.
    switch (rule->reader) {
    case kReadByPair:
        if (!pairHasMesh) return std::string("no-target-mesh");
        if (readIndex(kReadByPair, index) != index) return std::string("pair-value-at-even-index");
        return std::nullopt;
    case kReadByBulge:
        if (!carriesBulge(index)) return std::string("bulge-at-even-index");
        return targetExists ? std::nullopt : std::optional<std::string>("bulge-without-element");
    case kReadByMember:
        return pairHasMesh ? std::nullopt : std::optional<std::string>("no-target-mesh");
    case kReadByTarget:
        return targetHasMesh ? std::nullopt : std::optional<std::string>("no-target-mesh");
    }
    return std::nullopt;
}

} // namespace check
