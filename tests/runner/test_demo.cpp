// The demo writes its rig as a scene, and `lidmorph run` on that scene gives the demo's
// frames and report again, byte for byte.
#include "Subprocess.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>

using namespace runner_tests;

namespace {

// Folds four bytes into one number, most significant first, the order PNG uses: 00 00 01 90 gives
// 400. The cast to unsigned char stops a byte of 0x80 or more from being sign-extended where char
// is signed. The caller makes sure that at + 3 lies inside the string, as operator[] does not
// check.
std::uint32_t bigEndian(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// The same JSON, numbers equal to within `relative`: the rig's matrices come from the C
// library's trigonometry, whose last bit may differ between CPU variants of the library.
bool sameJson(const nlohmann::ordered_json& a, const nlohmann::ordered_json& b, double relative) {
    // Comes before the type check because the library gives whole numbers and fractions different
    // types, so 1 against 1.0 would fail there.
    if (a.is_number() && b.is_number()) {
        const double x = a.get<double>(), y = b.get<double>();
        // The 1.0 makes the bound absolute for small numbers: with 1e-12, 0 and 5e-13 are equal,
        // while values near 1000 may differ by 1e-9.
        return std::fabs(x - y) <= relative * std::max({1.0, std::fabs(x), std::fabs(y)});
    }
    // Equal sizes let the loops below step through both sides together without running past the
    // end of b.
    if (a.type() != b.type() || a.size() != b.size()) return false;
    if (a.is_object()) {
        // ordered_json keeps the order of the file, so the same keys in another order count as a
        // difference.
        for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib) {
            if (ia.key() != ib.key() || !sameJson(*ia, *ib, relative)) return false;
        }
        return true;
    }
    if (a.is_array()) {
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (!sameJson(a[i], b[i], relative)) return false;
        }
        return true;
    }
    return a == b;
}

} // namespace

TEST(Demo, RunOnTheDemoRigReproducesTheDemo) {
    TempFolder folder;
    const fs::path demo = folder / "demo", again = folder / "again";
    const ProcessResult made = lidmorph({"demo", "--out", demo.string()});
    ASSERT_EQ(made.status, 0) << made.err;
    const ProcessResult played = lidmorph({"run", (demo / "rig" / "scene.json").string(), "--out", again.string()});
    ASSERT_EQ(played.status, 0) << played.err;

    std::set<std::string> written = entries(demo);
    // erase returns 1 if the name was there, so this also checks that the demo wrote both extras
    // before leaving them out of the comparison with the second run.
    for (const char* only : {"rig", "preview.png"}) EXPECT_EQ(written.erase(only), 1u) << only;
    ASSERT_GT(written.size(), 1u);
    EXPECT_EQ(entries(again), written);
    for (const std::string& name : written) EXPECT_TRUE(readFile(demo / name) == readFile(again / name)) << name;

    const std::string png = readFile(demo / "preview.png");
    // Signature, chunk length, chunk type, width and height take 8 + 4 + 4 + 4 + 4 bytes, so the
    // reads at 16 and 20 end at byte 23.
    ASSERT_GE(png.size(), 24u);
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(png.substr(12, 4), "IHDR");
    const std::uint32_t width = bigEndian(png, 16), height = bigEndian(png, 20);
    EXPECT_GE(width, 400u);
    EXPECT_GE(height, 200u);
    EXPECT_LE(width, 8000u);
    EXPECT_LE(height, 8000u);
    EXPECT_GT(png.size(), 10000u) << "a contact sheet of eight frames is not a blank picture";
}

// examples/demo ships the demo's rig; it must stay what the demo builds.
TEST(Demo, ShippedExampleIsTheDemoRig) {
    TempFolder folder;
    const fs::path demo = folder / "demo", shipped = fs::path(LIDMORPH_SOURCE_DIR) / "examples" / "demo";
    const ProcessResult made = lidmorph({"demo", "--out", demo.string()});
    ASSERT_EQ(made.status, 0) << made.err;
    const std::set<std::string> rig = entries(demo / "rig");
    EXPECT_EQ(entries(shipped), rig);
    for (const std::string& name : rig) {
        const std::string built = readFile(demo / "rig" / name), kept = readFile(shipped / name);
        if (name == "scene.json") {
            EXPECT_TRUE(sameJson(nlohmann::ordered_json::parse(built), nlohmann::ordered_json::parse(kept), 1e-12))
                << name << " differs: copy the rig of `lidmorph demo` into examples/demo";
        } else {
            EXPECT_TRUE(built == kept) << name << " differs: copy the rig of `lidmorph demo` into examples/demo";
        }
    }
}
