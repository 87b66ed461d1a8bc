// SPDX-License-Identifier: MIT
// The lc and ls conversions: wide characters written as UTF-8, whatever the
// locale (none is read, so the conversions stay async-signal-safe).
//
// A value that is not a Unicode scalar value (a surrogate, or above
// 0x10FFFF) fails the call with EILSEQ before any of its field is written.
// The precision of ls counts bytes and never cuts a character: the string
// ends before the first character that would pass it, and no character past
// that one is read. A null ls prints as a null s does.
#include "engine/convert.hpp"

#include <cwchar>

namespace zq::engine {
namespace {

constexpr bool is_scalar(uint32_t c) {
    return c < 0xD800 || (c > 0xDFFF && c <= 0x10FFFF);
}

constexpr size_t utf8_size(uint32_t c) {
    return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

// Writes the UTF-8 form of the scalar value c at p; returns its end.
inline char *put_utf8(char *p, uint32_t c) {
    auto byte = [](uint32_t v) { return static_cast<char>(static_cast<unsigned char>(v)); };
    if (c < 0x80) {
        *p++ = byte(c);
    } else if (c < 0x800) {
        *p++ = byte(0xC0 | (c >> 6));
        *p++ = byte(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *p++ = byte(0xE0 | (c >> 12));
        *p++ = byte(0x80 | ((c >> 6) & 0x3F));
        *p++ = byte(0x80 | (c & 0x3F));
    } else {
        *p++ = byte(0xF0 | (c >> 18));
        *p++ = byte(0x80 | ((c >> 12) & 0x3F));
        *p++ = byte(0x80 | ((c >> 6) & 0x3F));
        *p++ = byte(0x80 | (c & 0x3F));
    }
    return p;
}

// wchar_t may be signed: its value as a code point, a negative one out of range.
inline uint32_t code_of(wchar_t w) {
    // Only where it is signed: GCC sees through a widening cast and warns
    // that the test is always false for an unsigned wchar_t (arm, aarch64).
#if WCHAR_MIN < 0
    if (w < 0) return UINT32_MAX;
#endif
    return static_cast<uint32_t>(w);
}

// The first `chars` characters of a wide string, `bytes` bytes in UTF-8.
struct wide_body {
    const wchar_t *ws;
    size_t chars;
    uint64_t bytes;
    uint64_t size() const { return bytes; }
    char *write_to(char *p) const {
        for (size_t k = 0; k < chars; ++k)
            p = put_utf8(p, code_of(ws[k]));
        return p;
    }
    void stream(sink &s) const {
        char one[4];
        for (size_t k = 0; k < chars; ++k)
            store_bytes(s, one, static_cast<size_t>(put_utf8(one, code_of(ws[k])) - one));
    }
};

} // namespace

void put_wide_character(sink &s, const directive &d, uint32_t wc) {
    if (!is_scalar(wc)) {
        fail(s, EILSEQ);
        return;
    }
    if (wc < 0x80) return put_character(s, d, static_cast<char>(wc));
    char text[16]; // 4 are used; the rest keeps the short copies' reads in bounds
    size_t n = static_cast<size_t>(put_utf8(text, wc) - text);
    field f;
    write_to_width<road::any>(s, d.width, number_pad(d), f, text_body{std::string_view(text, n)});
}

void put_wide_string(sink &s, const directive &d, const wchar_t *ws) {
    if (ws == nullptr) return put_string(s, d, nullptr);
    uint64_t max = d.has_precision ? static_cast<uint64_t>(d.precision) : UINT64_MAX;
    wide_body body{ws, 0, 0};
    for (; ws[body.chars] != 0; ++body.chars) {
        uint32_t c = code_of(ws[body.chars]);
        uint64_t n = c <= 0x10FFFF ? utf8_size(c) : 4;
        if (n > max - body.bytes) break; // the whole character or none of it
        if (!is_scalar(c)) {
            fail(s, EILSEQ);
            return;
        }
        body.bytes += n;
    }
    field f;
    write_to_width<road::any>(s, d.width, pad_for(d.just, true), f, body);
}

} // namespace zq::engine
