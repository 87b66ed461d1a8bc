// SPDX-License-Identifier: MIT
// The road of e and g by an approximate power of ten (scaled_digits)
// against the exact expansion: its table entry by entry against exact
// big-integer arithmetic; its digits and rounding on random values of 1
// to 128 significand bits from the lowest to the highest binade of the
// 15-bit exponent formats; its declines on exact ties and its decisions on
// near-ties built to lie 10^-b of a unit from a half (digits 5000...0 or
// 4999...9 behind the kept ones, then more); and the long double printer,
// which takes the road, against put_value, which never does, at every
// precision from 0 past the road's reach. The seeds are fixed.
#include "engine/convert.hpp"
#include "engine/float_decimal.hpp"
#include "engine/float_scaled.hpp"
#include "engine/float_value.hpp"
#include "engine/pow5_wide.hpp"
#include "engine_text.hpp"
#include "finite_value.hpp"
#include "zq_printf.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using zq::engine::fkind;
using zq::engine::fvalue;

// A nonnegative integer in 32-bit words, the lowest first: just what the
// checks need, all of it exact.
struct big {
    std::vector<uint32_t> w;

    static big of(uint64_t v) {
        big b;
        b.w = {static_cast<uint32_t>(v), static_cast<uint32_t>(v >> 32)};
        b.trim();
        return b;
    }
    void trim() {
        while (!w.empty() && w.back() == 0)
            w.pop_back();
    }
    void times(uint32_t m) {
        uint64_t carry = 0;
        for (auto &x : w) {
            uint64_t t = uint64_t{x} * m + carry;
            x = static_cast<uint32_t>(t);
            carry = t >> 32;
        }
        if (carry != 0) w.push_back(static_cast<uint32_t>(carry));
    }
    void plus(const big &o) {
        uint64_t carry = 0;
        if (w.size() < o.w.size()) w.resize(o.w.size(), 0);
        for (size_t i = 0; i < w.size(); ++i) {
            uint64_t t = uint64_t{w[i]} + (i < o.w.size() ? o.w[i] : 0) + carry;
            w[i] = static_cast<uint32_t>(t);
            carry = t >> 32;
        }
        if (carry != 0) w.push_back(static_cast<uint32_t>(carry));
    }
    // floor division by d; returns the remainder
    uint32_t divide(uint32_t d) {
        uint64_t r = 0;
        for (size_t i = w.size(); i-- > 0;) {
            uint64_t t = (r << 32) | w[i];
            w[i] = static_cast<uint32_t>(t / d);
            r = t % d;
        }
        trim();
        return static_cast<uint32_t>(r);
    }
    void shift_left(size_t bits) {
        big r;
        r.w.assign(bits / 32, 0);
        uint32_t carry = 0;
        const unsigned s = bits % 32;
        for (uint32_t x : w) {
            r.w.push_back(s == 0 ? x : (x << s) | carry);
            carry = s == 0 ? 0 : x >> (32 - s);
        }
        r.w.push_back(carry);
        r.trim();
        *this = r;
    }
    void shift_right(size_t bits) {
        big r;
        const size_t q = bits / 32;
        const unsigned s = bits % 32;
        for (size_t i = q; i < w.size(); ++i) {
            uint32_t hi = i + 1 < w.size() ? w[i + 1] : 0;
            r.w.push_back(s == 0 ? w[i] : (w[i] >> s) | (hi << (32 - s)));
        }
        r.trim();
        *this = r;
    }
    size_t bit_length() const {
        if (w.empty()) return 0;
        return 32 * (w.size() - 1) + (32 - static_cast<size_t>(__builtin_clz(w.back())));
    }
    uint64_t word64(size_t i) const {
        uint64_t lo = 2 * i < w.size() ? w[2 * i] : 0;
        uint64_t hi = 2 * i + 1 < w.size() ? w[2 * i + 1] : 0;
        return lo | (hi << 32);
    }
    friend int compare(const big &a, const big &b) {
        if (a.w.size() != b.w.size()) return a.w.size() < b.w.size() ? -1 : 1;
        for (size_t i = a.w.size(); i-- > 0;)
            if (a.w[i] != b.w[i]) return a.w[i] < b.w[i] ? -1 : 1;
        return 0;
    }
};

big pow5(int k) {
    big p = big::of(1);
    for (; k >= 13; k -= 13)
        p.times(1220703125u); // 5^13
    for (; k > 0; --k)
        p.times(5);
    return p;
}

big entry_value(const zq::engine::pow5_wide &e) {
    big t;
    for (uint64_t x : e.w) {
        t.w.push_back(static_cast<uint32_t>(x));
        t.w.push_back(static_cast<uint32_t>(x >> 32));
    }
    t.trim();
    return t;
}

