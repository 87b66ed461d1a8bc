// SPDX-License-Identifier: MIT
// The f conversion's short road against the engine's limb expansion: the
// same digits and the same rounding for every value it accepts, over
// millions of random values and precisions, exact ties and their neighbours
// one unit in the last place away, and carries that run into a new integer
// digit. It must also accept the everyday values it exists for.
#include "engine/float_decimal.hpp"
#include "engine/float_fast.hpp"
#include "engine/float_value.hpp"

#include "float_reference.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#if defined(__SIZEOF_INT128__)
namespace {

using zq::engine::fkind;
using zq::engine::fvalue;

// "integer.fraction" with exactly p fraction digits ("integer" at p == 0),
// from the limb expansion.
std::string engine_text(const fvalue &v, uint64_t p) {
    std::vector<uint32_t> storage(zq::engine::storage_for(v) + 2);
    zq::engine::decimal x;
    if (v.kind == fkind::zero) {
        x.ip = storage.data();
    } else {
        EXPECT_TRUE(zq::engine::expand(v, storage.data(), storage.size(), x));
    }
    zq::engine::round_at(x, p);
    zq::engine::decimal_body body{&x, p > 0, p < x.digits ? p : x.digits};
    std::string text(static_cast<size_t>(body.size()), '\0');
    EXPECT_EQ(body.write_to(text.data()), text.data() + text.size());
    return text + std::string(static_cast<size_t>(p - body.shown), '0');
}

// The same from the usual case's numbers (fixed_fast_parts); empty when it
// declines.
std::string parts_text(const fvalue &v, uint64_t p) {
    uint64_t whole = 0, fraction = 0;
    if (!zq::engine::fixed_fast_parts(v.lo, v.exp2, p, whole, fraction)) return {};
    EXPECT_LE(p, zq::engine::kFixedPartsMaxPrecision);
    std::string text = std::to_string(whole);
    if (p == 0) return text;
    std::string digits = std::to_string(fraction);
    EXPECT_LE(digits.size(), p) << "a fraction of more than p digits";
    return text + "." + std::string(p - std::min<size_t>(p, digits.size()), '0') + digits;
}

// The same from the short road; empty when it declines. Where the usual
// case's numbers are taken too, they must give the same text.
std::string fast_text(const fvalue &v, uint64_t p) {
    char room[zq::engine::kFixedFastRoom];
    std::memset(room, '#', sizeof room);
    zq::engine::fixed_digits d{};
    std::string parts = parts_text(v, p);
    if (!zq::engine::fixed_fast(v.lo, v.exp2, p, room, d)) {
        EXPECT_EQ(parts, "") << "the numbers take a value fixed_fast declines";
        return {};
    }
    EXPECT_LE(d.frac_len, p);
    std::string text =
        std::string(d.text(p > 0)) + std::string(static_cast<size_t>(p - d.frac_len), '0');
    if (!parts.empty()) {
        EXPECT_EQ(parts, text) << "fixed_fast_parts at " << p;
    }
    return text;
}

fvalue decode(double v) {
    return zq::engine::decode_double(v);
}

// Checks one value at one precision; returns whether the short road took it.
bool agrees(double v, uint64_t p) {
    fvalue d = decode(v);
    if (d.kind != fkind::finite) return false;
    std::string fast = fast_text(d, p);
    if (fast.empty()) return false;
    EXPECT_EQ(fast, engine_text(d, p)) << std::hexfloat << v << " at " << p;
    return true;
}

// The same for a long double, whose 64-bit significand the road also takes.
bool agrees_long(long double v, uint64_t p) {
    fvalue d = zq::engine::decode_long_double(v);
    if (d.kind != fkind::finite || d.hi != 0) return false;
    std::string fast = fast_text(d, p);
    if (fast.empty()) return false;
    EXPECT_EQ(fast, engine_text(d, p)) << std::hexfloat << v << " at " << p;
    return true;
}

double from_bits(uint64_t bits) {
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

TEST(FixedFast, RandomBitPatternsAtPrecisionsUpTo25) {
    std::mt19937_64 r(20261218);
    uint64_t taken = 0;
    const int n = 1'000'000;
    for (int i = 0; i < n; ++i) {
        // exponents around the binary point, where the short road applies
        uint64_t exp_field = 1023 - 140 + r() % 210;
        double v = from_bits((exp_field << 52) | (r() & 0xFFFFFFFFFFFFFull));
        taken += agrees(v, r() % 26);
        if (::testing::Test::HasFailure()) return;
    }
    EXPECT_GT(taken, n / 2u);
}

TEST(FixedFast, EveryDoubleBitPatternIsExactOrDeclined) {
    std::mt19937_64 r(7);
    for (int i = 0; i < 1'000'000; ++i) {
        agrees(from_bits(r()), r() % 26);
        if (::testing::Test::HasFailure()) return;
    }
}

TEST(FixedFast, LongPrecisionsEndInZeros) {
    std::mt19937_64 r(11);
    for (int i = 0; i < 200'000; ++i) {
        double v = std::ldexp(static_cast<double>(r() >> 11), -static_cast<int>(r() % 120));
        agrees(v, r() % 400);
        if (::testing::Test::HasFailure()) return;
    }
}

// v = odd / 2^(p+1) has exactly p + 1 fraction digits, the last a 5: an exact
// tie at precision p. Its neighbours one unit in the last place away lie just
// above and just below the tie and must round up and down.
TEST(FixedFast, TiesAndTheirNeighbours) {
    std::mt19937_64 r(3);
    uint64_t taken = 0;
    for (int i = 0; i < 300'000; ++i) {
        uint64_t p = r() % 26;
        int mbits = 1 + static_cast<int>(r() % 53);
        uint64_t odd = (r() >> (64 - mbits)) | 1;
        double tie = std::ldexp(static_cast<double>(odd), -static_cast<int>(p + 1));
        for (double v : {tie, std::nextafter(tie, 0.0), std::nextafter(tie, INFINITY)}) {
            taken += agrees(v, p);
            taken += agrees(-v, p);
        }
        if (::testing::Test::HasFailure()) return;
    }
    EXPECT_GT(taken, 1'500'000u);
}

// Independent of the engine: the C library's exact digits rounded by the
// documented rule, on ties, including the half-to-even rule at precision 0.
TEST(FixedFast, TiesMatchTheRoundingRule) {
    struct Row {
        double v;
        uint64_t p;
        const char *want;
    } rows[] = {
        {0.5, 0, "0"},
        {1.5, 0, "2"},
        {2.5, 0, "2"},
        {0.125, 2, "0.13"},
        {0.375, 2, "0.38"},
        {2.675, 2, "2.67"}, // 2.675 is below the tie
        {9.5, 0, "10"},
        {1.005, 2, "1.00"},
        {99.9951171875, 3, "99.995"},
        {0.0625, 3, "0.063"},
        {1.0 - 0x1p-53, 0, "1"},
        {1.0 - 0x1p-53, 15, "1.000000000000000"},
        {1.0 - 0x1p-53, 16, "0.9999999999999999"},
        {18446744073709549568.0, 2, "18446744073709549568.00"},
    };
    for (const Row &row : rows) {
        auto d = decode(row.v);
        EXPECT_EQ(fast_text(d, row.p), row.want) << row.v << " at " << row.p;
    }
    std::mt19937_64 r(5);
    for (int i = 0; i < 20'000; ++i) {
        int p = static_cast<int>(r() % 20);
        uint64_t odd = (r() >> (11 + r() % 40)) | 1;
        double v = std::ldexp(static_cast<double>(odd), -(p + 1));
        auto d = decode(v);
        std::string want = zqtest::reference(zqtest::exact_text(v, false), p, "", 0);
        EXPECT_EQ(fast_text(d, static_cast<uint64_t>(p)), want) << v << " at " << p;
    }
}

// Rounding up that carries through every digit adds one in front.
TEST(FixedFast, CarryIntoANewIntegerDigit) {
    for (double v : {9.96, 99.9996, 999999.9999999, 0.96, 9999999999999999.0 - 0.5}) {
        for (uint64_t p = 0; p < 8; ++p)
            agrees(v, p);
    }
    auto d = decode(9.96);
    EXPECT_EQ(fast_text(d, 1), "10.0");
    d = decode(0.96);
    EXPECT_EQ(fast_text(d, 0), "1");
}

// The everyday values the short road exists for are all taken: magnitudes
// from 1e-10 to 1e10 at precisions up to 19 (by the usual case's numbers
// too), and [0, 1) at any precision.
TEST(FixedFast, TakesOrdinaryMagnitudes) {
    std::mt19937_64 r(9);
    for (int i = 0; i < 100'000; ++i) {
        double v =
            std::exp(std::uniform_real_distribution<double>(std::log(1e-10), std::log(1e10))(r));
        const uint64_t p = r() % 20;
        EXPECT_TRUE(agrees(v, p)) << v;
        EXPECT_NE(parts_text(decode(v), p), "") << "the usual case's numbers decline " << v;
        double u = std::uniform_real_distribution<double>(0.0, 1.0)(r);
        EXPECT_TRUE(agrees(u, r() % 100)) << u;
        if (::testing::Test::HasFailure()) return;
    }
}

// Long doubles: a 64-bit significand, so fractions of up to 127 bits and
// integer parts up to 2^64 - 1.
TEST(FixedFast, LongDoubles) {
    if (LDBL_MANT_DIG != 64)
        GTEST_SKIP() << "the short road takes 64-bit significands: x87 long doubles only";
    std::mt19937_64 r(13);
    uint64_t taken = 0;
    for (int i = 0; i < 300'000; ++i) {
        long double v = std::ldexp(static_cast<long double>(r() | (uint64_t{1} << 63)),
                                   -static_cast<int>(r() % 140));
        taken += agrees_long(v, r() % 40);
        if (::testing::Test::HasFailure()) return;
    }
    EXPECT_GT(taken, 200'000u);
    EXPECT_TRUE(agrees_long(0x1p64L - 1, 3));
    EXPECT_TRUE(agrees_long(0.5L + 0x1p-64L, 0)); // just above a tie
}

// Out of reach: integer parts of 2^64 and more, and many digits of tiny values.
TEST(FixedFast, DeclinesWhatItCannotDoExactly) {
    char room[zq::engine::kFixedFastRoom];
    zq::engine::fixed_digits d{};
    for (double v : {0x1p64, 1e300, DBL_MAX}) {
        auto x = decode(v);
        EXPECT_FALSE(zq::engine::fixed_fast(x.lo, x.exp2, 6, room, d)) << v;
    }
    auto x = decode(1e-300);
    EXPECT_FALSE(zq::engine::fixed_fast(x.lo, x.exp2, 400, room, d));
    // a tiny value at a small precision is all zeros, and taken
    EXPECT_EQ(fast_text(x, 6), "0.000000");
}

} // namespace
#else
TEST(FixedFast, NeedsA128BitInteger) {
    GTEST_SKIP() << "the short road needs a 128-bit integer type; every double takes the full "
                    "expansion here";
}
#endif
