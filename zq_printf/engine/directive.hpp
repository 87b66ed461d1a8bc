// SPDX-License-Identifier: MIT
// One directive of a format: what the parser reads between "%" and the
// letter that closes it. While a directive is parsed its record is filled
// in; from then on it is only read.
//
// The parser is order-free: every character is classified on its own and
// applied to the record, so flags, width, precision and length may come in
// any order; a later width or precision replaces an earlier one.
#pragma once

#include <climits>
#include <cstdarg>
#include <cstddef>
#include <cstdint>

namespace zq::engine {

// The length modifier. L alone selects long double for the float
// conversions; on the integer conversions it reads like h. wN and wfN
// (C23) name intN_t and int_fastN_t.
enum class length : uint8_t { none, hh, h, l, ll, L, z, j, t, w8, w16, w32, w64, wf8, wf16, wf32,
                              wf64 };

inline constexpr size_t kLengths = static_cast<size_t>(length::wf64) + 1;

// The "-" and "0" flags: "-" wins over "0" whichever comes first.
enum class justify : uint8_t { right, left, zeros };

// The "+" and " " flags: "+" wins.
enum class sign_flag : uint8_t { none, space, plus };

struct directive {
    char conv = 0; // the closing letter; '%' for a padded percent sign; 0 when cut off
    sign_flag sign = sign_flag::none;
    justify just = justify::right;
    bool hash = false;
    bool has_precision = false;
    length len = length::none;
    int64_t width = 0;     // 0 .. 2^31
    int64_t precision = 0; // 0 .. INT_MAX; meaningful with has_precision
};

// The last position a format may reach: positions are int32_t in the named
// steps, and a format this long cannot end in output whose count fits an
// int anyway. The 8 below the top leave room for the few characters past a
// position that a step looks at (a doubled length letter, "%%").
inline constexpr int32_t kLastIndex = INT32_MAX - 8;

// The highest position "%n$" a format may use (ZQ_NL_ARGMAX).
inline constexpr int32_t kMaxPosition = 64;

// Marks of modifier combinations that do not change `len` but turn an L
// into a plain double for f (and that the named parser steps report).
//
// After z, j, t or wN (which fix an integer's width, whatever follows), the
// letters that follow matter to the float conversions alone, which ignore
// z, j and t: there kMarkBigL says that f reads a long double ("%jLf" as
// "%Lf", "%jLhf" as "%Lhf"), and kMarkSmallL that a letter ruled it out
// ("%jlf", "%jLLf").
enum : uint8_t { kMarkH = 1, kMarkBigL = 2, kMarkSmallL = 4 };

constexpr bool is_size_length(length len) {
    return len >= length::z;
}

// A position "%n$" or "*m$" that no argument can have: "0$", or one past
// every position a format may use.
inline constexpr int32_t kBadPosition = -1;

// The parser's working record: the directive being filled in, the marks,
// and what it recorded of positions. A "*" is not resolved by the parser:
// parse_directive stops at it (d.conv == '*', star_pos its "m$" or 0), the
// caller fetches the int and hands it to parse_star, and parsing resumes
// after the star.
struct parse_state {
    directive d;
    uint8_t marks = 0;
    bool positional = false; // a "%n$" or "*m$" was seen
    int32_t pos = 0;         // the argument's "n$", 0 for none, or kBadPosition
    int32_t star_pos = 0;    // the waiting star's "m$", 0 for none, or kBadPosition
};

// The steps of the parser, one per kind of character. parse_digits returns
// the index of the last digit of its run; parse_length says whether it took
// the next character too (ll, hh).
void parse_flag(parse_state &st, char c);
void parse_dot(parse_state &st);
void parse_star(parse_state &st, int value);
size_t parse_digits(parse_state &st, const char *format, size_t i);
// A length letter c (l, h, L, z, j, t) followed by `next`: true when the
// pair is one modifier (ll, hh) and next is consumed too.
bool parse_length(parse_state &st, char c, char next);

// The directive as printing sees it: an L spoilt by other modifiers reads as
// h; f after z, j or t reads the length the later letters give it.
directive finish(const parse_state &st);
// Whether c right after "%" closes the directive by itself: a letter that
// is not a length modifier (upper-case H, Z, J, T are letters too, but take
// the parser's road like everything else not listed here).
constexpr bool is_bare_conversion(char c) {
    char l = static_cast<char>(c | 0x20);
    return l >= 'a' && l <= 'z' && l != 'l' && l != 'h' && l != 'z' && l != 'j' && l != 't' &&
           c != 'w';
}

// The float conversions, whose L selects long double.
constexpr bool is_float_letter(char c) {
    switch (c) {
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G':
    case 'a':
    case 'A':
        return true;
    default:
        return false;
    }
}

// The same in place, without copying the record: the scanner's road.
inline const directive &settle(parse_state &st) {
    if (st.d.len == length::L && st.marks != 0)
        st.d.len = length::h;
    else if (is_size_length(st.d.len) && st.marks == kMarkBigL && is_float_letter(st.d.conv))
        st.d.len = length::L;
    return st.d;
}

// Parses the directive whose first character after "%" is format[i], or
// resumes it after a star. Returns the index of the character that stopped
// it: its letter, a "%" or the terminating NUL (st.d.conv says which), or a
// star waiting for its value (st.d.conv == '*'; with "*m$" the index of the
// "$"); SIZE_MAX when the directive runs as long as the index range.
// A digit run followed by "$" is the argument's position (st.pos), not a
// width or precision.
size_t parse_directive(parse_state &st, const char *format, size_t i);

// parse_directive to the end of the directive, stars included: each star's
// int comes from star(st), which returns false to stop (the result is then
// the star's index).
template <class StarFn>
[[gnu::always_inline]] inline size_t parse_whole(parse_state &st, const char *format, size_t i,
                                                 StarFn star) {
    size_t end = parse_directive(st, format, i);
    while (end != SIZE_MAX && st.d.conv == '*') {
        if (!star(st)) return end;
        end = parse_directive(st, format, end + 1);
    }
    return end;
}

} // namespace zq::engine
