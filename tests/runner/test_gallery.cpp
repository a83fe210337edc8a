// The rigging guide (docs/rigging.md) against what it documents. Its pictures must be the ones
// tools/gallery.sh draws now, with this build, from the scenes in examples/gallery/; and its
// attribute reference must name every attribute `lidmorph info` lists, with the default, the
// range and the keyable or channel-box flag the module really gives it.
//
// Pictures are compared with a fresh drawing by the build under test rather than with stored
// checksums: a change to the node's last bits, a scene or the drawing then fails here until
// tools/gallery.sh has drawn the pictures again, and the message says how far they are apart.
#include "Subprocess.h"
#include "TempFolder.h"

#include <cairo.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace runner_tests;

namespace {

const fs::path kSource = LIDMORPH_SOURCE_DIR;

std::string guide() { return readFile(kSource / "docs" / "rigging.md"); }

// The guide's lines outside fenced code blocks.
std::vector<std::string> proseLines(const std::string& markdown) {
    std::vector<std::string> lines;
    std::istringstream in(markdown);
    bool fenced = false;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("```", 0) == 0) {
            fenced = !fenced;
        } else if (!fenced) {
            lines.push_back(line);
        }
    }
    return lines;
}

// The names of the pictures the guide shows: ![...](pictures/NAME.png).
std::set<std::string> picturesShown(const std::string& markdown) {
    std::set<std::string> names;
    const std::string start = "](pictures/", end = ".png)";
    for (const std::string& line : proseLines(markdown)) {
        for (std::size_t at = line.find(start); at != std::string::npos; at = line.find(start, at + 1)) {
            const std::size_t close = line.find(end, at);
            if (close == std::string::npos || line.rfind("![", at) == std::string::npos) continue;
            names.insert(line.substr(at + start.size(), close - at - start.size()));
        }
    }
    return names;
}

std::set<std::string> filesIn(const fs::path& folder, const std::string& extension) {
    std::set<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        if (entry.path().extension() == extension) names.insert(entry.path().stem().string());
    }
    return names;
}

// How far two PNGs are apart, for the message of a picture that is not current.
std::string pictureDifference(const fs::path& kept, const fs::path& drawn) {
    using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;
    Surface a(cairo_image_surface_create_from_png(kept.string().c_str()), cairo_surface_destroy);
    Surface b(cairo_image_surface_create_from_png(drawn.string().c_str()), cairo_surface_destroy);
    if (cairo_surface_status(a.get()) != CAIRO_STATUS_SUCCESS) return "the kept file is not a PNG";
    const int width = cairo_image_surface_get_width(a.get()), height = cairo_image_surface_get_height(a.get());
    if (width != cairo_image_surface_get_width(b.get()) || height != cairo_image_surface_get_height(b.get())) {
        return "the kept picture is " + std::to_string(width) + "x" + std::to_string(height) + ", the new one " +
               std::to_string(cairo_image_surface_get_width(b.get())) + "x" +
               std::to_string(cairo_image_surface_get_height(b.get()));
    }
    long differing = 0;
    int largest = 0;
    for (int y = 0; y < height; ++y) {
        const auto* rowA = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(a.get()) +
                                                                  y * cairo_image_surface_get_stride(a.get()));
        const auto* rowB = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(b.get()) +
                                                                  y * cairo_image_surface_get_stride(b.get()));
        for (int x = 0; x < width; ++x) {
            if (rowA[x] == rowB[x]) continue;
            ++differing;
            for (int shift = 0; shift < 32; shift += 8) {
                largest = std::max(largest, std::abs(int(rowA[x] >> shift & 0xFF) - int(rowB[x] >> shift & 0xFF)));
            }
        }
    }
    if (differing == 0) return "the same pixels in other bytes";
    return std::to_string(differing) + " pixels differ, by up to " + std::to_string(largest) + " of 255";
}

} // namespace

