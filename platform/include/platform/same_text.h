#pragma once
// Equality of two texts for the short names a component checks every frame against the one it last loaded
// (a sound's clip, an animator's controller): names of 8 to 16 characters are compared as two overlapping
// 8-byte words, without a library call; other lengths as std::string_view compares them.
#include <cstdint>
#include <cstring>
#include <string_view>

namespace cr {

inline bool sameText(std::string_view a, std::string_view b) {
    const size_t n = a.size();
    if (n != b.size()) return false;
    if (n < 8 || n > 16) return a == b;
    uint64_t a0, a1, b0, b1;
    std::memcpy(&a0, a.data(), 8);
    std::memcpy(&a1, a.data() + n - 8, 8);
    std::memcpy(&b0, b.data(), 8);
    std::memcpy(&b1, b.data() + n - 8, 8);
    return ((a0 ^ b0) | (a1 ^ b1)) == 0;
}

}  // namespace cr
