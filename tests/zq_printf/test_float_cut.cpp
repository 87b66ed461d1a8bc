// SPDX-License-Identifier: MIT
// The cut expansion (expand_at) against the whole one (expand, then
// round_at): the same digits and the same rounding at every precision,
// for significands of 1 to 113 bits and every fraction length the long
// double formats reach, on both binary roads (64-bit words where a 128-bit
// product exists, 32-bit words everywhere). The precisions are the ones
// where the cut road decides alone: just before, at and just after the
// first significant digit (the leading zeros it skips without making them),
// at the exact tie one digit before the last, and past the last digit.
#include "engine/float_decimal.hpp"
#include "engine/float_value.hpp"
#include "finite_value.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using zq::engine::decimal;
using zq::engine::fkind;
using zq::engine::fvalue;

using expander = bool (*)(const fvalue &, uint64_t, uint32_t *, size_t, decimal &);

// "integer.fraction" with p fraction digits, zeros past the known ones.
std::string text_of(const decimal &x, uint64_t p) {
    zq::engine::decimal_body body{&x, true, p < x.digits ? p : x.digits};
    std::string text(static_cast<size_t>(body.size()), '\0');
    EXPECT_EQ(body.write_to(text.data()), text.data() + text.size());
    return text + std::string(static_cast<size_t>(p - body.shown), '0');
}

// The whole expansion of one value, rounded at any precision on a copy.
struct whole_expansion {
    std::vector<uint32_t> storage;
    decimal x;
    std::string exact; // every digit

    explicit whole_expansion(const fvalue &v) : storage(zq::engine::storage_for(v)) {
        EXPECT_TRUE(zq::engine::expand(v, storage.data(), storage.size(), x));
        exact = text_of(x, x.digits);
    }
    std::string at(uint64_t p) const {
        std::vector<uint32_t> copy = storage;
        decimal y = x;
        auto rebase = [&](uint32_t *q) { return copy.data() + (q - storage.data()); };
        y.fp = x.fp != nullptr ? rebase(x.fp) : nullptr;
        y.ip = x.ip == x.small ? y.small : rebase(x.ip);
        zq::engine::round_at(y, p);
        return text_of(y, p);
    }
    // Fraction digits before the first nonzero one (all of them for none).
    uint64_t leading_zeros() const {
        size_t point = exact.find('.');
        size_t first = exact.find_first_not_of('0', point + 1);
        return (first == std::string::npos ? exact.size() : first) - point - 1;
    }
};

// The cut road's text, with storage_for(v) limbs, as the printer lends them.
std::string cut_text(expander road, const fvalue &v, uint64_t p) {
    std::vector<uint32_t> storage(zq::engine::storage_for(v));
    decimal x;
    if (!road(v, p, storage.data(), storage.size(), x)) return "<declined>";
    return text_of(x, p);
}

const expander kRoads[] = {zq::engine::expand_at, zq::engine::expand_at_narrow};
const char *const kRoadNames[] = {"widest words", "32-bit words"};

using zqtest::make_value;

// A significand of exactly `bits` bits (1..113), its other bits random.
fvalue random_value(std::mt19937_64 &r, unsigned bits, int32_t exp2) {
    uint64_t hi = 0, lo = r();
    if (bits > 64) {
        hi = r() >> (128 - bits);
        hi |= uint64_t{1} << (bits - 65);
    } else {
        lo = (bits == 64 ? lo : lo >> (64 - bits)) | uint64_t{1} << (bits - 1);
    }
    return make_value(hi, lo, exp2);
}

