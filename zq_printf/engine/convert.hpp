// SPDX-License-Identifier: MIT
// The conversions and the rules they share. Every conversion reads its
// directive (never writes it), takes its argument and hands one field to
// the width writer (write_to_width, field.hpp); nothing is allocated.
#pragma once

#include "engine/args.hpp"
#include "engine/directive.hpp"
#include "engine/field.hpp"
#include "engine/float_value.hpp"
#include "engine/sink.hpp"

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zq::engine {

// ---- Rules ----

// The fill rule of the integer and character conversions: "0" fills with
// zeros unless the directive has a precision.
constexpr pad number_pad(const directive &d) {
    return pad_for(d.just, !d.has_precision);
}

// The precision rule of the integers: the value zero with an explicit
// precision of 0 prints no digit; otherwise zeros make up the digit count to
// the precision.
struct precision_result {
    size_t ndigits; // digits kept (0 or all)
    int64_t zeros;  // zeros in front of them
};
constexpr precision_result integer_precision(const directive &d, size_t ndigits,
                                             bool value_is_zero) {
    if (!d.has_precision) return {ndigits, 0};
    if (d.precision == 0 && value_is_zero) return {0, 0};
    int64_t n = static_cast<int64_t>(ndigits);
    return {ndigits, d.precision > n ? d.precision - n : 0};
}

// The sign of a signed number: "-" for a negative value, else the "+" or
// space flag; 0 for none.
constexpr char sign_char(const directive &d, bool negative) {
    if (negative) return '-';
    if (d.sign == sign_flag::plus) return '+';
    return d.sign == sign_flag::space ? ' ' : '\0';
}

// A sign character as the field's prefix: empty for none.
constexpr std::string_view sign_text(char c) {
    switch (c) {
    case '-':
        return "-";
    case '+':
        return "+";
    case ' ':
        return " ";
    default:
        return {};
    }
}

// The magnitude of a signed value; the most negative one has no positive
// counterpart, so it is taken in unsigned arithmetic.
constexpr uint64_t magnitude(long long v) {
    return v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
}

// The "#" rule of o: one zero in front unless the digits already start with
// one (which covers the zeros of a precision).
constexpr bool octal_needs_zero(const directive &d, std::string_view digits, int64_t zeros) {
    return d.hash && zeros == 0 && (digits.empty() || digits[0] != '0');
}

// The "#" rule of x, X, b and B: "0x", "0X", "0b" or "0B" in front of a
// value that is not zero.
constexpr std::string_view hex_prefix(const directive &d, bool value_is_zero) {
    if (!d.hash || value_is_zero) return {};
    switch (d.conv) {
    case 'X':
        return "0X";
    case 'b':
        return "0b";
    case 'B':
        return "0B";
    default:
        return "0x";
    }
}

// Length of the part of a finished text that stays in front of zero fill: a
// leading "-", "+" or space, or a leading "0x"/"0X".
constexpr size_t prefix_length(std::string_view text) {
    if (!text.empty() && (text[0] == '-' || text[0] == '+' || text[0] == ' ')) return 1;
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) return 2;
    return 0;
}

// A call that must leave the caller's frame behind (road::place, field.hpp):
// GCC makes `return f(...)` a jump by itself when the caller's locals are
// dead; clang only when told (the callee then has the caller's signature).
#if defined(__clang__)
#define ZQ_TAIL_CALL [[clang::musttail]]
#else
#define ZQ_TAIL_CALL
#endif

// ---- Arguments ----

// The next argument of a signed (d) or unsigned (u) integer conversion as
// d's length says (args.hpp): l, ll, z, j, t, wN, wfN their types; h (and
// L) keep the low 16 bits of an int, hh the low 8.
[[gnu::always_inline]] inline long long fetch_signed(const directive &d, va_list *ap) {
    return fetch(kind_of(d.len, 'd'), ap).i;
}
[[gnu::always_inline]] inline uint64_t fetch_unsigned(const directive &d, va_list *ap) {
    return fetch(kind_of(d.len, 'u'), ap).u;
}

// ---- Conversions ----

void put_signed(sink &s, const directive &d, long long value); // d, i
// A bare "%d" or "%u" of an int: no flags, width or precision, so no field
// to lay out; the digits go straight into the buffer when they fit.
void put_plain_int(sink &s, int value);
void put_plain_unsigned(sink &s, unsigned value);
void put_unsigned(sink &s, const directive &d, uint64_t value);  // u, o, x, X by d.conv
void put_binary(sink &s, const directive &d, uint64_t value);    // b, B
void put_pointer(sink &s, const directive &d, uint64_t address); // p
void put_character(sink &s, const directive &d, char c);         // c
void put_string(sink &s, const directive &d, const char *str);   // s (null: "(null)")
void put_percent(sink &s, const directive &d);                   // "%5%"
// lc and ls: the wide character or string as UTF-8 (wide.cpp); a value that
// is no Unicode scalar value fails the call with EILSEQ, nothing of the
// field written.
void put_wide_character(sink &s, const directive &d, uint32_t wc);
void put_wide_string(sink &s, const directive &d, const wchar_t *ws);
// n: the count so far, stored through `to` as the length says (count.cpp).
void store_count(const sink &s, const directive &d, void *to);

// The float conversions (f F e E g G a A) of a fetched argument: a.ld for
// the kind ldbl, else a.f. Defined in float_print.cpp (e and g lay out in
// float_styles.cpp).
void put_float(sink &s, const directive &d, const arg_value &a);
// The f, e and g conversions with their argument taken from *ap: double
// unless the length is L.
void convert_float(sink &s, const directive &d, va_list *ap);
void put_double(sink &s, const directive &d, double value);
// A decoded value of any format, through the exact road with room for every
// format's values: the tests' entry to each decoder (formats/any_value.cpp,
// in the tests' object library alone).
void put_value(sink &s, const directive &d, const fvalue &v);
// An IBM double-double: the exact sum hi + lo. print_pair is in
// formats/double_double.cpp, the library's where long double is
// double-double and the tests' elsewhere; put_double_double, the tests'
// entry with the two doubles, is in formats/any_value.cpp, in the tests'
// object library alone.
void put_double_double(sink &s, const directive &d, double hi, double lo);
void print_pair(sink &s, const directive &d, const fpair &p);

// Runs the conversion of d.conv (upper case selects the same conversion as
// lower case; X keeps its upper-case digits) on its argument, taken from
// *ap. Unknown letters print nothing and take nothing.
void convert(sink &s, const directive &d, va_list *ap);
// The same on an argument already fetched (the positional road).
void convert_value(sink &s, const directive &d, const arg_value &a);

// The positional road (positional.cpp), out of line: format() hands over
// at the first directive that has a position, `at` its "%" (no argument
// taken yet when the format is sound); s.whole is the whole format. Every
// entry's sink starts empty, so all of s's output is this format's.
void format_positional(sink &s, const char *at, va_list *ap);
// The same for a sink whose buffer stays its own across drains (the
// descriptor, callback and stream destinations): the road keeps its state
// at the end of that buffer, not on the stack.
void format_positional_in_buffer(sink &s, const char *at, va_list *ap);

// format(), which formats the whole format string into s, is in
// format.hpp.

} // namespace zq::engine
