// SPDX-License-Identifier: MIT
// The conversions' named steps and the engine.
//
// The steps pass heap texts as their contracts say; every rule they apply
// (fill, precision, sign, prefixes) and every byte they write comes from the
// engine (engine/convert.hpp, engine/field.hpp): these helpers only read the
// record's directive fields and lend its buffer to the engine.
#pragma once

#include "core/zq_out.hpp"
#include "engine/digits.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zq::conv {

using engine::pad;

inline pad number_pad(const t_data *list) {
    return engine::number_pad(directive_of(list));
}

// Writes `fill` fill characters placed by `where` around prefix, `zeros`
// zeros and body. The whole field is checked against INT_MAX before any of
// it is written. The body may hold NUL bytes.
inline void put_padded(t_data *list, int64_t fill, pad where, std::string_view prefix,
                       int64_t zeros, std::string_view body) {
    record_sink out(list);
    put_counted_fill(out, fill, where, prefix, zeros, body);
}

// The first n characters of s (all of it when shorter), and what follows.
constexpr std::string_view head(std::string_view s, size_t n) {
    return {s.data(), n < s.size() ? n : s.size()};
}
constexpr std::string_view tail(std::string_view s, size_t n) {
    return n < s.size() ? std::string_view(s.data() + n, s.size() - n)
                        : std::string_view(s.data() + s.size(), 0);
}

using engine::kLowerDigits;
using engine::kMaxDigits;
using engine::kUpperDigits;
using engine::precision_result;
using engine::prefix_length;
using engine::to_digits;

inline precision_result apply_precision(const t_data *list, size_t ndigits, bool value_is_zero) {
    return engine::integer_precision(directive_of(list), ndigits, value_is_zero);
}

// True when the digits spell the value zero.
constexpr bool is_zero_text(std::string_view digits) {
    return !digits.empty() && digits.find_first_not_of('0') == std::string_view::npos;
}

// The precision step of an unsigned digit text: a new text with the zeros the
// precision asks for (or no digit for zero at precision 0); frees `digits`.
char *precise_digits(t_data *list, char *digits);

inline char sign_for(const t_data *list, bool negative) {
    return engine::sign_char(directive_of(list), negative);
}

inline bool octal_needs_zero(const t_data *list, std::string_view digits, int64_t zeros) {
    return engine::octal_needs_zero(directive_of(list), digits, zeros);
}

inline std::string_view hex_prefix(const t_data *list, bool value_is_zero) {
    return engine::hex_prefix(directive_of(list), value_is_zero);
}

// How much of a string field's text is printed: all of its list->len
// characters, or no more than the precision when one is present.
constexpr int64_t shown_length(const t_data *list) {
    if (list->point != '.') return list->len;
    return list->accuracy < list->len ? list->accuracy : list->len;
}

// The digits of value in base from table (which holds table_size digits) as
// a new heap text; null for a base the table cannot serve or when memory
// runs out.
char *digits_text(uint64_t value, int base, const char *table, int table_size);

// A new heap text: prefix, `zeros` zeros, body, written by the engine's
// field writer. Null (and the call failed with ENOMEM when list is given)
// when memory runs out.
char *make_text(t_data *list, std::string_view prefix, int64_t zeros, std::string_view body);

// A text handed to a step as null means an earlier step ran out of memory.
inline bool lost_text(t_data *list, const char *text) {
    if (text != nullptr) return false;
    fail(list, ENOMEM);
    return true;
}

} // namespace zq::conv