// Compares both roads with the whole expansion at the precisions that
// matter for v, and at `extra` ones.
void check(const fvalue &v, std::initializer_list<uint64_t> extra = {}) {
    whole_expansion w(v);
    uint64_t k = w.x.digits, z = w.leading_zeros();
    std::vector<uint64_t> ps = {0, 1, 6, k, k + 1, k + 20};
    for (uint64_t d : {1, 2, 3, 9, 10})
        if (k >= d) ps.push_back(k - d); // k - 1: the exact tie on the last 5
    for (uint64_t p = z >= 2 ? z - 2 : 0; p <= z + 20 && p <= k; ++p)
        ps.push_back(p); // about the first significant digit
    ps.insert(ps.end(), extra.begin(), extra.end());
    for (uint64_t p : ps) {
        std::string want = w.at(p);
        for (size_t i = 0; i < std::size(kRoads); ++i)
            ASSERT_EQ(cut_text(kRoads[i], v, p), want)
                << kRoadNames[i] << ": " << std::hex << v.hi << ":" << v.lo << std::dec << " * 2^"
                << v.exp2 << " at precision " << p << " (first digit at " << z + 1 << ")";
    }
}

TEST(FloatCut, ExtremesOfEveryFormat) {
    // the smallest subnormal and the smallest normal of binary64, x87 and
    // binary128, one more and one less than a power of two, an integer part
    check(make_value(0, 1, -1074));
    check(make_value(0, uint64_t{1} << 52, -1074));
    check(make_value(0, 1, -16445));
    check(make_value(0, uint64_t{1} << 63, -16445));
    check(make_value(0, ~uint64_t{0}, -16445));
    check(make_value(0, 1, -16494));
    check(make_value(uint64_t{1} << 48, 0, -16494));
    check(make_value(~uint64_t{0} >> 15, ~uint64_t{0}, -16494));
    check(make_value(~uint64_t{0} >> 15, ~uint64_t{0}, -130));
    check(make_value(~uint64_t{0} >> 15, ~uint64_t{0}, -60));
    check(make_value(0, 3, -128));
    check(make_value(0, 5, 40)); // an integer: nothing to cut
}

TEST(FloatCut, RandomSignificandsAtEveryScale) {
    std::mt19937_64 r(0x20c07);
    const unsigned widths[] = {1, 2, 24, 53, 63, 64, 65, 100, 112, 113};
    for (int i = 0; i < 60; ++i) {
        unsigned bits = widths[r() % std::size(widths)];
        auto exp2 = -static_cast<int32_t>(r() % 16494) - 1;
        check(random_value(r, bits, exp2), {r() % 20000, r() % 2000});
        if (::testing::Test::HasFailure()) return;
    }
}

// Values with an integer part: at precision 0 the units digit's parity
// decides an exact half, and a rest above the half rounds up either way.
TEST(FloatCut, IntegerPartsAndShortFractions) {
    std::mt19937_64 r(0x1e7);
    for (int i = 0; i < 400; ++i) {
        unsigned bits = 1 + static_cast<unsigned>(r() % 113);
        auto exp2 = -static_cast<int32_t>(r() % 140) - 1;
        check(random_value(r, bits, exp2));
        if (::testing::Test::HasFailure()) return;
    }
}

// Near the top of the fraction range every value fits the storage that
// storage_for promises, whatever the precision: the cut road never needs
// more than the whole expansion.
TEST(FloatCut, FitsTheWholeExpansionsStorage) {
    std::mt19937_64 r(17);
    for (unsigned bits : {1u, 64u, 113u}) {
        for (int32_t k = 1; k <= 16494 + 113; k += k < 300 ? 1 : 97) {
            fvalue v = random_value(r, bits, -k);
            std::vector<uint32_t> storage(zq::engine::storage_for(v));
            for (uint64_t p : {uint64_t{0}, static_cast<uint64_t>(k) * 3 / 10,
                               static_cast<uint64_t>(k) * 3 / 10 + 9, static_cast<uint64_t>(k)}) {
                for (expander road : kRoads) {
                    decimal x;
                    ASSERT_TRUE(road(v, p, storage.data(), storage.size(), x))
                        << bits << " bits * 2^-" << k << " at precision " << p;
                }
            }
        }
    }
}

} // namespace