TEST(Gallery, EveryPictureTheGuideShowsIsCurrent) {
    const std::set<std::string> shown = picturesShown(guide());
    const std::set<std::string> scenes = filesIn(kSource / "examples" / "gallery", ".json");
    ASSERT_FALSE(shown.empty()) << "docs/rigging.md shows no picture of docs/pictures/";
    for (const std::string& name : shown)
        EXPECT_TRUE(scenes.count(name)) << "the guide shows pictures/" << name << ".png, but examples/gallery/" << name
                                        << ".json, which draws it, is missing";
    for (const std::string& name : scenes)
        EXPECT_TRUE(shown.count(name)) << "examples/gallery/" << name << ".json draws a picture the guide never shows";
    for (const std::string& name : filesIn(kSource / "docs" / "pictures", ".png"))
        EXPECT_TRUE(scenes.count(name)) << "docs/pictures/" << name << ".png is drawn by no gallery scene";

    TempFolder folder;
    const ProcessResult drawn =
        runProcess({"/usr/bin/env", std::string("LIDMORPH_RUNNER=") + LIDMORPH_RUNNER_PATH, "/bin/bash",
                    (kSource / "tools" / "gallery.sh").string(), (folder / "pictures").string()});
    ASSERT_EQ(drawn.status, 0) << drawn.err;
    for (const std::string& name : scenes) {
        const fs::path kept = kSource / "docs" / "pictures" / (name + ".png");
        const fs::path fresh = folder / "pictures" / (name + ".png");
        ASSERT_TRUE(fs::is_regular_file(fresh)) << "tools/gallery.sh drew no " << name << ".png";
        if (!fs::is_regular_file(kept)) {
            ADD_FAILURE() << "docs/pictures/" << name << ".png is missing: run tools/gallery.sh";
        } else if (readFile(kept) != readFile(fresh)) {
            ADD_FAILURE() << "docs/pictures/" << name << ".png is not what examples/gallery/" << name
                          << ".json draws now (" << pictureDifference(kept, fresh)
                          << "): run LIDMORPH_RUNNER=" << LIDMORPH_RUNNER_PATH << " tools/gallery.sh";
        }
    }
    // The script writes the pictures and nothing else.
    EXPECT_EQ(filesIn(folder / "pictures", ".png").size(), entries(folder / "pictures").size());
}

namespace {

// A row of a Markdown table, cut into its trimmed cells; none for a line that is not one.
std::vector<std::string> tableCells(const std::string& line) {
    std::vector<std::string> cells;
    if (line.size() < 2 || line.front() != '|') return cells;
    std::string cell;
    for (std::size_t i = 1; i < line.size(); ++i) {
        if (line[i] != '|') {
            cell += line[i];
            continue;
        }
        const std::size_t first = cell.find_first_not_of(' '), last = cell.find_last_not_of(' ');
        cells.push_back(first == std::string::npos ? "" : cell.substr(first, last - first + 1));
        cell.clear();
    }
    return cells;
}

std::vector<std::string> codeSpans(const std::string& text) {
    std::vector<std::string> spans;
    for (std::size_t open = text.find('`'); open != std::string::npos;) {
        const std::size_t close = text.find('`', open + 1);
        if (close == std::string::npos) break;
        spans.push_back(text.substr(open + 1, close - open - 1));
        open = text.find('`', close + 1);
    }
    return spans;
}

// A reference row: the attributes its first cell names, and its cells by column heading.
struct ReferenceRow {
    std::vector<std::string> names;
    std::map<std::string, std::string> cells;
};

// The rows of the guide's reference tables (those headed "attribute") whose first cell names an
// attribute in backticks, each with the headings of its table.
std::vector<ReferenceRow> referenceRows(const std::string& markdown) {
    std::vector<ReferenceRow> rows;
    std::vector<std::string> headings;
    bool afterHeading = false;
    for (const std::string& line : proseLines(markdown)) {
        const std::vector<std::string> cells = tableCells(line);
        if (cells.empty()) {
            headings.clear();
            continue;
        }
        if (headings.empty()) {
            headings = cells;
            afterHeading = true;
            continue;
        }
        if (afterHeading) { // the |---| line under the headings
            afterHeading = false;
            continue;
        }
        if (headings.front() != "attribute") continue;
        ReferenceRow row;
        row.names = codeSpans(cells[0]);
        for (std::size_t c = 0; c < cells.size() && c < headings.size(); ++c) row.cells[headings[c]] = cells[c];
        if (!row.names.empty()) rows.push_back(row);
    }
    return rows;
}

std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// How the reference writes a range: "0 to 1", "0 or more", or "any" for a number without limits.
std::string rangeText(const nlohmann::json& attribute) {
    const nlohmann::json &low = attribute["min"], &high = attribute["max"];
    if (!low.is_null() && !high.is_null()) return number(low.get<double>()) + " to " + number(high.get<double>());
    if (!low.is_null()) return number(low.get<double>()) + " or more";
    if (!high.is_null()) return "up to " + number(high.get<double>());
    return "any";
}

bool hasFlag(const nlohmann::json& attribute, const std::string& flag) {
    const nlohmann::json& flags = attribute["flags"];
    return std::find(flags.begin(), flags.end(), flag) != flags.end();
}

// Whether text begins with start as a whole: "0 to 10" does not begin with "0 to 1".
bool startsWith(const std::string& text, const std::string& start) {
    if (text.rfind(start, 0) != 0) return false;
    return text.size() == start.size() ||
           !(std::isdigit(static_cast<unsigned char>(text[start.size()])) || text[start.size()] == '.');
}

} // namespace

