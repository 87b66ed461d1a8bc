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

// The length modifier. L alone selects long double for f; on the integer
// conversions it reads like h.
enum class length : uint8_t { none, hh, h, l, ll, L, z, j, t };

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

// Marks of modifier combinations that do not change `len` but turn an L
// into a plain double for f (and that the named parser steps report).
//
// After z, j or t (which fix an integer's width, whatever follows), the
// letters that follow matter to f alone, which ignores z, j and t: there
// kMarkBigL says that f reads a long double ("%jLf" as "%Lf", "%jLhf" as
// "%Lhf"), and kMarkSmallL that a letter ruled it out ("%jlf", "%jLLf").
enum : uint8_t { kMarkH = 1, kMarkBigL = 2, kMarkSmallL = 4 };

constexpr bool is_size_length(length len) {
    return len == length::z || len == length::j || len == length::t;
}

// The parser's working record: the directive being filled in and the marks.
struct parse_state {
    directive d;
    uint8_t marks = 0;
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
    return l >= 'a' && l <= 'z' && l != 'l' && l != 'h' && l != 'z' && l != 'j' && l != 't';
}

// The letters that read a float (and a long double after L).
constexpr bool is_float_conversion(char c) {
    char l = static_cast<char>(c | 0x20);
    return l == 'f' || l == 'e' || l == 'g' || l == 'a';
}

// The same in place, without copying the record: the scanner's road.
inline const directive &settle(parse_state &st) {
    if (st.d.len == length::L && st.marks != 0)
        st.d.len = length::h;
    else if (is_size_length(st.d.len) && st.marks == kMarkBigL && is_float_conversion(st.d.conv))
        st.d.len = length::L;
    return st.d;
}

// Parses the directive whose first character after "%" is format[i]. Stars
// take their int arguments from ap. Returns the index of the character that
// closed it (its letter, a "%", or the terminating NUL; st.d.conv says
// which), or npos when the directive runs as long as the index range.
size_t parse_directive(parse_state &st, const char *format, size_t i, va_list *ap);

} // namespace zq::engine
