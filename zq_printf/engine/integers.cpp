// SPDX-License-Identifier: MIT
// The integer conversions: d and i (signed decimal), u, o, x, X, b, B and p.
#include "engine/convert.hpp"
#include "engine/digits.hpp"

#include <type_traits>

namespace zq::engine {
namespace {

static_assert(sizeof(intmax_t) <= sizeof(long long) && sizeof(ptrdiff_t) <= sizeof(long long) &&
                  sizeof(size_t) <= sizeof(uint64_t),
              "every length's value fits the 64-bit road");

} // namespace

// Each conversion is written once, as a template over its two roads: the
// usual one (put_..., road::place), which writes the field in place, and the
// streaming road (stream_..., road::stream), out of line, which the usual
// one reaches by a tail call when the field does not fit the buffer now. The
// streaming road works the digits out again: that costs little next to
// the drain, and the usual road's frame is gone while the field streams.
namespace {

template <road R>
[[gnu::always_inline]] inline bool signed_field(sink &s, const directive &d, long long value) {
    uint64_t mag = magnitude(value);
    char digits[kIntDigits];
    char *end = digits + kIntDigits;
    size_t n = to_decimal(mag, end);
    precision_result r = integer_precision(d, n, mag == 0);
    field f{sign_text(sign_char(d, value < 0)), static_cast<uint64_t>(r.zeros)};
    return write_to_width<R>(s, d.width, number_pad(d), f,
                             text_body{std::string_view(end - n, r.ndigits)});
}

[[gnu::noinline]] void stream_signed(sink &s, const directive &d, long long value) {
    (void)signed_field<road::stream>(s, d, value);
}

} // namespace

void put_signed(sink &s, const directive &d, long long value) {
    if (signed_field<road::place>(s, d, value)) return;
    ZQ_TAIL_CALL return stream_signed(s, d, value);
}

namespace {

static_assert(sizeof(int) == 4, "an int has 32 bits");

// The sign (when asked) and the digits of mag, or false when the buffer has
// no room for them now.
bool put_plain(sink &s, bool negative, uint32_t mag) {
    constexpr size_t kLongest = 11; // "-2147483648"
    if (!fits_now(s, kLongest)) return false;
    char *p = s.buf + s.used;
    *p = '-';
    size_t total = put_decimal32(p + negative, mag) + negative;
    s.used += total;
    s.count += static_cast<int64_t>(total);
    return true;
}

} // namespace

void put_plain_int(sink &s, int value) {
    if (put_plain(s, value < 0, static_cast<uint32_t>(magnitude(value)))) return;
    directive d;
    d.conv = 'd';
    put_signed(s, d, value);
}

void put_plain_unsigned(sink &s, unsigned value) {
    if (put_plain(s, false, value)) return;
    directive d;
    d.conv = 'u';
    put_unsigned(s, d, value);
}

namespace {

template <road R>
[[gnu::always_inline]] inline bool unsigned_field(sink &s, const directive &d, uint64_t value) {
    char digits[kIntDigits];
    char *end = digits + kIntDigits;
    size_t n;
    std::string_view prefix;
    switch (d.conv) {
    case 'o':
    case 'O':
        n = to_pow2_digits(value, 3, kLowerDigits, end);
        break;
    case 'x':
        n = to_pow2_digits(value, 4, kLowerDigits, end);
        prefix = hex_prefix(d, value == 0);
        break;
    case 'X':
        n = to_pow2_digits(value, 4, kUpperDigits, end);
        prefix = hex_prefix(d, value == 0);
        break;
    default:
        n = to_decimal(value, end);
        break;
    }
    precision_result r = integer_precision(d, n, value == 0);
    std::string_view body(end - n, r.ndigits);
    int64_t zeros = r.zeros;
    if ((d.conv == 'o' || d.conv == 'O') && octal_needs_zero(d, body, zeros)) ++zeros;
    field f{prefix, static_cast<uint64_t>(zeros)};
    return write_to_width<R>(s, d.width, number_pad(d), f, text_body{body});
}

// b and B (C23): the 64 binary digits a value may have get a frame of their
// own, so that the other conversions keep their small one.
template <road R>
[[gnu::always_inline]] inline bool binary_field(sink &s, const directive &d, uint64_t value) {
    char digits[kMaxDigits];
    char *end = digits + kMaxDigits;
    size_t n = to_pow2_digits(value, 1, kLowerDigits, end);
    precision_result r = integer_precision(d, n, value == 0);
    field f{hex_prefix(d, value == 0), static_cast<uint64_t>(r.zeros)};
    return write_to_width<R>(s, d.width, number_pad(d), f,
                             text_body{std::string_view(end - n, r.ndigits)});
}

[[gnu::noinline]] void stream_binary(sink &s, const directive &d, uint64_t value) {
    (void)binary_field<road::stream>(s, d, value);
}

template <road R>
[[gnu::always_inline]] inline bool pointer_field(sink &s, const directive &d, uint64_t address) {
    char digits[kIntDigits];
    char *end = digits + kIntDigits;
    size_t n = to_pow2_digits(address, 4, kLowerDigits, end);
    precision_result r = integer_precision(d, n, address == 0);
    field f{"0x", static_cast<uint64_t>(r.zeros)};
    return write_to_width<R>(s, d.width, number_pad(d), f,
                             text_body{std::string_view(end - n, r.ndigits)});
}

[[gnu::noinline]] void stream_unsigned(sink &s, const directive &d, uint64_t value) {
    (void)unsigned_field<road::stream>(s, d, value);
}

[[gnu::noinline]] void stream_pointer(sink &s, const directive &d, uint64_t address) {
    (void)pointer_field<road::stream>(s, d, address);
}

} // namespace

void put_unsigned(sink &s, const directive &d, uint64_t value) {
    if (unsigned_field<road::place>(s, d, value)) return;
    ZQ_TAIL_CALL return stream_unsigned(s, d, value);
}

void put_binary(sink &s, const directive &d, uint64_t value) {
    if (binary_field<road::place>(s, d, value)) return;
    ZQ_TAIL_CALL return stream_binary(s, d, value);
}

void put_pointer(sink &s, const directive &d, uint64_t address) {
    if (pointer_field<road::place>(s, d, address)) return;
    ZQ_TAIL_CALL return stream_pointer(s, d, address);
}

} // namespace zq::engine
