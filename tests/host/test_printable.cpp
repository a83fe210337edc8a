// Quoting outside text in messages: what passes as it is, what is escaped, where it is cut.
#include "Printable.h"

#include <gtest/gtest.h>

#include <string>

using lidhost::driver::kNoLimit;
using lidhost::driver::printable;

namespace {

// shown is also fed back through printable, so it must be text that passes unchanged itself.
struct PrintableCase {
    const char* name;
    std::string text;
    std::string shown;
};

// clang-format off
const PrintableCase kCases[] = {
    {"PlainAscii", "blend[0] = 0.5", "blend[0] = 0.5"},
    {"Escape", "a\x1b[2Jb", "a\\x1b[2Jb"},
    {"NewlineTabAndNul", std::string("a\nb\tc\0d", 7), "a\\x0ab\\x09c\\x00d"},
    {"Delete", "a\x7f", "a\\x7f"},
    {"LoneContinuationByte", "1\x85", "1\\x85"},
    {"C1ControlAsUtf8", "a\xc2\x85\xc2\x9b", "a\\xc2\\x85\\xc2\\x9b"},
    {"TwoByteCharacter", "caf\xc3\xa9", "caf\xc3\xa9"},
    {"ThreeByteCharacter", "\xe2\x82\xac 5", "\xe2\x82\xac 5"},
    {"FourByteCharacter", "\xf0\x9f\x91\x81", "\xf0\x9f\x91\x81"},
    {"OverlongSlash", "\xc0\xaf", "\\xc0\\xaf"},
    {"OverlongThreeBytes", "\xe0\x80\xaf", "\\xe0\\x80\\xaf"},
    {"Surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
    {"BeyondTheLastCodePoint", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
    {"SequenceCutByTheEnd", "ab\xe2\x82", "ab\\xe2\\x82"},
    {"LeadByteNeverUsed", "\xf5\x80", "\\xf5\\x80"},
};
// clang-format on

class Printable : public testing::TestWithParam<PrintableCase> {};

} // namespace

TEST_P(Printable, EscapesWhatATerminalWouldActOn) {
    const PrintableCase& c = GetParam();
    EXPECT_EQ(printable(c.text, kNoLimit), c.shown);
    // Holds because a backslash in the input passes as it is: 0x1b becomes four plain characters,
    // which a second call leaves alone.
    EXPECT_EQ(printable(c.shown, kNoLimit), c.shown) << "escaping twice changes nothing";
}

// The case name becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Text, Printable, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<PrintableCase>& info) { return info.param.name; });

TEST(PrintableLimit, CutsLongTextWithAnEllipsisBetweenCharacters) {
    EXPECT_EQ(printable(std::string(64, 'a')), std::string(64, 'a')) << "the limit itself is not cut";
    // The dots come on top of the limit, so the result is 67 characters long.
    EXPECT_EQ(printable(std::string(65, 'a')), std::string(64, 'a') + "...");
    // An escape or a character is never split by the cut.
    EXPECT_EQ(printable("abcd\x1b", 6), "abcd...");
    // The limit counts bytes: five letters and a two-byte character make 7, over 6, so the whole
    // character goes.
    EXPECT_EQ(printable("abcde\xc3\xa9", 6), "abcde...");
    // The limit applies to the escaped text: each byte becomes four characters, so 16 of them fill
    // the 64 exactly before the dots.
    EXPECT_EQ(printable(std::string(1000000, '\x85')).size(), 64u + 3u);
}
