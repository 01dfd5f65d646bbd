/*
 * Converts colours between their JSON forms and the Color struct. Reading takes a hex string or a
 * list of numbers and throws FieldError on bad input; writing gives a string even for a colour
 * read as a list. Both readers fill a local array first, so a rejected value leaves the target
 * colour unchanged.
 */
#pragma once
// Colours in data files: "#rrggbb", "#rrggbbaa", or a list [r, g, b] / [r, g, b, a] of whole numbers 0..255.
// Reports write them back as "#rrggbbaa".
#include <cstdio>
#include <string>

#include "platform/field_codec.h"
#include "platform/ui/ui_bridge.h"

namespace cr {

// Reads "#rrggbb" or "#rrggbbaa"; false on anything else.
inline bool parseHexColor(const std::string& text, Color& out) {
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return false;
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    uint8_t bytes[4] = {0, 0, 0, 255};
    // i = 0, 2, 4 fill red, green and blue; only nine characters reach i = 6, otherwise alpha
    // stays 255. "#ff8000" gives 255, 128, 0, 255.
    for (size_t i = 0; i + 1 < text.size(); i += 2) {
        const int hi = nibble(text[i + 1]), lo = nibble(text[i + 2]);
        if (hi < 0 || lo < 0) return false;
        bytes[i / 2] = static_cast<uint8_t>(hi * 16 + lo);
    }
    out = {bytes[0], bytes[1], bytes[2], bytes[3]};
    return true;
}

inline std::string hexColor(Color c) {
    // Nine characters and the terminating zero.
    char buffer[10];
    std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x%02x", c.r, c.g, c.b, c.a);
    return buffer;
}

template <>
struct FieldCodec<Color> {
    static Json toJson(Color c) { return hexColor(c); }
    static void fromJson(Color& c, const Json& j, LoadContext&) {
        if (j.is_string()) {
            if (!parseHexColor(j.get<std::string>(), c)) throw FieldError("expected a colour \"#rrggbb\" or \"#rrggbbaa\"");
            return;
        }
        if (!j.is_array() || (j.size() != 3 && j.size() != 4))
            throw FieldError("expected a colour \"#rrggbb\" or [r, g, b(, a)]");
        uint8_t parts[4] = {0, 0, 0, 255};
        for (size_t i = 0; i < j.size(); ++i) {
            // Checked before the cast below, which would wrap 256 to 0.
            if (!j[i].is_number_integer() || j[i].get<long>() < 0 || j[i].get<long>() > 255)
                throw FieldError("colour parts are whole numbers from 0 to 255");
            parts[i] = static_cast<uint8_t>(j[i].get<long>());
        }
        c = {parts[0], parts[1], parts[2], parts[3]};
    }
};

}  // namespace cr