TEST(Gallery, GuideDocumentsEveryAttributeAsTheModuleHasIt) {
    const ProcessResult info = lidmorph({"info", "--json"});
    ASSERT_EQ(info.status, 0) << info.err;
    const nlohmann::json node = nlohmann::json::parse(info.out).at("nodeTypes").at(0);
    std::vector<nlohmann::json> attributes;
    for (const char* group : {"attributes", "inherited"}) {
        for (const nlohmann::json& attribute : node.at(group)) attributes.push_back(attribute);
    }
    ASSERT_GT(attributes.size(), 30u);

    const std::vector<ReferenceRow> rows = referenceRows(guide());
    for (const nlohmann::json& attribute : attributes) {
        const std::string name = attribute.at("name");
        // The row about the attribute, or else one that lists it beside another, as a child.
        auto row =
            std::find_if(rows.begin(), rows.end(), [&](const ReferenceRow& r) { return r.names.front() == name; });
        if (row == rows.end()) {
            const bool listed = std::any_of(rows.begin(), rows.end(), [&](const ReferenceRow& r) {
                return std::find(r.names.begin(), r.names.end(), name) != r.names.end();
            });
            EXPECT_TRUE(listed) << "docs/rigging.md has no table row whose first cell names `" << name << "`";
            continue;
        }
        const std::string kind = attribute.at("kind");
        if (kind != "numeric" && kind != "enum") continue;
        const auto cell = [&](const std::string& heading) {
            const auto found = row->cells.find(heading);
            return found == row->cells.end() ? std::string() : found->second;
        };
        const std::string defaultText = number(attribute.at("default").get<double>());
        EXPECT_TRUE(startsWith(cell("default"), defaultText))
            << "`" << name << "`: its default is " << defaultText << ", the guide says \"" << cell("default") << "\"";
        // An enum's range is its fields, which the guide names in words.
        if (kind != "enum") {
            EXPECT_TRUE(startsWith(cell("range"), rangeText(attribute)))
                << "`" << name << "`: its range is " << rangeText(attribute) << ", the guide says \"" << cell("range")
                << "\"";
        }
        const std::string kindCell = cell("kind");
        EXPECT_EQ(kindCell.find("keyable") != std::string::npos, hasFlag(attribute, "keyable"))
            << "`" << name << "`: the guide's kind \"" << kindCell << "\" and the module disagree on keyable";
        EXPECT_EQ(kindCell.find("channel box") != std::string::npos, hasFlag(attribute, "channelBox"))
            << "`" << name << "`: the guide's kind \"" << kindCell << "\" and the module disagree on the channel box";
    }
}
