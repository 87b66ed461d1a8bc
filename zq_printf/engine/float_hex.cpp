// SPDX-License-Identifier: MIT
// The a and A conversions (float_hex.hpp) of double and of the decoded long
// double formats: one or two words of significand, whose digits
// float_hex_digits.hpp reads and rounds. Double-double's exact sum is in
// formats/hex_double_double.cpp.
#include "engine/float_hex.hpp"

#include "engine/float_hex_digits.hpp"

namespace zq::engine {
namespace {

using namespace hex;

// Digits of a fraction: 53 bits; 64; 113; 128 for any decoded value, and
// those of a subnormal, whose leading digit sits above its bits.
constexpr size_t kValueDigits = 40;

// The short road of print_hex for a significand m of one word (double,
// x87) whose leading digit sits in that word: the fraction bits shifted to
// the top of a word, so that each digit is a shift and the rest below the
// precision one more. False, with nothing written, when the leading digit
// sits above the word (a subnormal of a wider format).
[[gnu::noinline]] bool print_hex_word(sink &s, const directive &d, bool negative, uint64_t m,
                                      int32_t exp2, int min_exp) {
    const int t = 63 - __builtin_clzll(m);
    int64_t x = static_cast<int64_t>(t) + exp2;
    int64_t lead_at = t;
    if (x < min_exp) {
        x = min_exp;
        lead_at = min_exp - static_cast<int64_t>(exp2);
        if (lead_at > 63) return false;
    }
    unsigned lead = lead_at == t ? 1 : 0;
    // the fraction, its first digit in the top four bits
    uint64_t f = lead_at == 0 ? 0 : m << (64 - lead_at);
    unsigned needed = f == 0 ? 0 : (64 - static_cast<unsigned>(__builtin_ctzll(f)) + 3) / 4;
    uint64_t p = d.has_precision ? static_cast<uint64_t>(d.precision) : needed;
    unsigned kept = needed;
    if (p < needed) {
        kept = static_cast<unsigned>(p); // below 16
        uint64_t rest = f << (4 * kept);
        uint64_t digits = kept == 0 ? 0 : f >> (64 - 4 * kept);
        bool tie_goes_up = kept > 0 || (lead & 1u) != 0;
        if ((rest >> 63) != 0 && ((rest << 1) != 0 || tie_goes_up)) {
            if (kept > 0 && (++digits >> (4 * kept)) == 0) {
                // the carry stayed in the kept digits
            } else {
                digits = 0;
                if (++lead == 2) { // 0x1.ff.. to 0x2.00..: one binade up
                    lead = 1;
                    ++x;
                }
            }
        }
        f = kept == 0 ? 0 : digits << (64 - 4 * kept);
    }
    const bool upper = d.conv == 'A';
    const char *hex = upper ? kUpperDigits : kLowerDigits;
    uint64_t zeros = p - kept;
    char text[18];
    size_t n = 0;
    text[n++] = hex[lead];
    if (kept > 0 || zeros > 0 || d.hash) text[n++] = '.';
    for (unsigned k = 0; k < kept; ++k, f <<= 4)
        text[n++] = hex[f >> 60];
    char room[24];
    put_hex_field(s, d, negative, std::string_view(text, n), zeros, exponent_text(room, upper, x));
    return true;
}

} // namespace

void put_hex_value(sink &s, const directive &d, const fvalue &v, int min_exp) {
    if (v.kind == fkind::nan || v.kind == fkind::inf) return put_special(s, d, v);
    if (v.kind == fkind::zero) return put_zero(s, d, v.negative);
    if (v.hi == 0 && print_hex_word(s, d, v.negative, v.lo, v.exp2, min_exp)) return;
    uint64_t w[2] = {v.lo, v.hi};
    binary b{w, v.hi != 0 ? 2 : 1, v.exp2};
    print_hex<kValueDigits>(s, d, v.negative, b, min_exp);
}

namespace {

void put_hex_double(sink &s, const directive &d, double value) {
    put_hex_value(s, d, decode_double(value), kDoubleMinExp);
}

#if ZQ_LD_FORMAT == ZQ_LD_DOUBLE_DOUBLE
void put_hex_long_double(sink &s, const directive &d, long double value) {
    print_hex_pair(s, d, decode_long_double_pair(value));
}
#else
void put_hex_long_double(sink &s, const directive &d, long double value) {
    constexpr int kMinExp = ZQ_LD_FORMAT == ZQ_LD_DOUBLE ? kDoubleMinExp : kWideMinExp;
    put_hex_value(s, d, decode_long_double(value), kMinExp);
}
#endif

} // namespace

void put_hex_float(sink &s, const directive &d, const arg_value &a) {
    if (kind_of(d) == arg_kind::ldbl)
        put_hex_long_double(s, d, a.ld);
    else
        put_hex_double(s, d, a.f);
}

} // namespace zq::engine
