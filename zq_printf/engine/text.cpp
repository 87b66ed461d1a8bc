// SPDX-License-Identifier: MIT
// The c and s conversions and the padded percent sign.
#include "engine/convert.hpp"

#include <cstring>

namespace zq::engine {

// Each conversion is written once, as a template over its two roads (see
// integers.cpp): the usual one writes the field in place and reaches the
// streaming road by a tail call when the field does not fit the buffer now.
namespace {

template <road R>
[[gnu::always_inline]] inline bool character_field(sink &s, const directive &d, char c) {
    bool sign = prefix_length(std::string_view(&c, 1)) != 0;
    field f{std::string_view(&c, sign)};
    return write_to_width<R>(s, d.width, number_pad(d), f, text_body{std::string_view(&c, !sign)});
}

// The text of a string and where its fill goes: the precision caps what is
// read (no byte past it, so an array without a terminator prints safely);
// the null pointer prints as "(null)", and with a precision above 0 the "0"
// flag pads it with spaces.
struct string_text {
    std::string_view text;
    pad where;
};
[[gnu::always_inline]] inline string_text text_of(const directive &d, const char *str) {
    static constexpr char kNull[] = "(null)";
    bool null = str == nullptr;
    if (null) str = kNull;
    size_t max = d.has_precision ? static_cast<size_t>(d.precision) : SIZE_MAX;
    std::string_view text(str, null ? (max < 6 ? max : 6) : strnlen(str, max));
    return {text, pad_for(d.just, !null || d.precision == 0)};
}

template <road R> [[gnu::always_inline]] inline bool percent_field(sink &s, const directive &d) {
    field f;
    return write_to_width<R>(s, d.width, pad_for(d.just, true), f, text_body{"%"});
}

[[gnu::noinline]] void stream_character(sink &s, const directive &d, char c) {
    (void)character_field<road::stream>(s, d, c);
}

// A string's streaming road measures the string again: it runs only when
// the field does not fit what is left of the buffer, next to which the
// second strnlen costs little.
[[gnu::noinline]] void stream_string(sink &s, const directive &d, const char *str) {
    string_text t = text_of(d, str);
    field f;
    write_to_width<road::stream>(s, d.width, t.where, f, text_body{t.text});
}

[[gnu::noinline]] void stream_percent(sink &s, const directive &d) {
    (void)percent_field<road::stream>(s, d);
}

} // namespace

// One character, NUL included, through the integer fill rule: a "-", "+" or
// space character stays in front of zero fill, as a sign would.
void put_character(sink &s, const directive &d, char c) {
    if (character_field<road::place>(s, d, c)) return;
    ZQ_TAIL_CALL return stream_character(s, d, c);
}

// The string up to the precision, padded to the width: zeros in front with
// "0" (precision or not), spaces behind with "-", else spaces in front.
void put_string(sink &s, const directive &d, const char *str) {
    string_text t = text_of(d, str);
    field f;
    if (write_to_width<road::place>(s, d.width, t.where, f, text_body{t.text})) return;
    ZQ_TAIL_CALL return stream_string(s, d, str);
}

// "%" padded to the width: behind with "-", zeros in front with "0", spaces
// in front otherwise; the precision has no effect.
void put_percent(sink &s, const directive &d) {
    if (percent_field<road::place>(s, d)) return;
    ZQ_TAIL_CALL return stream_percent(s, d);
}

} // namespace zq::engine
