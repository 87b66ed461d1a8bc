// The one field writer: every conversion's output is a field
//
//     [spaces] [sign or prefix] [zeros] body [zeros] [spaces]
//
// where the body is a text (integers, strings, a character) or the digits of
// a float with its point and fraction, which are streamed from the float
// engine's limbs. The fill runs are never held in memory, so a width or
// precision of INT_MAX costs no memory. The whole field is counted before
// any of it is written: a field that would take the count past INT_MAX
// fails the call with EOVERFLOW and writes nothing.
#pragma once

#include "engine/debug.hpp"
#include "engine/sink.hpp"

#include <cstdint>
#include <string_view>

namespace zq::engine {

struct field {
    uint64_t pad_before = 0; // spaces in front
    std::string_view prefix; // a sign, "0x", ...
    uint64_t zeros = 0;      // zeros between the prefix and the body
    uint64_t frac_zeros = 0; // zeros after the body (a float's precision)
    uint64_t pad_after = 0;  // spaces behind ("-")
};

inline uint64_t sat_add(uint64_t a, uint64_t b) {
    return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

// Characters of the field around a body of body_size; saturates.
inline uint64_t field_size(const field &f, uint64_t body_size) {
    uint64_t n = sat_add(f.prefix.size(), body_size);
    for (uint64_t part : {f.pad_before, f.zeros, f.frac_zeros, f.pad_after})
        n = sat_add(n, part);
    return n;
}

// A body of plain text.
struct text_body {
    std::string_view text;
    uint64_t size() const { return text.size(); }
    char *write_to(char *p) const {
        copy_bytes(p, text.data(), text.size());
        return p + text.size();
    }
    void stream(sink &s) const { store_bytes(s, text.data(), text.size()); }
};

namespace detail {
inline char *run(char *p, char c, uint64_t n) {
    for (uint64_t k = 0; k < n; ++k)
        *p++ = c;
    return p;
}
} // namespace detail

// Writes the field. A Body has size(), write_to(char *) (returns the end of
// what it wrote, exactly size() characters) and stream(sink &) (stores them
// with store_bytes / store_fill).
template <class Body> void write_field(sink &s, const field &f, const Body &body) {
    uint64_t total = field_size(f, body.size());
    if (fits_now(s, total)) { // the common case: the whole field fits the buffer
        char *p = s.buf + s.used;
        p = detail::run(p, ' ', f.pad_before);
        copy_bytes(p, f.prefix.data(), f.prefix.size());
        p += f.prefix.size();
        p = detail::run(p, '0', f.zeros);
        p = body.write_to(p);
        p = detail::run(p, '0', f.frac_zeros);
        p = detail::run(p, ' ', f.pad_after);
        s.used += static_cast<size_t>(total);
        s.count += static_cast<int64_t>(total);
        ZQ_DEBUG_ASSERT(p == s.buf + s.used && s.used <= s.cap);
        return;
    }
    if (!reserve(s, total)) return;
    store_fill(s, ' ', f.pad_before);
    store_bytes(s, f.prefix.data(), f.prefix.size());
    store_fill(s, '0', f.zeros);
    body.stream(s);
    store_fill(s, '0', f.frac_zeros);
    store_fill(s, ' ', f.pad_after);
}

inline void write_text_field(sink &s, const field &f, std::string_view body) {
    write_field(s, f, text_body{body});
}

} // namespace zq::engine
