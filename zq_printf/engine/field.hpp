// SPDX-License-Identifier: MIT
// The one field writer: every conversion's output is a field
//
//     [spaces] [sign or prefix] [zeros] body [zeros] [suffix] [spaces]
//
// where the body is a text (integers, strings, a character) or the digits of
// a float with its point and fraction, which are streamed from the float
// engine's limbs, and the suffix a float's exponent ("e+05"). The fill runs
// are never held in memory, so a width or precision of INT_MAX costs no
// memory. The whole field is counted before any of it is written: a field
// that would take the count past INT_MAX fails the call with EOVERFLOW and
// writes nothing.
#pragma once

#include "engine/debug.hpp"
#include "engine/directive.hpp"
#include "engine/sink.hpp"

#include <cstdint>
#include <string_view>

namespace zq::engine {

struct field {
    uint64_t pad_before = 0; // spaces in front
    std::string_view prefix; // a sign, "0x", ...
    uint64_t zeros = 0;      // zeros between the prefix and the body
    uint64_t frac_zeros = 0; // zeros after the body (a float's precision)
    std::string_view suffix; // an exponent, after those zeros
    uint64_t pad_after = 0;  // spaces behind ("-")
};

inline uint64_t sat_add(uint64_t a, uint64_t b) {
    return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

// Where a field's fill goes.
enum class pad : unsigned char {
    before, // spaces before the field (right-justified)
    after,  // spaces after the field ("-")
    zeros,  // zeros between the sign or prefix and the body ("0")
};

// The one rule of every conversion: "-" puts the fill behind; "0" puts zeros
// after the sign or prefix where the conversion takes zero fill (an integer
// without a precision, a finite float, a string, "%"); otherwise spaces go
// in front.
constexpr pad pad_for(justify just, bool takes_zeros) {
    if (just == justify::left) return pad::after;
    if (just == justify::zeros && takes_zeros) return pad::zeros;
    return pad::before;
}

// Adds n fill characters to the field where `where` says; saturates.
inline void add_fill(field &f, pad where, uint64_t n) {
    uint64_t &part = where == pad::after   ? f.pad_after
                     : where == pad::zeros ? f.zeros
                                           : f.pad_before;
    part = sat_add(part, n);
}

// Characters of the field around a body of body_size; saturates.
inline uint64_t field_size(const field &f, uint64_t body_size) {
    uint64_t n = sat_add(f.prefix.size() + f.suffix.size(), body_size);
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

// Streams the field of `total` characters (its field_size) through the
// buffer, drained as it fills.
template <class Body>
inline void stream_pieces(sink &s, const field &f, const Body &body, uint64_t total) {
    if (!reserve(s, total)) return;
    store_fill(s, ' ', f.pad_before);
    store_bytes(s, f.prefix.data(), f.prefix.size());
    store_fill(s, '0', f.zeros);
    body.stream(s);
    store_fill(s, '0', f.frac_zeros);
    store_bytes(s, f.suffix.data(), f.suffix.size());
    store_fill(s, ' ', f.pad_after);
}

// The general road of write_sized_field below. Out of line, so that the
// usual field stays small where it is written.
template <class Body>
[[gnu::noinline]] void stream_field(sink &s, const field &f, const Body &body, uint64_t total) {
    stream_pieces(s, f, body, total);
}

// Writes the field of `total` characters (its field_size) into the buffer,
// which has room for all of it now. A Body has size(), write_to(char *)
// (returns the end of what it wrote, exactly size() characters) and
// stream(sink &) (stores them with store_bytes / store_fill).
template <class Body>
inline void write_in_place(sink &s, const field &f, const Body &body, uint64_t total) {
    ZQ_DEBUG_ASSERT(total == field_size(f, body.size()) && fits_now(s, total));
    char *p = s.buf + s.used;
    p = detail::run(p, ' ', f.pad_before);
    for (char c : f.prefix) // a sign or "0x": a call to copy would cost more
        *p++ = c;
    p = detail::run(p, '0', f.zeros);
    p = body.write_to(p);
    p = detail::run(p, '0', f.frac_zeros);
    for (char c : f.suffix) // an exponent: a few characters
        *p++ = c;
    p = detail::run(p, ' ', f.pad_after);
    s.used += static_cast<size_t>(total);
    s.count += static_cast<int64_t>(total);
    ZQ_DEBUG_ASSERT(p == s.buf + s.used && s.used <= s.cap);
}

// Writes the field of `total` characters (its field_size): in place when it
// fits the buffer now, the common case, else streamed.
template <class Body>
inline void write_sized_field(sink &s, const field &f, const Body &body, uint64_t total) {
    if (fits_now(s, total)) return write_in_place(s, f, body, total);
    stream_field(s, f, body, total);
}

template <class Body> void write_field(sink &s, const field &f, const Body &body) {
    write_sized_field(s, f, body, field_size(f, body.size()));
}

inline void write_text_field(sink &s, const field &f, std::string_view body) {
    write_field(s, f, text_body{body});
}

// Writes the field filled up to `width` where `where` says (a width at or
// below its size adds nothing).
template <class Body>
inline void write_to_width(sink &s, int64_t width, pad where, const field &f, const Body &body) {
    uint64_t size = field_size(f, body.size());
    if (width <= 0 || static_cast<uint64_t>(width) <= size)
        return write_sized_field(s, f, body, size);
    field filled = f;
    add_fill(filled, where, static_cast<uint64_t>(width) - size);
    write_sized_field(s, filled, body, static_cast<uint64_t>(width));
}

} // namespace zq::engine
