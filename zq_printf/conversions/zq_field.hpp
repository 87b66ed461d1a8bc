// Shared internals of the integer, character and string conversions.
//
// A field is: fill, a sign or prefix, zeros, a body, fill. Every conversion
// describes its field with these pieces and hands it to put_padded, which
// streams it through the call buffer: the fill and the zeros are never held
// in memory, so a width or precision of INT_MAX costs no memory. The named
// step functions (which pass heap texts as their contracts say) and the
// allocation-free road of the conversion entries both go through the helpers
// here, so each rule lives in one place.
#pragma once

#include "core/zq_out.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zq::conv {

// Where a field's fill goes.
enum class pad : unsigned char {
    before, // spaces before the field (right-justified)
    after,  // spaces after the field ("-")
    zeros,  // zeros between the sign or prefix and the body ("0")
};

// The fill rule of the integer and character conversions: "-" left-justifies;
// "0" fills with zeros unless the directive has a precision; otherwise the
// field is right-justified with spaces.
constexpr pad number_pad(const t_data *list) noexcept {
    if (list->minus_null == '-') return pad::after;
    if (list->minus_null == '0' && list->point != '.') return pad::zeros;
    return pad::before;
}

// Writes `fill` fill characters placed by `where` around prefix, `zeros`
// zeros and body. The whole field is checked against INT_MAX before any of
// it is written. The body may hold NUL bytes.
void put_padded(t_data *list, int64_t fill, pad where, std::string_view prefix, int64_t zeros,
                std::string_view body) noexcept;

// The same field, padded to list->width (a width at or below its length adds
// nothing).
void put_field(t_data *list, pad where, std::string_view prefix, int64_t zeros,
               std::string_view body) noexcept;

// The first n characters of s (all of it when shorter), and what follows
// them. Unlike substr they cannot throw: the library has no C++ runtime.
constexpr std::string_view head(std::string_view s, size_t n) noexcept {
    return {s.data(), n < s.size() ? n : s.size()};
}
constexpr std::string_view tail(std::string_view s, size_t n) noexcept {
    return n < s.size() ? std::string_view(s.data() + n, s.size() - n)
                        : std::string_view(s.data() + s.size(), 0);
}

// Length of the part of a finished text that stays in front of zero fill: a
// leading "-", "+" or space, or a leading "0x"/"0X".
constexpr size_t prefix_length(std::string_view text) noexcept {
    if (!text.empty() && (text[0] == '-' || text[0] == '+' || text[0] == ' ')) return 1;
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) return 2;
    return 0;
}

// A finished text padded to list->width by the integer rule: what the width
// stage does with every text that reaches it.
inline void put_text_field(t_data *list, std::string_view text) noexcept {
    size_t p = prefix_length(text);
    put_field(list, number_pad(list), head(text, p), 0, tail(text, p));
}

inline constexpr char kLowerDigits[] = "0123456789abcdef";
inline constexpr char kUpperDigits[] = "0123456789ABCDEF";

// Room for the digits of any 64-bit value in any base from 2 up.
inline constexpr size_t kMaxDigits = 64;

// Decimal digits two at a time, the way every fast integer printer does: one
// division by 100 (a multiplication once compiled) per pair.
inline constexpr char kDigitPairs[] = "00010203040506070809"
                                      "10111213141516171819"
                                      "20212223242526272829"
                                      "30313233343536373839"
                                      "40414243444546474849"
                                      "50515253545556575859"
                                      "60616263646566676869"
                                      "70717273747576777879"
                                      "80818283848586878889"
                                      "90919293949596979899";

inline size_t to_decimal(uint64_t value, char *end) noexcept {
    char *p = end;
    while (value >= 100) {
        unsigned pair = static_cast<unsigned>(value % 100) * 2;
        value /= 100;
        *--p = kDigitPairs[pair + 1];
        *--p = kDigitPairs[pair];
    }
    if (value >= 10) {
        unsigned pair = static_cast<unsigned>(value) * 2;
        *--p = kDigitPairs[pair + 1];
        *--p = kDigitPairs[pair];
    } else {
        *--p = static_cast<char>('0' + value);
    }
    return static_cast<size_t>(end - p);
}

