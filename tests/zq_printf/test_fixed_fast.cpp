// The f conversion's short road against the full exact engine: the same
// digits and the same rounding for every value it accepts, over millions of
// random values and precisions, exact ties and their neighbours one unit in
// the last place away, and carries that run into a new integer digit. It
// must also accept the everyday values it exists for.
#include "float/zq_fixed_fast.hpp"
#include "float/zq_fp.hpp"

#include "float_reference.hpp"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <random>
#include <string>

namespace {

// "integer.fraction" with exactly p fraction digits ("integer" at p == 0),
// from the full engine.
std::string engine_text(uint64_t mant, int32_t exp, uint64_t p) {
    zq::fp::expansion e;
    EXPECT_TRUE(e.expand(mant, exp, p + 1));
    e.round(static_cast<int64_t>(p));
    std::string frac(e.fraction());
    frac.resize(p, '0');
    return std::string(e.integer()) + (p > 0 ? "." + frac : "");
}

// The same from the short road; empty when it declines.
std::string fast_text(uint64_t mant, int32_t exp, uint64_t p) {
    char room[zq::fp::kFixedFastRoom];
    std::memset(room, '#', sizeof room);
    zq::fp::fixed_digits d{};
    if (!zq::fp::fixed_fast(mant, exp - 63, p, room, d)) return {};
    EXPECT_LE(d.frac_len, p);
    std::string frac(d.fraction, d.frac_len);
    frac.resize(p, '0');
    return std::string(d.integer, d.int_len) + (p > 0 ? "." + frac : "");
}

zq::fp::decoded decode(double v) {
    return zq::fp::decode(static_cast<long double>(v));
}

// Checks one value at one precision; returns whether the short road took it.
bool agrees(double v, uint64_t p) {
    auto d = decode(v);
    if (d.k != zq::fp::kind::finite) return false;
    std::string fast = fast_text(d.mant, d.exp, p);
    if (fast.empty()) return false;
    EXPECT_EQ(fast, engine_text(d.mant, d.exp, p)) << std::hexfloat << v << " at " << p;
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
        EXPECT_EQ(fast_text(d.mant, d.exp, row.p), row.want) << row.v << " at " << row.p;
    }
    std::mt19937_64 r(5);
    for (int i = 0; i < 20'000; ++i) {
        int p = static_cast<int>(r() % 20);
        uint64_t odd = (r() >> (11 + r() % 40)) | 1;
        double v = std::ldexp(static_cast<double>(odd), -(p + 1));
        auto d = decode(v);
        std::string want = zqtest::reference(zqtest::exact_text(v, false), p, "", 0);
        EXPECT_EQ(fast_text(d.mant, d.exp, static_cast<uint64_t>(p)), want) << v << " at " << p;
    }
}

// Rounding up that carries through every digit adds one in front.
TEST(FixedFast, CarryIntoANewIntegerDigit) {
    for (double v : {9.96, 99.9996, 999999.9999999, 0.96, 9999999999999999.0 - 0.5}) {
        for (uint64_t p = 0; p < 8; ++p)
            agrees(v, p);
    }
    auto d = decode(9.96);
    EXPECT_EQ(fast_text(d.mant, d.exp, 1), "10.0");
    d = decode(0.96);
    EXPECT_EQ(fast_text(d.mant, d.exp, 0), "1");
}

// The everyday values the short road exists for are all taken: magnitudes
// from 1e-10 to 1e10 at precisions up to 19, and [0, 1) at any precision.
TEST(FixedFast, TakesOrdinaryMagnitudes) {
    std::mt19937_64 r(9);
    for (int i = 0; i < 100'000; ++i) {
        double v =
            std::exp(std::uniform_real_distribution<double>(std::log(1e-10), std::log(1e10))(r));
        EXPECT_TRUE(agrees(v, r() % 20)) << v;
        double u = std::uniform_real_distribution<double>(0.0, 1.0)(r);
        EXPECT_TRUE(agrees(u, r() % 100)) << u;
        if (::testing::Test::HasFailure()) return;
    }
}

// Out of reach: integer parts of 2^64 and more, and many digits of tiny values.
TEST(FixedFast, DeclinesWhatItCannotDoExactly) {
    char room[zq::fp::kFixedFastRoom];
    zq::fp::fixed_digits d{};
    for (double v : {0x1p64, 1e300, DBL_MAX}) {
        auto x = decode(v);
        EXPECT_FALSE(zq::fp::fixed_fast(x.mant, x.exp - 63, 6, room, d)) << v;
    }
    auto x = decode(1e-300);
    EXPECT_FALSE(zq::fp::fixed_fast(x.mant, x.exp - 63, 400, room, d));
    // a tiny value at a small precision is all zeros, and taken
    EXPECT_EQ(fast_text(x.mant, x.exp, 6), "0.000000");
}

} // namespace
