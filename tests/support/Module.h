// The lidMorph module, loaded once per test program as the application loads it, and small
// helpers to build lid fixtures.
#pragma once

#include "Driver.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace testing_support {

namespace driver = lidhost::driver;

inline driver::Module*& loadedModule() {
    static driver::Module* module = nullptr;
    return module;
}

inline driver::Module& module() {
    driver::Module*& m = loadedModule();
    if (!m) {
        driver::setMessageEcho(false);
        m = driver::loadModule(LIDMORPH_MODULE_PATH);
    }
    return *m;
}

// Loads the module afresh with LIDMORPH_SIMD set to simd (nullptr: unset), as the application
// started in that environment would; no node may exist. The module chooses its path as it loads.
inline void reloadModule(const char* simd) {
    driver::Module*& m = loadedModule();
    if (m) {
        driver::unloadModule(m);
        m = nullptr;
    }
    if (simd) {
        ::setenv("LIDMORPH_SIMD", simd, 1);
    } else {
        ::unsetenv("LIDMORPH_SIMD");
    }
    module();
}

// Unloads the module when a test before loaded it (no node may exist): the module holds a
// reference on the host's thread pool for as long as it is loaded.
inline void unloadModuleIfLoaded() {
    driver::Module*& m = loadedModule();
    if (m) {
        driver::unloadModule(m);
        m = nullptr;
    }
}

// A node that is deleted when the test ends.
class ScopedNode {
public:
    explicit ScopedNode(const std::string& name = "lidMorph1") {
        module();
        m_node = driver::createNode("lidMorph", name);
    }
    ~ScopedNode() { driver::deleteNode(m_node); }
    ScopedNode(const ScopedNode&) = delete;
    ScopedNode& operator=(const ScopedNode&) = delete;
    driver::Node& operator*() { return m_node; }
    driver::Node* operator->() { return &m_node; }

private:
    driver::Node m_node;
};

using Points = std::vector<std::array<double, 3>>;

// Points on a unit shell in front of the eye (+Z), spread across the lid.
inline Points lidShell() {
    Points points;
    for (double sweep : {0.3, 0.6}) {
        for (double across : {-0.6, -0.2, 0.2, 0.6}) {
            const double r = 1.0;
            points.push_back(
                {r * std::sin(across), r * std::cos(across) * std::sin(sweep), r * std::cos(across) * std::cos(sweep)});
        }
    }
    return points;
}

// The same points turned about the X axis by angle (radians): +Y toward +Z for a positive angle
// in the row-vector convention (y' = y cos - z sin ... written out here independently).
inline Points turnedAboutX(const Points& points, double angle) {
    Points turned;
    for (const auto& p : points) {
        // Sweep is atan2(y, z); adding `angle` to it.
        const double rYZ = std::hypot(p[1], p[2]);
        const double sweep = std::atan2(p[1], p[2]) + angle;
        turned.push_back({p[0], rYZ * std::sin(sweep), rYZ * std::cos(sweep)});
    }
    return turned;
}

inline MMatrix identity() { return MMatrix(); }

} // namespace testing_support