// Digits of a power-of-two base: shifts and masks, no division.
inline size_t to_pow2_digits(uint64_t value, unsigned bits, const char *table, char *end) noexcept {
    char *p = end;
    const uint64_t mask = (uint64_t{1} << bits) - 1;
    do {
        *--p = table[value & mask];
        value >>= bits;
    } while (value != 0);
    return static_cast<size_t>(end - p);
}

// Writes the digits of value in base (2..16, from table) backwards so that
// they end just before `end`; returns their count. Zero has one digit. The
// conversions pass constant bases, so the dispatch folds away when inlined.
inline size_t to_digits(uint64_t value, unsigned base, const char *table, char *end) noexcept {
    switch (base) {
    case 10:
        if (table[0] == '0' && table[9] == '9') return to_decimal(value, end);
        break;
    case 8:
        return to_pow2_digits(value, 3, table, end);
    case 16:
        return to_pow2_digits(value, 4, table, end);
    default:
        break;
    }
    char *p = end;
    do {
        *--p = table[value % base];
        value /= base;
    } while (value != 0);
    return static_cast<size_t>(end - p);
}

// The precision rule: the value zero with an explicit precision of 0 prints
// no digit; otherwise zeros make up the digit count to the precision.
struct precision_result {
    size_t ndigits; // digits kept (0 or all)
    int64_t zeros;  // zeros in front of them
};
constexpr precision_result apply_precision(const t_data *list, size_t ndigits,
                                           bool value_is_zero) noexcept {
    if (list->point != '.') return {ndigits, 0};
    if (list->accuracy == 0 && value_is_zero) return {0, 0};
    int64_t n = static_cast<int64_t>(ndigits);
    return {ndigits, list->accuracy > n ? list->accuracy - n : 0};
}

// True when the digits spell the value zero.
constexpr bool is_zero_text(std::string_view digits) noexcept {
    return !digits.empty() && digits.find_first_not_of('0') == std::string_view::npos;
}

// The precision step of an unsigned digit text: a new text with the zeros the
// precision asks for (or no digit for zero at precision 0); frees `digits`.
char *precise_digits(t_data *list, char *digits) noexcept;

// The sign of a signed decimal: "-" for a negative value, else the "+" or
// space flag; 0 for none.
constexpr char sign_for(const t_data *list, bool negative) noexcept {
    if (negative) return '-';
    return list->plus_space == '+' || list->plus_space == ' ' ? list->plus_space : '\0';
}

// The "#" rule of o: one zero in front unless the text already starts with one
// (which covers the zeros of a precision).
constexpr bool octal_needs_zero(const t_data *list, std::string_view digits,
                                int64_t zeros) noexcept {
    return list->hash == '#' && zeros == 0 && (digits.empty() || digits[0] != '0');
}

// The "#" rule of x and X: "0x"/"0X" in front of a value that is not zero.
constexpr std::string_view hex_prefix(const t_data *list, bool value_is_zero) noexcept {
    if (list->hash != '#' || value_is_zero) return {};
    return list->type == 'X' ? std::string_view("0X") : std::string_view("0x");
}

// How much of a string field's text is printed: all of its list->len
// characters, or no more than the precision when one is present.
constexpr int64_t shown_length(const t_data *list) noexcept {
    if (list->point != '.') return list->len;
    return list->accuracy < list->len ? list->accuracy : list->len;
}

// The next unsigned argument as the length code names it: l and ll take
// 64 bits, h keeps the low 16 bits of the int argument, hh the low 8 (L
// shares the code of h), no modifier takes an unsigned int.
uint64_t fetch_unsigned(const t_data *list, va_list *arg) noexcept;

// The digits of value in base from table (which holds table_size digits) as
// a new heap text; null for a base the table cannot serve (no division by
// zero, no endless loop) or when memory runs out.
char *digits_text(uint64_t value, int base, const char *table, int table_size) noexcept;

// A new heap text: prefix, `zeros` zeros, body. Null (and the call failed
// with ENOMEM when list is given) when memory runs out.
char *make_text(t_data *list, std::string_view prefix, int64_t zeros,
                std::string_view body) noexcept;

// A text handed to a step as null means an earlier step ran out of memory.
inline bool lost_text(t_data *list, const char *text) noexcept {
    if (text != nullptr) return false;
    fail(list, ENOMEM);
    return true;
}

} // namespace zq::conv
