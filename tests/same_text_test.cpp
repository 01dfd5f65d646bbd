// The per-frame name check: equal texts of every length read as equal, and a text that differs from another
// of its length in any one place, or in length alone, does not.
#include <gtest/gtest.h>

#include <string>

#include "platform/same_text.h"

namespace {

TEST(SameText, EveryLengthEveryPlaceOfADifference) {
    for (size_t n = 0; n <= 24; ++n) {
        std::string a;
        for (size_t i = 0; i < n; ++i) a.push_back(static_cast<char>('a' + i % 26));
        const std::string same = a;  // a separate copy: its own storage
        EXPECT_TRUE(cr::sameText(a, same)) << n;
        for (size_t at = 0; at < n; ++at) {
            std::string other = a;
            other[at] = static_cast<char>(other[at] ^ 0x20);
            EXPECT_FALSE(cr::sameText(a, other)) << "length " << n << ", differing at " << at;
            EXPECT_FALSE(cr::sameText(other, a)) << "length " << n << ", differing at " << at;
        }
        EXPECT_FALSE(cr::sameText(a, a + "x")) << n;
        EXPECT_FALSE(cr::sameText(a + "x", a)) << n;
    }
    // Parts of a longer text: only the characters inside each view count.
    const std::string line = "engine_loop.wav|engine_loop.wav";
    EXPECT_TRUE(cr::sameText(std::string_view(line).substr(0, 15), std::string_view(line).substr(16, 15)));
    EXPECT_FALSE(cr::sameText(std::string_view(line).substr(0, 15), std::string_view(line).substr(15, 15)));
}

}  // namespace
