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

void put_decoded(sink &s, const directive &d, const fvalue &v, int min_exp) {
    if (v.kind == fkind::nan || v.kind == fkind::inf) return put_special(s, d, v);
    if (v.kind == fkind::zero) return put_zero(s, d, v.negative);
    uint64_t w[2] = {v.lo, v.hi};
    binary b{w, v.hi != 0 ? 2 : 1, v.exp2};
    print_hex<kValueDigits>(s, d, v.negative, b, min_exp);
}

} // namespace

void put_hex_double(sink &s, const directive &d, double value) {
    put_decoded(s, d, decode_double(value), kDoubleMinExp);
}

#if ZQ_LD_FORMAT == ZQ_LD_DOUBLE_DOUBLE
void put_hex_long_double(sink &s, const directive &d, long double value) {
    print_hex_pair(s, d, decode_long_double_pair(value));
}
#else
void put_hex_long_double(sink &s, const directive &d, long double value) {
    constexpr int kMinExp = ZQ_LD_FORMAT == ZQ_LD_DOUBLE ? kDoubleMinExp : kWideMinExp;
    put_decoded(s, d, decode_long_double(value), kMinExp);
}
#endif

void put_hex_value(sink &s, const directive &d, const fvalue &v, int min_exp) {
    put_decoded(s, d, v, min_exp);
}

void put_hex_float(sink &s, const directive &d, const arg_value &a) {
    if (kind_of(d) == arg_kind::ldbl)
        put_hex_long_double(s, d, a.ld);
    else
        put_hex_double(s, d, a.f);
}

} // namespace zq::engine
