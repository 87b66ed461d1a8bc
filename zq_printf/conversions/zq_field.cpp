// The field writer, the unsigned fetch and the heap-text builder shared by
// the integer, character and string conversions (see zq_field.hpp).
#include "conversions/zq_field.hpp"

#include <cstdlib>
#include <cstring>
#include <type_traits>

namespace zq::conv {

namespace {

// Neither this helper nor put_view checks for room. The caller must have established it, and
// chains the returned end pointer into the next piece.
char *put_run(char *p, char c, int64_t n) noexcept {
    for (int64_t k = 0; k < n; ++k)
        *p++ = c;
    return p;
}

char *put_view(char *p, std::string_view s) noexcept {
    copy_bytes(p, s.data(), s.size());
    return p + s.size();
}

} // namespace

void put_padded(t_data *list, int64_t fill, pad where, std::string_view prefix, int64_t zeros,
                std::string_view body) noexcept {
    // Negative counts become zero first, since the casts below would turn them into huge unsigned
    // totals.
    if (fill < 0) fill = 0;
    if (zeros < 0) zeros = 0;
    uint64_t total =
        prefix.size() + static_cast<uint64_t>(zeros) + body.size() + static_cast<uint64_t>(fill);
    // Zero fill joins the precision zeros, so it lands behind the prefix and the total stays the
    // same: "-" and "42" with fill 5 give "-0000042", 8 characters.
    if (where == pad::zeros) {
        zeros += fill;
        fill = 0;
    }
    if (fits_now(list, total)) { // the common case: the whole field fits the buffer
        char *p = list->buf + list->used;
        if (where == pad::before) p = put_run(p, ' ', fill);
        p = put_view(p, prefix);
        p = put_run(p, '0', zeros);
        p = put_view(p, body);
        if (where == pad::after) p = put_run(p, ' ', fill);
        // The direct writes bypass out_fill and out_bytes, so the buffer position and the running
        // count are advanced here by hand.
        list->used += static_cast<size_t>(total);
        list->ret += static_cast<int64_t>(total);
        return;
    }
    // The check covers the whole field, so a refused one leaves no partial output.
    if (!will_fit(list, total)) return;
    if (where == pad::before) out_fill(list, ' ', fill);
    out_bytes(list, prefix.data(), prefix.size());
    out_fill(list, '0', zeros);
    out_bytes(list, body.data(), body.size());
    if (where == pad::after) out_fill(list, ' ', fill);
}

void put_field(t_data *list, pad where, std::string_view prefix, int64_t zeros,
               std::string_view body) noexcept {
    // With width 6, precision 4 and value 42, zeros is 2 and length 4, which leaves a fill of 2: "
    // 0042".
    int64_t length = static_cast<int64_t>(prefix.size() + body.size()) + (zeros > 0 ? zeros : 0);
    put_padded(list, list->width > length ? list->width - length : 0, where, prefix, zeros, body);
}

uint64_t fetch_unsigned(const t_data *list, va_list *arg) noexcept {
    switch (list->length) {
    case 2:
        return va_arg(*arg, unsigned long);
    case 4:
        return va_arg(*arg, unsigned long long);
    case 3:
        // Variadic arguments narrower than int arrive promoted, so int is fetched and then cut:
        // 65537 becomes 1.
        return static_cast<uint16_t>(va_arg(*arg, int));
    case 5:
        return static_cast<uint8_t>(va_arg(*arg, int));
    case ZQ_LENGTH_Z:
        return va_arg(*arg, size_t);
    case ZQ_LENGTH_J:
        return va_arg(*arg, uintmax_t);
    case ZQ_LENGTH_T:
        return static_cast<std::make_unsigned_t<ptrdiff_t>>(va_arg(*arg, ptrdiff_t));
    default:
        return va_arg(*arg, unsigned int);
    }
}

char *digits_text(uint64_t value, int base, const char *table, int table_size) noexcept {
    if (base < 2 || base > table_size) return nullptr;
    char digits[kMaxDigits];
    char *end = digits + kMaxDigits;
    size_t n = to_digits(value, static_cast<unsigned>(base), table, end);
    // to_digits fills the array backwards, so the text starts n characters before end. With no
    // list, running out of memory shows only as the null result.
    return make_text(nullptr, {}, 0, std::string_view(end - n, n));
}

// Takes ownership of digits, which must not be null. "7" at precision 3 gets two zeros: "007".
char *precise_digits(t_data *list, char *digits) noexcept {
    std::string_view text(digits);
    precision_result r = apply_precision(list, text.size(), is_zero_text(text));
    char *result = make_text(list, {}, r.zeros, head(text, r.ndigits));
    // Freed only now because text is a view into it, and freed even when make_text failed.
    std::free(digits);
    return result;
}

char *make_text(t_data *list, std::string_view prefix, int64_t zeros,
                std::string_view body) noexcept {
    if (zeros < 0) zeros = 0;
    uint64_t n = prefix.size() + static_cast<uint64_t>(zeros) + body.size();
    // The bound keeps the extra byte for the terminator from wrapping the size to zero.
    char *text =
        n < SIZE_MAX ? static_cast<char *>(std::malloc(static_cast<size_t>(n) + 1)) : nullptr;
    if (text == nullptr) {
        if (list != nullptr) fail(list, ENOMEM);
        return nullptr;
    }
    char *p = text;
    // An empty view may carry a null pointer, which memcpy must not receive even for zero bytes.
    if (!prefix.empty()) std::memcpy(p, prefix.data(), prefix.size());
    p += prefix.size();
    std::memset(p, '0', static_cast<size_t>(zeros));
    p += zeros;
    if (!body.empty()) std::memcpy(p, body.data(), body.size());
    p[body.size()] = '\0';
    return text;
}

} // namespace zq::conv
