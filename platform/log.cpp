/*
 * Turns each log line into printable text before it is echoed and stored. printable() copies valid
 * UTF-8 whole and writes control characters and malformed bytes as hex escapes; write() uses that
 * one result for both stderr and the kept lines.
 */
#include "platform/log.h"

#include <cstdio>

namespace cr {
namespace {

// Length of the valid UTF-8 sequence starting at text[i], or 0 if none starts there.
std::size_t utf8Length(std::string_view text, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char b = byte(i);
    std::size_t n = 0;
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
    // 0xC0 and 0xC1 are left out because they could only begin overlong forms.
    if (b >= 0xC2 && b <= 0xDF) n = 2;
    else if (b >= 0xE0 && b <= 0xEF) {
        n = 3;
        if (b == 0xE0) low = 0xA0;   // no overlong forms
        if (b == 0xED) high = 0x9F;  // no surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
        n = 4;
        if (b == 0xF0) low = 0x90;
        if (b == 0xF4) high = 0x8F;
    } else
        return 0;
    // A sequence cut off by the end of the text stops here, before any byte past the end is read.
    if (i + n > text.size()) return 0;
    if (byte(i + 1) < low || byte(i + 1) > high) return 0;
    for (std::size_t k = 2; k < n; ++k)
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
    return n;
}

void appendEscape(std::string& out, unsigned char b) {
    static const char* kHex = "0123456789abcdef";
    out += "\\x";
    out += kHex[b >> 4];
    out += kHex[b & 0xF];
}

}  // namespace

std::string printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            // Newlines and tabs are escaped too, so one entry stays on one line.
            if (b < 0x20 || b == 0x7F) appendEscape(out, b);
            else out += static_cast<char>(b);
            ++i;
            continue;
        }
        const std::size_t n = utf8Length(text, i);
        if (n == 0) {
            appendEscape(out, b);
            // Only the bad byte is passed over: C3 41 gives \xc3 followed by a plain A.
            ++i;
            continue;
        }
        // C1 control characters (U+0080..U+009F) act on terminals too.
        if (b == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0) {
            appendEscape(out, b);
            appendEscape(out, static_cast<unsigned char>(text[i + 1]));
        } else {
            out.append(text.substr(i, n));
        }
        i += n;
    }
    return out;
}

void Log::write(std::string line) {
    line = printable(line);
    if (echo_) std::fprintf(stderr, "%s\n", line.c_str());
    lines_.push_back(std::move(line));
}

}  // namespace cr
