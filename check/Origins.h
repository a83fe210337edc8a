// Where the scene last set each plug, for the check's lines: a trap is named by the value the
// scene gave, as the scene names it (setAttr "blink[0]", frames[2].setAttr "wl[0].w": [...]).
#pragma once

#include "scene/ElementIndex.h"

#include <cstddef>
#include <map>
#include <string>

namespace check {

// Where the scene last set each plug (long names), with the order of the setting. Elements of
// an array of numbers are kept by array and index, as a scene may give a million of them.
class Origins {
public:
    // `where` is the scene's, which outlives the check.
    void set(const std::string& plug, std::size_t order, const std::string& where) {
        m_plugs[plug] = Origin{order, &where};
    }
    void setElement(const std::string& array, unsigned int index, std::size_t order, const std::string& where) {
        Elements& elements = m_arrays[array];
        bool added = false;
        elements.byIndex.at(index, added) = Origin{order, &where};
        elements.last = Origin{order, &where};
    }

    // The last value the scene gave the plug or anything below it, or the array above it as a
    // whole ("weightList[0].weights": [...] for weightList[0].weights[7]).
    std::string whereOf(const std::string& plug) const;

private:
    struct Origin {
        std::size_t order = 0;
        const std::string* where = nullptr;
    };
    struct Elements {
        scene::ElementIndex<Origin> byIndex;
        Origin last;
    };

    static bool startsWith(const std::string& path, const std::string& plug) {
        return path.compare(0, plug.size(), plug) == 0;
    }
    // `path`, which starts with the plug, is the plug or lies below it (not blendBias for blend).
    static bool below(const std::string& path, const std::string& plug) {
        return path.size() == plug.size() || path[plug.size()] == '.' || path[plug.size()] == '[';
    }

    std::map<std::string, Origin> m_plugs;
    std::map<std::string, Elements> m_arrays; // by the array's long path
};

} // namespace check
