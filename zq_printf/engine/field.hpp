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
#include <type_traits>

namespace zq::engine {

// The pieces of a field. A conversion sets the first four; the width
// writer below adds the fill, in this record, once it has counted the field.
struct field {
    std::string_view prefix; // a sign, "0x", ...
    uint64_t zeros = 0;      // zeros between the prefix and the body
    uint64_t frac_zeros = 0; // zeros after the body (a float's precision)
    std::string_view suffix; // an exponent, after those zeros
    uint64_t pad_before = 0; // spaces in front
    uint64_t pad_after = 0;  // spaces behind ("-")

    constexpr field() = default;
    constexpr explicit field(std::string_view prefix_, uint64_t zeros_ = 0,
                             uint64_t frac_zeros_ = 0, std::string_view suffix_ = {})
        : prefix(prefix_), zeros(zeros_), frac_zeros(frac_zeros_), suffix(suffix_) {}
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

// Adds n fill characters to the field where `where` says; saturates. The
// width writer's step, and that of callers that count the fill themselves.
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

// The one place where a width turns into fill: fills f up to `width` where
// `where` says (a width at or below its size adds nothing) and returns the
// field's size around a body of body_size.
inline uint64_t fill_to_width(field &f, int64_t width, pad where, uint64_t body_size) {
    uint64_t total = field_size(f, body_size);
    if (width > 0 && static_cast<uint64_t>(width) > total) {
        add_fill(f, where, static_cast<uint64_t>(width) - total);
        total = static_cast<uint64_t>(width);
    }
    return total;
}

// A body has size(), write_to(char *) (writes exactly size() characters and
// returns their end) and stream(sink &) (stores them with store_bytes /
// store_fill). This one is a plain text.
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

// The usual field: a prefix, a text body and a suffix (an integer, a
// string, a float's digits and exponent), with no zeros and no fill (none
// placed and none the width asks for), copied straight into the buffer when
// it fits there now, before anything is counted; false (nothing written)
// otherwise. The checks of the parts that a conversion's new record leaves
// empty cost nothing.
[[nodiscard, gnu::always_inline]] inline bool copy_plain(sink &s, int64_t width, const field &f,
                                                         std::string_view body) {
    size_t size = f.prefix.size() + body.size() + f.suffix.size();
    if ((f.zeros | f.frac_zeros | f.pad_before | f.pad_after) != 0 ||
        width > static_cast<int64_t>(size) || !fits_now(s, size))
        return false;
    char *p = s.buf + s.used;
    copy_bytes(p, f.prefix.data(), f.prefix.size());
    p += f.prefix.size();
    copy_bytes(p, body.data(), body.size());
    copy_bytes(p + body.size(), f.suffix.data(), f.suffix.size());
    s.used += size;
    s.count += static_cast<int64_t>(size);
    return true;
}

// Writes the filled field of `total` characters (its field_size) into the
// buffer, which has room for all of it now.
template <class Body>
inline void write_in_place(sink &s, const field &f, const Body &body, uint64_t total) {
    ZQ_DEBUG_ASSERT(total == field_size(f, body.size()) && fits_now(s, total));
    char *p = s.buf + s.used;
    p = run(p, ' ', f.pad_before);
    for (char c : f.prefix) // a sign or "0x": a call to copy would cost more
        *p++ = c;
    p = run(p, '0', f.zeros);
    p = body.write_to(p);
    p = run(p, '0', f.frac_zeros);
    for (char c : f.suffix) // an exponent: a few characters
        *p++ = c;
    p = run(p, ' ', f.pad_after);
    s.used += static_cast<size_t>(total);
    s.count += static_cast<int64_t>(total);
    ZQ_DEBUG_ASSERT(p == s.buf + s.used && s.used <= s.cap);
}

// Streams the filled field of `total` characters (its field_size) through
// the buffer, drained as it fills; the count is checked first, so a field
// past INT_MAX writes nothing.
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

// stream_pieces out of line, for the road that streams from the frame of
// a conversion that has no streaming road of its own: the usual field then
// stays small where it is written.
template <class Body>
[[gnu::noinline]] void stream_out_of_line(sink &s, const field &f, const Body &body,
                                          uint64_t total) {
    stream_pieces(s, f, body, total);
}

} // namespace detail

// How a field reaches the sink.
enum class road : unsigned char {
    // In the buffer when it fits now (the usual case); otherwise nothing is
    // written and the writer returns false. A conversion written for two
    // roads then returns through a tail call (ZQ_TAIL_CALL, convert.hpp) to
    // its out-of-line streaming road, which builds the field again and
    // writes it by road::stream: the usual road's frame is gone while a
    // long field streams through the drain, which keeps the stack bounds.
    place,
    // Streamed through the buffer: the end of such a streaming road.
    stream,
    // In the buffer when it fits now, else streamed out of line from the
    // caller's frame (the float conversions, whose frame holds the digits
    // the field streams from, and the conversions of one road).
    any,
};

// The one width writer: every conversion's field goes through it. It counts
// the field f around `body`, fills f up to `width` where `where` says, in
// place, and writes it as road R says; a text field with no zeros and no
// fill to add (an integer's, a string's usual one) is copied straight.
// Returns false only on road::place when the field does not fit the buffer
// now: nothing is written then (the streaming road builds its own record).
// A field that would take the count past INT_MAX fails the call with
// EOVERFLOW and writes nothing. A width of 0 adds no fill: callers that
// place the fill themselves (add_fill) pass it.
template <road R, class Body>
[[gnu::always_inline]] inline bool write_to_width(sink &s, int64_t width, pad where, field &f,
                                                  const Body &body) {
    if constexpr (R != road::stream && std::is_same_v<Body, text_body>) {
        if (detail::copy_plain(s, width, f, body.text)) return true;
    }
    uint64_t total = fill_to_width(f, width, where, body.size());
    if constexpr (R == road::stream) {
        detail::stream_pieces(s, f, body, total);
    } else if (fits_now(s, total)) {
        detail::write_in_place(s, f, body, total);
    } else if constexpr (R == road::place) {
        return false;
    } else {
        detail::stream_out_of_line(s, f, body, total);
    }
    return true;
}

} // namespace zq::engine
