// Log lines quote file contents; what reaches the log and the terminal is always printable.
#include <gtest/gtest.h>

#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/render/svg_library.h"
#include "support/run_binary.h"
#include "support/test_runtime.h"

namespace crtest {
namespace {

// Checks that text taken from files is made printable before it is logged, and that long SVG
// attributes are read correctly. The parameterized suite feeds raw bytes to printable and compares
// the result exactly. Another test runs the real binary on a broken preferences file and searches
// its output for the raw bytes, which covers the path from file to terminal.
struct PrintableCase {
    const char* name;
    std::string raw;
    std::string shown;
};
// GoogleTest finds this through the type's namespace and prints the case name in place of the raw
// bytes.
void PrintTo(const PrintableCase& c, std::ostream* os) { *os << c.name; }

class PrintableText : public ::testing::TestWithParam<PrintableCase> {};

TEST_P(PrintableText, EscapesControlCharactersAndBrokenUtf8AndKeepsTheRest) {
    EXPECT_EQ(cr::printable(GetParam().raw), GetParam().shown);
}

// Bytes that do not form valid UTF-8 are escaped one by one, overlong forms and surrogates
// included. \xc2\x9b is well-formed but encodes a control character, so it is escaped too. The
// text with a NUL is given its length of 7, since the literal alone would end at the NUL.
INSTANTIATE_TEST_SUITE_P(
    Bytes, PrintableText,
    ::testing::Values(PrintableCase{"PlainAscii", "money 50 \"x\" \\ ok", "money 50 \"x\" \\ ok"},
                      PrintableCase{"RussianStaysAsItIs", "Деньги: 5 $", "Деньги: 5 $"},
                      PrintableCase{"TerminalEscape", "\x1b[31mred", "\\x1b[31mred"},
                      PrintableCase{"NewlineTabAndNul", std::string("a\nb\tc\0d", 7), "a\\x0ab\\x09c\\x00d"},
                      PrintableCase{"Delete", "\x7f", "\\x7f"},
                      PrintableCase{"LoneContinuationAndBadLead", "\x80\xff\xfe", "\\x80\\xff\\xfe"},
                      PrintableCase{"CutOffSequence", "ok \xd0", "ok \\xd0"},
                      PrintableCase{"OverlongSlash", "\xc0\xaf", "\\xc0\\xaf"},
                      PrintableCase{"Surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
                      PrintableCase{"C1Control", "\xc2\x9b", "\\xc2\\x9b"},
                      PrintableCase{"FourByteEmoji", "\xf0\x9f\x9a\x97", "\xf0\x9f\x9a\x97"}),
    [](const auto& info) { return std::string(info.param.name); });

// A broken preferences file is quoted in its error line; its raw bytes must not reach the terminal.
TEST(LogLines, RawBytesOfABrokenPreferencesFileNeverReachTheTerminal) {
    TempDir dir;
    writeFile(dir.path() / "prefs.json", "\x1b]0;owned\x07\xff{");
    const BinaryRun r = runBinary("--headless --frames 1 --data-dir " + shellQuote(dir.path().string()));
    EXPECT_EQ(r.status, 0) << r.output;
    // The error line has to be there, or the three absences checked below would prove nothing.
    EXPECT_NE(r.output.find("prefs.json"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find('\x1b'), std::string::npos) << cr::printable(r.output);
    EXPECT_EQ(r.output.find('\x07'), std::string::npos) << cr::printable(r.output);
    EXPECT_EQ(r.output.find('\xff'), std::string::npos) << cr::printable(r.output);
}

// The viewBox was matched by a regular expression that recursed once per character.
TEST(SvgSize, AVeryLongAttributeIsReadWithoutRecursing) {
    for (const std::size_t length : {30000u, 1000000u}) {
        cr::Vec2 size{};
        // The size comes from the third and fourth numbers of the viewBox, 12 by 34; the padding
        // follows them inside the quotes.
        const std::string padded = "<svg xmlns=\"x\" viewBox=\"0 0 12 34" + std::string(length, ' ') + "\">";
        EXPECT_TRUE(cr::parseSvgSize(padded, size)) << length;
        EXPECT_EQ(size.x, 12);
        EXPECT_EQ(size.y, 34);
        // Without a viewBox the size comes from width and height: "10px" reads as 10, and single
        // quotes work as well.
        const std::string junk = "<svg data-x=\"" + std::string(length, 'a') + "\" width=\"10px\" height='20'>";
        EXPECT_TRUE(cr::parseSvgSize(junk, size)) << length;
        EXPECT_EQ(size.x, 10);
        EXPECT_EQ(size.y, 20);
    }
    cr::Vec2 size{};
    EXPECT_FALSE(cr::parseSvgSize("<svg viewBox=\"0 0 1 1>", size)) << "an unclosed value";
    EXPECT_FALSE(cr::parseSvgSize("<svg xviewBox=\"0 0 1 1\">", size)) << "only a whole attribute name counts";
}

}  // namespace
}  // namespace crtest