// Every entry: T * 2^b <= 5^q < (T + 1) * 2^b with T's top bit at 255;
// for q >= 0 T is 5^q's top 256 bits, for q < 0 T * 5^-q <= 2^-b < (T + 1) * 5^-q.
TEST(FloatScaled, EveryTableEntryIsTheExactPowerCut) {
    using namespace zq::engine;
    constexpr int kCount = kPow5WideHigh - kPow5WideLow + 1;
    ASSERT_EQ(sizeof kPow5Wide / sizeof kPow5Wide[0], static_cast<size_t>(kCount));
    for (int i = kPow5WideLow; i <= kPow5WideHigh; ++i) {
        const pow5_wide &e = kPow5Wide[i - kPow5WideLow];
        const int q = kPow5WideStep * i;
        big t = entry_value(e);
        ASSERT_EQ(t.bit_length(), 256u) << "q " << q;
        big t1 = t;
        t1.plus(big::of(1));
        if (q >= 0) {
            big p = pow5(q);
            big lo = t, hi = t1; // T * 2^b and (T + 1) * 2^b
            if (e.exp2 >= 0) {
                lo.shift_left(static_cast<size_t>(e.exp2));
                hi.shift_left(static_cast<size_t>(e.exp2));
            } else {
                p.shift_left(static_cast<size_t>(-e.exp2));
            }
            EXPECT_LE(compare(lo, p), 0) << "q " << q;
            EXPECT_LT(compare(p, hi), 0) << "q " << q;
        } else {
            ASSERT_LT(e.exp2, 0);
            big p = pow5(-q), two = big::of(1);
            two.shift_left(static_cast<size_t>(-e.exp2));
            big lo = t, hi = t1; // T * 5^-q and (T + 1) * 5^-q, by 5^-q as products
            big a, b;
            a.w.assign(t.w.size() + p.w.size() + 1, 0);
            b = a;
            for (size_t x = 0; x < p.w.size(); ++x) {
                big part = lo, part1 = hi;
                part.times(p.w[x]);
                part1.times(p.w[x]);
                part.shift_left(32 * x);
                part1.shift_left(32 * x);
                a.plus(part);
                b.plus(part1);
            }
            a.trim();
            b.trim();
            EXPECT_LE(compare(a, two), 0) << "q " << q;
            EXPECT_LT(compare(two, b), 0) << "q " << q;
        }
    }
}

using zqtest::make_value;

// Every significant digit of a value, from the exact expansion, and the
// weight of the first.
struct exact_digits {
    std::string digits;
    int64_t lead = 0;

    explicit exact_digits(const fvalue &v) {
        std::vector<uint32_t> storage(zq::engine::storage_for(v));
        zq::engine::decimal x;
        EXPECT_TRUE(zq::engine::expand(v, storage.data(), storage.size(), x));
        lead = zq::engine::leading_exponent(x);
        digits.assign(static_cast<size_t>(lead + static_cast<int64_t>(x.digits) + 1), '0');
        zq::engine::put_digits(x, lead, digits.size(), digits.data());
    }

    // The n digits rounded to nearest and the weight of the first; false
    // for an exact tie.
    bool rounded(size_t n, std::string &out, int64_t &out_lead) const {
        out = digits.substr(0, n);
        out.resize(n, '0');
        out_lead = lead;
        char dropped = n < digits.size() ? digits[n] : '0';
        bool rest =
            digits.find_first_not_of('0', n + 1) != std::string::npos && n + 1 < digits.size();
        if (dropped == '5' && !rest) return false;
        if (dropped > '5' || dropped == '5') {
            size_t i = n;
            while (i > 0 && out[i - 1] == '9')
                out[--i] = '0';
            if (i == 0) {
                out[0] = '1';
                ++out_lead;
            } else {
                ++out[i - 1];
            }
        }
        return true;
    }
};

struct tally {
    int failures = 0;
    int decided = 0;
    int declined = 0;
};

// The road's answer for v at n digits against the exact one: the same
// digits and weight when it decides, and a decline at every exact tie.
void check(const fvalue &v, const exact_digits &x, size_t n, tally &t) {
    char dig[zq::engine::kScaledKept];
    int64_t lead = 0;
    const bool made = zq::engine::scaled_digits(v, n, dig, lead);
    std::string want;
    int64_t want_lead = 0;
    const bool decidable = x.rounded(n, want, want_lead);
    made ? ++t.decided : ++t.declined;
    if (!made) return;
    std::string got(dig, n);
    if ((!decidable || got != want || lead != want_lead) && ++t.failures <= 10)
        ADD_FAILURE() << "m = 0x" << std::hex << v.hi << ":" << v.lo << std::dec << " * 2^"
                      << v.exp2 << ", " << n << " digits\n  road  " << got << " e" << lead
                      << "\n  exact " << (decidable ? want : "(a tie: must decline)") << " e"
                      << want_lead;
}

