#include "check/ElementReading.h"

#include "node/ReadingRules.h"

namespace check {

std::optional<std::string> unreadElementCode(const std::string& array, unsigned int index, bool pairHasMesh,
                                             bool targetExists) {
    for (unsigned int r = 0; r < kReadingRuleCount; ++r) {
        const ReadingRule& rule = kReadingRules[r];
        if (array != rule.attribute) continue;
        switch (rule.reader) {
        case kReadByPair:
            if (readIndex(kReadByPair, index) != index) return std::string("pair-value-at-even-index");
            return pairHasMesh ? std::nullopt : std::optional<std::string>("no-target-mesh");
        case kReadByBulge:
            if (!carriesBulge(index)) return std::string("bulge-at-even-index");
            return targetExists ? std::nullopt : std::optional<std::string>("bulge-without-element");
        case kReadByMember:
        case kReadByTarget:
            return pairHasMesh ? std::nullopt : std::optional<std::string>("no-target-mesh");
        }
    }
    return std::nullopt;
}

} // namespace check
