// SPDX-License-Identifier: MIT
// Names in the report (the program's, a suite's, a test's) are shown with
// control characters escaped, so a name can neither break a line nor send
// the terminal an escape sequence: "\n", "\t", "\r", and "\xHH" for the
// other C0 controls, DEL, C1 controls and bytes that are not UTF-8. Printable
// ASCII and well-formed UTF-8 pass unchanged.
#include "qk_report.hpp"

#include <cstring>

namespace {

// Length of the well-formed UTF-8 sequence at p (a lead byte >= 0x80) that
// is not a C1 control, or 0.
size_t utf8_length(const unsigned char *p) {
    unsigned char c = p[0];
    size_t len = c >= 0xf0 && c <= 0xf4 ? 4 : c >= 0xe0 ? 3 : c >= 0xc2 && c <= 0xdf ? 2 : 0;
    if (len == 0 || c > 0xf4) return 0;
    for (size_t i = 1; i < len; ++i)
        if ((p[i] & 0xc0) != 0x80) return 0;
    if (len == 2 && c == 0xc2 && p[1] < 0xa0) return 0;  // U+0080..U+009F
    if (len == 3 && c == 0xe0 && p[1] < 0xa0) return 0;  // overlong
    if (len == 3 && c == 0xed && p[1] >= 0xa0) return 0; // surrogates
    if (len == 4 && c == 0xf0 && p[1] < 0x90) return 0;  // overlong
    if (len == 4 && c == 0xf4 && p[1] >= 0x90) return 0; // past U+10FFFF
    return len;
}

} // namespace

namespace qk {

size_t escape_name(const char *name, char *out, size_t cap) {
    static constexpr char kHex[] = "0123456789abcdef";
    size_t used = 0;
    if (cap == 0) return 0;
    const auto *p = reinterpret_cast<const unsigned char *>(name != nullptr ? name : "");
    while (*p != '\0') {
        char piece[5];
        size_t n = 0;
        size_t step = 1;
        unsigned char c = *p;
        if (c == '\n' || c == '\t' || c == '\r') {
            piece[0] = '\\';
            piece[1] = c == '\n' ? 'n' : c == '\t' ? 't' : 'r';
            n = 2;
        } else if (c >= 0x20 && c < 0x7f) {
            piece[0] = static_cast<char>(c);
            n = 1;
        } else if (c >= 0x80 && (step = utf8_length(p)) != 0) {
            std::memcpy(piece, p, step);
            n = step;
        } else {
            step = 1;
            piece[0] = '\\';
            piece[1] = 'x';
            piece[2] = kHex[c >> 4];
            piece[3] = kHex[c & 15];
            n = 4;
        }
        if (used + n >= cap) break;
        std::memcpy(out + used, piece, n);
        used += n;
        p += step;
    }
    out[used] = '\0';
    return used;
}

void print_name(std::FILE *file, const char *name) {
    char buf[512];
    const char *rest = name != nullptr ? name : "";
    // Escape in slices, each ending on a whole character of the input.
    while (*rest != '\0') {
        size_t in = 0;
        size_t out = 0;
        const auto *p = reinterpret_cast<const unsigned char *>(rest);
        while (p[in] != '\0' && out + 4 < sizeof buf - 1) {
            size_t step = p[in] >= 0x80 ? utf8_length(p + in) : 1;
            if (step == 0) step = 1;
            out += 4 * step;
            in += step;
        }
        char slice[sizeof buf];
        std::memcpy(slice, rest, in);
        slice[in] = '\0';
        size_t n = escape_name(slice, buf, sizeof buf);
        std::fwrite(buf, 1, n, file);
        rest += in;
    }
}

} // namespace qk