// Random significands of 1 to 113 bits (the widest format's, and what the
// exact expansion takes), leading bits from the lowest subnormal of
// binary128 to the top of the 15-bit exponent range.
TEST(FloatScaled, RandomValuesAgreeWithTheExactExpansion) {
    std::mt19937_64 rng(0x5eed5ca1);
    tally t;
    for (int i = 0; i < 3000 && t.failures < 10; ++i) {
        const int bits = static_cast<int>(rng() % 4 == 0 ? 1 + rng() % 113 : 64 + rng() % 50);
        uint64_t hi = rng(), lo = rng();
        if (bits <= 64) {
            hi = 0;
            lo = bits == 64 ? lo | (uint64_t{1} << 63)
                            : (lo >> (64 - bits)) | (uint64_t{1} << (bits - 1));
        } else {
            hi = (hi >> (128 - bits)) | (uint64_t{1} << (bits - 65));
        }
        const int r = static_cast<int>(rng() % 4);
        int top = r == 0   ? -16494 + static_cast<int>(rng() % 1500)
                  : r == 1 ? 16383 - static_cast<int>(rng() % 1500)
                           : -16494 + static_cast<int>(rng() % 32878);
        const fvalue v = make_value(hi, lo, top - (bits - 1));
        const exact_digits x(v);
        for (int k = 0; k < 6; ++k)
            check(v, x, 1 + rng() % zq::engine::kScaledKept, t);
        check(v, x, zq::engine::kScaledKept, t);
    }
    EXPECT_EQ(t.failures, 0);
    // the bound decides all but a few random cases
    EXPECT_LT(t.declined, 30) << t.decided << " decided";
}

// v = m * 2^-q with digits X, then 5 (or 4), then b - 1 zeros (or nines),
// then whatever 5^q leaves: n = the digits of X keeps X, and the rest lies
// 10^-b or so of a unit from a half. The road must decide each (its error
// is far below 10^-40 of a unit at these digit counts) and agree, and
// decline the exact tie between them; and so for the exact ties m * 2^-q
// with n one short of their digits.
TEST(FloatScaled, NearTiesAreDecidedAndTiesDeclined) {
    std::mt19937_64 rng(0x5eed5ca2);
    tally t;
    int ties_between = 0;
    for (int i = 0; i < 400 && t.failures < 10; ++i) {
        const int q = static_cast<int>(rng() % 2 == 0 ? 16000 + rng() % 450 : 1 + rng() % 400);
        const size_t x_digits = 1 + rng() % 26;
        const size_t b = 1 + rng() % (32 - x_digits);
        // 10^a > 5^q (0.699 > log10 5): the junk stays below the zeros
        const size_t a = static_cast<size_t>(q) * 699 / 1000 + 1;
        big target;
        for (size_t d = 0; d < x_digits; ++d) { // X: a leading digit of 1..9
            target.times(10);
            target.plus(big::of(d == 0 ? 1 + rng() % 9 : rng() % 10));
        }
        target.times(10);
        target.plus(big::of(5));
        for (size_t d = 0; d + 1 < b + a; ++d)
            target.times(10);
        // m = floor(target / 5^q): m * 5^q lies below the target by less
        // than 5^q (X, 4, nines), m + 1 above it (X, 5, zeros); when 5^q
        // divides the target, m is an exact tie and m - 1 lies below
        big m = target;
        bool divides = true;
        for (int k = q; k >= 13; k -= 13)
            divides = m.divide(1220703125u) == 0 && divides;
        for (int k = q % 13; k > 0; --k)
            divides = m.divide(5) == 0 && divides;
        big above = m;
        above.plus(big::of(1));
        if (above.bit_length() > 113 || m.w.empty() || (divides && m.w.size() == 1 && m.w[0] == 1))
            continue;
        fvalue v = rng() % 2 == 0 ? make_value(above.word64(1), above.word64(0), -q)
                                  : make_value(m.word64(1), m.word64(0), -q);
        if (divides) {
            char dig[zq::engine::kScaledKept];
            int64_t lead = 0;
            EXPECT_FALSE(zq::engine::scaled_digits(make_value(m.word64(1), m.word64(0), -q),
                                                   x_digits, dig, lead))
                << "an exact tie decided: q " << q;
            ++ties_between;
            if (v.lo == m.word64(0) && v.hi == m.word64(1)) { // m - 1 for the one below
                v.hi -= v.lo == 0 ? 1 : 0;
                --v.lo;
            }
        }
        const exact_digits x(v);
        const int before = t.decided;
        check(v, x, x_digits, t);
        EXPECT_EQ(t.decided, before + 1) << "a near-tie declined: q " << q << " b " << b;
    }
    EXPECT_GT(t.decided, 300);
    EXPECT_GT(ties_between, 0);
    EXPECT_EQ(t.failures, 0);
    // exact ties: m odd, v = m * 2^-q, its digits end in the 5 of 5^q
    int ties = 0;
    for (int i = 0; i < 2000; ++i) {
        const uint64_t m = (rng() >> (1 + rng() % 60)) | 1;
        const fvalue v = make_value(0, m, -static_cast<int32_t>(1 + rng() % 80));
        const exact_digits x(v);
        if (x.digits.size() < 2 || x.digits.size() > zq::engine::kScaledKept + 1) continue;
        char dig[zq::engine::kScaledKept];
        int64_t lead = 0;
        ++ties;
        EXPECT_FALSE(zq::engine::scaled_digits(v, x.digits.size() - 1, dig, lead))
            << "m " << m << " * 2^" << v.exp2 << " at " << x.digits.size() - 1 << " digits";
        // at every digit count from the last one on, the rest is zero
        tally z;
        for (size_t n = x.digits.size(); n <= zq::engine::kScaledKept; n += 7)
            check(v, x, n, z);
        EXPECT_EQ(z.failures, 0);
    }
    EXPECT_GT(ties, 1000);
}

