// The c and s conversions and the padded percent sign.
#include "engine/convert.hpp"

#include <cstring>

namespace zq::engine {

// One character, NUL included, through the integer fill rule: a "-", "+" or
// space character stays in front of zero fill, as a sign would.
void put_character(sink &s, const directive &d, char c) {
    bool sign = prefix_length(std::string_view(&c, 1)) != 0;
    put_to_width(s, d.width, number_pad(d), std::string_view(&c, sign), 0,
                 std::string_view(&c, !sign));
}

// The string up to the precision (no byte past it is read, so an array
// without a terminator prints safely), padded to the width: zeros in front
// with "0" (precision or not), spaces behind with "-", else spaces in front.
// The null pointer prints as the string "(null)", except that with a
// precision above 0 the "0" flag pads with spaces.
void put_string(sink &s, const directive &d, const char *str) {
    static constexpr char kNull[] = "(null)";
    bool null = str == nullptr;
    if (null) str = kNull;
    size_t max = d.has_precision ? static_cast<size_t>(d.precision) : SIZE_MAX;
    std::string_view text(str, null ? (max < 6 ? max : 6) : strnlen(str, max));
    pad where = pad_for(d.just, !null || d.precision == 0);
    put_to_width(s, d.width, where, {}, 0, text);
}

// "%" padded to the width: behind with "-", zeros in front with "0", spaces
// in front otherwise; the precision has no effect.
void put_percent(sink &s, const directive &d) {
    put_to_width(s, d.width, pad_for(d.just, true), {}, 0, "%");
}

} // namespace zq::engine
