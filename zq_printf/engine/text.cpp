// The c and s conversions and the padded percent sign.
#include "engine/convert.hpp"

#include <cstring>

namespace zq::engine {

// One character, NUL included, through the integer fill rule.
void put_character(sink &s, const directive &d, char c) {
    put_text_to_width(s, d, std::string_view(&c, 1));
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
    pad where = d.just == justify::left    ? pad::after
                : d.just == justify::zeros ? pad::zeros
                                           : pad::before;
    if (null && where == pad::zeros && d.precision != 0) where = pad::before;
    int64_t shown = static_cast<int64_t>(text.size());
    put_padded(s, d.width > shown ? d.width - shown : 0, where, {}, 0, text);
}

// "%" padded to the width: behind with "-", zeros in front with "0", spaces
// in front otherwise; the precision has no effect.
void put_percent(sink &s, const directive &d) {
    pad where = d.just == justify::left    ? pad::after
                : d.just == justify::zeros ? pad::zeros
                                           : pad::before;
    put_padded(s, d.width > 1 ? d.width - 1 : 0, where, {}, 0, "%");
}

} // namespace zq::engine