#if ZQ_LD_FORMAT != ZQ_LD_DOUBLE_DOUBLE
std::string print(char conv, int precision, bool hash, bool through_value, long double v) {
    zq::engine::directive d;
    d.conv = conv;
    d.has_precision = true;
    d.precision = precision;
    d.hash = hash;
    if (!through_value) { // the library's own road for a long double
        char format[8] = "%";
        std::strcat(format, hash ? "#.*L" : ".*L");
        format[std::strlen(format)] = conv;
        char out[256];
        int n = zq_snprintf(out, sizeof out, format, precision, v);
        return n >= 0 && static_cast<size_t>(n) < sizeof out
                   ? std::string(out, static_cast<size_t>(n))
                   : std::string("(failed)");
    }
    return zqtest::print_through_engine(
               [&](auto &s, const auto &dir) {
                   zq::engine::put_value(s, dir, zq::engine::decode_long_double(v));
               },
               d, 128)
        .text;
}

// The long double printer (which takes the road) against put_value (the
// exact expansion always) on values from every binade, the extremes most,
// at every precision from 0 to 80, in styles e and g (g's style f too).
TEST(FloatScaled, LongDoublePrinterAgreesWithTheExactRoad) {
    std::mt19937_64 rng(0x5eed5ca3);
    std::vector<long double> values = {
        LDBL_MAX, LDBL_MIN, LDBL_TRUE_MIN, std::nextafter(LDBL_MAX, 0.0L),
        // 1e-3945 and 1e3945 where long double is x87's, 1e-246 and 1e246 where it is a double
        std::pow(10.0L, -(LDBL_MAX_10_EXP * 4 / 5)), std::pow(10.0L, LDBL_MAX_10_EXP * 4 / 5)};
    for (int i = 0; i < 120; ++i) {
        long double m = std::ldexp(static_cast<long double>(rng() | (uint64_t{1} << 63)), -64);
        const int r = static_cast<int>(rng() % 3);
        const int e =
            r == 0   ? LDBL_MIN_EXP - LDBL_MANT_DIG + static_cast<int>(rng() % 600)
            : r == 1 ? LDBL_MAX_EXP - static_cast<int>(rng() % 600)
                     : LDBL_MIN_EXP - LDBL_MANT_DIG +
                           static_cast<int>(rng() % (LDBL_MAX_EXP - LDBL_MIN_EXP + LDBL_MANT_DIG));
        long double v = std::ldexp(m, e);
        if (v == 0 || std::isinf(v)) continue;
        values.push_back(rng() % 2 == 0 ? -v : v);
    }
    int failures = 0;
    for (long double v : values) {
        for (char conv : {'e', 'g', 'G'})
            for (int p = 0; p <= 80 && failures < 10; ++p) {
                const bool hash = rng() % 4 == 0;
                const std::string road = print(conv, p, hash, false, v);
                const std::string exact = print(conv, p, hash, true, v);
                if (road != exact && ++failures <= 10)
                    ADD_FAILURE() << std::hexfloat << v << " %" << (hash ? "#" : "") << "." << p
                                  << "L" << conv << "\n  printer   " << road << "\n  expansion "
                                  << exact;
            }
    }
    EXPECT_EQ(failures, 0);
}
#endif

} // namespace
