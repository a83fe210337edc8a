// A path the parse remembers (the array of the element named last) does exactly what a path
// parsed afresh does: the same values stored, the same answers, the same errors in the same
// words, whatever path comes next. The fresh parse runs on a thread of its own, whose parse
// remembers nothing yet.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/Module.h"

using namespace testing_support;

namespace {

// What a call gave: its result as text, or its error.
template <class Call> std::string outcome(Call call) {
    try {
        return "ok " + call();
    } catch (const driver::Error& e) {
        return std::string("error ") + e.what();
    }
}

std::string infoText(const driver::PlugInfo& info) {
    std::string text = std::to_string(static_cast<int>(info.kind)) + " " + info.attribute + " " + info.numericType +
                       (info.isElement ? " element" : "");
    if (info.min) text += " min " + std::to_string(*info.min);
    if (info.max) text += " max " + std::to_string(*info.max);
    for (const auto& field : info.enumFields) text += " " + field.first + "=" + std::to_string(field.second);
    return text;
}

std::string stored(const driver::Node& node) {
    std::string text;
    for (const char* array : {"blend", "blink", "maxDisplacement", "weightList[0].weights", "weightList[2].weights",
                              "inputTarget[1].targetWeights"}) {
        text += array;
        for (const auto& [index, value] : driver::getElements(node, array))
            text += " " + std::to_string(index) + "=" + std::to_string(value);
        text += "\n";
    }
    text += "offsetIn[0] " + std::to_string(driver::getTriple(node, "offsetIn[0]").x) + "\n";
    text += "envelope " + std::to_string(driver::getNumber(node, "envelope")) + "\n";
    return text;
}

// The call on a new thread: its parse starts from nothing remembered.
template <class Call> std::string fresh(Call call) {
    std::string result;
    std::thread([&] { result = outcome(call); }).join();
    return result;
}

} // namespace

TEST(PlugPaths, DoExactlyWhatThePlainCallsDo) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Set {
        std::string path;
        double value;
    };
    // Runs of one array, arrays taking turns, spellings of one element, elements out of order,
    // and paths that are no element of a writable array of numbers.
    const std::vector<Set> sets = {
        {"weightList[0].weights[0]", 0.5},
        {"weightList[0].weights[1]", 0.25},
        {"wl[0].w[2]", 2.0},
        {"wl[00].w[0007]", -1.0},
        {"weightList[0].weights[3]", nan},
        {"wl[0].w[1]", 0.75},
        {"weightList[2].weights[5]", 0.125},
        {"weightList[0].weights[4]", 0.0},
        {"blend[2]", 0.2},
        {"b[1]", 0.1},
        {"blink[3]", 2.0},
        {"bl[3]", 1.0},
        {"blink[1]", -0.5},
        {"it[1].tw[3]", 0.5},
        {"it[1].tw[4]", 1.5},
        {"inputTarget[1].targetWeights[2]", 1.0},
        {"md[4]", -1.0},
        {"blend[1234567890]", 1.0},
        {"blend[]", 1.0},
        {"blend[-1]", 1.0},
        {"blend[1a]", 1.0},
        {"blend[1]x", 1.0},
        {"blend[1][2]", 1.0},
        {"blend", 1.0},
        {"blend[1].x", 1.0},
        {"nope[1]", 1.0},
        {"weights[1]", 1.0},
        {"wl[0]", 1.0},
        {"wl[0].nope[1]", 1.0},
        {"offsetIn[0]", 1.0},
        {"offsetIn[0].offsetInX", 3.0},
        {"offsetIn[0].offsetInX[1]", 1.0},
        {"og[0]", 1.0},
        {"ip[0].gi[1]", 1.0},
        {"envelope[0]", 1.0},
        {"envelope", 0.5},
        {"computeDisplacements[1]", 1.0},
        {"[1]", 1.0},
        {"weightList[0].weights[9]", 0.5},
    };
    // Between sets, elements the array lies in are made afresh or removed.
    const std::vector<std::pair<std::size_t, std::string>> reshapes = {
        {3, "create weightList[0]"}, {5, "remove wl[0].w[7]"}, {11, "remove weightList[0]"}, {38, "create wl[0].w[9]"}};
    ScopedNode plain("plain"), quick("quick"), checking("checking");
    for (std::size_t s = 0; s < sets.size(); ++s) {
        const Set& set = sets[s];
        SCOPED_TRACE(set.path);
        for (const auto& [before, reshape] : reshapes) {
            if (before != s) continue;
            const std::string path = reshape.substr(reshape.find(' ') + 1);
            for (driver::Node* node : {&*plain, &*quick, &*checking}) {
                if (reshape[0] == 'c') {
                    driver::createElement(*node, path);
                } else if (!driver::removeElement(*node, path)) {
                    EXPECT_EQ(node, &*checking) << "no " << path << " to remove";
                }
            }
        }
        EXPECT_EQ(outcome([&] { return infoText(driver::plugInfo(*quick, set.path)); }),
                  fresh([&] { return infoText(driver::plugInfo(*plain, set.path)); }));
        EXPECT_EQ(outcome([&] { return driver::longPath(*quick, set.path); }),
                  fresh([&] { return driver::longPath(*plain, set.path); }));
        EXPECT_EQ(outcome([&] {
                      driver::setNumber(*quick, set.path, set.value);
                      return std::string();
                  }),
                  fresh([&] {
                      driver::setNumber(*plain, set.path, set.value);
                      return std::string();
                  }));
        // A node that only checks refuses the same, and makes no element of an array of numbers.
        const bool element = driver::numberElement(*checking, set.path).has_value();
        const bool existed = element && driver::exists(*checking, set.path);
        EXPECT_EQ(outcome([&] {
                      driver::checkNumber(*checking, set.path, set.value);
                      return std::string();
                  }),
                  fresh([&] {
                      driver::setNumber(*plain, set.path, set.value);
                      return std::string();
                  }));
        if (element) {
            EXPECT_EQ(driver::exists(*checking, set.path), existed);
        }
        // An element is named as its long path names it.
        if (const std::optional<driver::NumberElement> element = driver::numberElement(*quick, set.path)) {
            EXPECT_EQ(*element->array + "[" + std::to_string(element->index) + "]", driver::longPath(*plain, set.path));
        }
    }
    EXPECT_EQ(stored(*quick), stored(*plain));
    // Only paths of elements of writable arrays of numbers take the quick way.
    EXPECT_TRUE(driver::numberElement(*quick, "wl[0].w[7]"));
    EXPECT_TRUE(driver::numberElement(*quick, "it[1].tw[7]"));
    for (const char* other : {"wl[0]", "offsetIn[0]", "og[0]", "envelope", "blend", "nope[1]", "blend[1][2]"})
        EXPECT_FALSE(driver::numberElement(*quick, other)) << other;
}
