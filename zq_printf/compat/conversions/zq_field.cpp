// SPDX-License-Identifier: MIT
// The heap texts of the named steps, written by the engine's field writer.
#include "conversions/zq_field.hpp"

#include <cstdlib>
#include <cstring>

namespace zq::conv {

char *digits_text(uint64_t value, int base, const char *table, int table_size) {
    // A base larger than the table would index past its end, so zq_conversion_o, whose table holds
    // 8 digits, gives null for base 10.
    if (base < 2 || base > table_size) return nullptr;
    char digits[kMaxDigits];
    char *end = digits + kMaxDigits;
    size_t n = to_digits(value, static_cast<unsigned>(base), table, end);
    // The digits sit against the end of the buffer, so the text starts n characters before it.
    // With no list, a failure shows only as the null result.
    return make_text(nullptr, {}, 0, std::string_view(end - n, n));
}

char *precise_digits(t_data *list, char *digits) {
    std::string_view text(digits);
    precision_result r = apply_precision(list, text.size(), is_zero_text(text));
    char *result = make_text(list, {}, r.zeros, head(text, r.ndigits));
    // The view `text` points into `digits`, so the free has to wait until make_text has copied
    // from it. It happens even when the result is null.
    std::free(digits);
    return result;
}

char *make_text(t_data *list, std::string_view prefix, int64_t zeros, std::string_view body) {
    engine::field f{prefix, zeros > 0 ? static_cast<uint64_t>(zeros) : 0};
    uint64_t n = engine::field_size(f, body.size());
    // The bound keeps n + 1 from wrapping; a larger n takes the ENOMEM path without calling
    // malloc.
    char *text =
        n < SIZE_MAX / 2 ? static_cast<char *>(std::malloc(static_cast<size_t>(n) + 1)) : nullptr;
    if (text == nullptr) {
        if (list != nullptr) fail(list, ENOMEM);
        return nullptr;
    }
    if (n > INT_MAX) { // no call could print it
        std::free(text);
        if (list != nullptr) fail(list, EOVERFLOW);
        return nullptr;
    }
    engine::sink s; // exactly the text's size: it never drains
    s.buf = text;
    // One byte beyond the text leaves room for the NUL: "-", two zeros and "42" make n = 5 and a
    // capacity of 6.
    s.cap = static_cast<size_t>(n) + 1;
    engine::write_to_width<engine::road::any>(s, 0, engine::pad::before, f,
                                              engine::text_body{body});
    text[s.used] = '\0';
    return text;
}

} // namespace zq::conv
