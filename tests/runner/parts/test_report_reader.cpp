// The report reader's errors on text that is not JSON: they name the place in the file as
// written, although the reader hands the JSON library the text without its point blocks.
#include "report/ReportReader.h"
#include "base/Errors.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

namespace {

// What the JSON library says of the whole text, as the reader words it.
std::string libraryError(const std::string& text) {
    try {
        const nlohmann::json parsed = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        return "not valid JSON: " + base::jsonReaderMessage(e);
    }
    return "parsed";
}

std::string readerError(const std::string& text) {
    try {
        report::readReport(text, "report.json");
    } catch (const base::InputError& e) {
        return e.what();
    }
    return "read";
}

const std::string kHead = R"({"format": "lidmorph-report/1", "frames": [
  {"frame": 1, "messages": [], "computeDisplacements": 0, "maxDisplacement": {},
   "geometry": [{"points": [
     [1, 2, 3],
     [4, 5, 6],
     [7, 8, 9]
   ]}]},
)";

} // namespace

TEST(ReportReader, JsonErrorsNameTheLineAndColumnOfTheFileAsWritten) {
    struct Case {
        const char* what;
        std::string text;
        std::string place; // of the error, in the message
    };
    const Case cases[] = {
        {"a comma missing after a frame with points",
         kHead + R"(  {"frame": 2, "messages": [] "computeDisplacements": 0, "maxDisplacement": {}}
]})",
         "line 8, column 52"},
        {"a stray word on the line where points end",
         kHead + R"(  {"frame": 2, "messages": [], "computeDisplacements": 0, "maxDisplacement": {},
   "geometry": [{"points": [[1, 2, 3]]}]} oops
]})",
         "line 9, column 43"},
        {"the text cut short after the points", kHead + R"(  {"frame": 2, "messages": [)", "line 8, column 29"},
        {"an error before any points", "{\"format\": \"lidmorph-report/1\",\n \"frames\": [}", "line 2, column 13"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string expected = libraryError(c.text);
        ASSERT_NE(expected.find(c.place), std::string::npos) << expected;
        EXPECT_EQ(readerError(c.text), expected);
    }
}

TEST(ReportReader, NestingPastTheBoundIsRefusedWhereItGoesTooDeep) {
    const auto nested = [](int levels) { return std::string(levels, '[') + std::string(levels, ']'); };
    const std::string deepMessage = ": lists and objects nested more than 512 levels deep";
    struct Case {
        const char* what;
        std::string text;
        std::string error; // in part
    };
    const Case cases[] = {
        // The object and 511 lists: as deep as a report may go, so the reader goes on to the format.
        {"on the bound", "{\"format\": " + nested(511) + "}", R"(format [[[[[[[[[[)"},
        {"one past it", "{\"format\": " + nested(512) + "}", "not valid JSON: line 1, column 523" + deepMessage},
        {"a hundred thousand levels", "{\"format\": " + nested(100000) + "}",
         "not valid JSON: line 1, column 523" + deepMessage},
        {"on a later line", "{\"format\": \"lidmorph-report/1\",\n  \"frames\": [" + nested(600) + "]}",
         "not valid JSON: line 2, column 524" + deepMessage},
        {"brackets in strings do not count", "{\"format\": \"" + nested(600) + "\"}", "format \"[[[[[[[["},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string error = readerError(c.text);
        EXPECT_NE(error.find(c.error), std::string::npos) << error.substr(0, 300);
        EXPECT_LT(error.size(), 200u) << "a value is quoted as a short excerpt";
    }
}
