// SPDX-License-Identifier: MIT
// The float engine below the conversion: decomposition into the record,
// the exact texts of zq_floats and zq_lf_floats, the bit-by-bit steps, the
// rounding of digit arrays, and the conversion's string steps.
#include "capture.hpp"
#include "decimal_reference.hpp"
#include "x87_bits.hpp"
#include "zq_float.h"
#include "zq_printf.h"
#include "zq_steps.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

namespace {

using zqtest::inverse_pow2_text;
using zqtest::pow2_text;

constexpr int N = ZQ_DIGITS;

struct Free {
    void operator()(void *p) const { std::free(p); }
};
template <class T> using Owned = std::unique_ptr<T, Free>;

std::string take(char *s) {
    Owned<char> owned(s);
    return s == nullptr ? std::string("<null>") : std::string(s);
}

Owned<f_floats> new_record(long long accuracy) {
    auto *r = static_cast<f_floats *>(std::calloc(1, sizeof(f_floats)));
    r->accuracy = accuracy;
    return Owned<f_floats>(r);
}

struct Decomposed {
    std::string text;
    int sign, ef_order, last_bit;
    int mantissa0;
};

Decomposed decompose(double v, long long accuracy = -1) {
    Owned<f_floats> r = new_record(accuracy);
    f_floats *p = r.get();
    char *text = write_number(v, &p);
    Decomposed d{text ? text : "<null>", p->sign, 0, zq_count_mantissa(&p), p->mantissa[0]};
    std::free(text);
    return d;
}

TEST(Decomposition, RecordFields) {
    for (double v : {1.0, 0.5, 2.0, 0x1p-1074, std::numeric_limits<double>::max()}) {
        Owned<f_floats> r = new_record(-1);
        f_floats *p = r.get();
        // the 80-bit form of v, built here: exponent field and 64 significand
        // bits, the integer bit first
        int e = 0;
        auto mant = static_cast<uint64_t>(std::ldexp(std::frexp(v, &e), 64));
        unsigned field = static_cast<unsigned>(e - 1 + 16383);
        for (int k = 0; k < 64; ++k)
            p->mantissa[k] = static_cast<int>((mant >> (63 - k)) & 1);
        for (int k = 0; k < 15; ++k)
            p->order[k] = static_cast<int>((field >> (14 - k)) & 1);
        EXPECT_EQ(check_inf_order(&p), 0);
        make_order(&p);
        int expected_order = std::ilogb(v);
        EXPECT_EQ(p->ef_order, expected_order) << v;
        EXPECT_EQ(p->mantissa[0], 1);
        EXPECT_EQ(check_zero(&p), 1);
    }
    Decomposed max = decompose(std::numeric_limits<double>::max());
    EXPECT_EQ(max.last_bit, 52); // 53 significand bits, the last 11 clear
    EXPECT_EQ(decompose(0x1p-1074).last_bit, 0);
    EXPECT_EQ(power_of_two(0), 1);
    EXPECT_EQ(power_of_two(14), 16384);
    EXPECT_EQ(power_of_two(31), INT_MAX);
}

TEST(Decomposition, ZeroAndInfinity) {
    Decomposed z = decompose(0.0), nz = decompose(-0.0);
    EXPECT_EQ(z.text, "0.0");
    EXPECT_EQ(z.sign, 0);
    EXPECT_EQ(nz.text, "0.0");
    EXPECT_EQ(nz.sign, 1);
    Decomposed inf = decompose(INFINITY), ninf = decompose(-INFINITY);
    EXPECT_EQ(inf.text, "inf");
    EXPECT_EQ(inf.sign, 0);
    EXPECT_EQ(ninf.text, "inf");
    EXPECT_EQ(ninf.sign, 1);
    Owned<char> zeros(zq_make_zero_char(5));
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(zeros.get()[k], 0);
    EXPECT_EQ(zq_make_zero_char(0), nullptr);
}

TEST(Decomposition, BadArguments) {
    Owned<f_floats> r = new_record(6);
    f_floats *p = r.get();
    unsigned char bytes[10] = {};
    EXPECT_EQ(write_number_in_binary(8, bytes, &p), nullptr);
    EXPECT_EQ(write_number_in_binary(10, nullptr, &p), nullptr);
    EXPECT_EQ(write_number_in_binary(10, bytes, nullptr), nullptr);
    f_floats *none = nullptr;
    EXPECT_EQ(write_number(1.0, &none), nullptr);
    EXPECT_EQ(my_number(nullptr), nullptr);
    // NaN bits handed straight to the breakdown are not called infinite
    char bits[80] = {};
    for (int k = 1; k <= 17; ++k)
        bits[k] = 1;
    EXPECT_EQ(std::string(number_breakdown(bits, &p)), "nan");
    std::free(p->stroka);
}

struct TextRow {
    double value;
    long long accuracy;
    std::string text;
};

TEST(Expansion, ZqFloatsTexts) {
    const TextRow rows[] = {
        {42.5, 6, "42.5"},
        {1.0, 6, "1.0"},
        {0.125, 6, "0.125"},
        {-2.5, 3, "-2.5"},
        {0.1, 100, "0.1000000000000000055511151231257827021181583404541015625"},
        {0x1p1023, 6, pow2_text(1023) + ".0"},
        {0x1p-1074, 1100, "0." + inverse_pow2_text(1074)},
        {0.999999999, 6, "1.00000099900000002828193146342528052628040313720703125"},
        {0.125, 2, "0.135"}, // the digits behind the precision stay
        {0.5, 0, "0.5"},
        {1.5, 0, "2.5"},
        {-0.0, 6, "-0.0"},
        {INFINITY, 6, "inf"},
        {-INFINITY, 6, "-inf"},
        {NAN, 6, "nan"},
        {-NAN, 6, "nan"},
    };
    for (const TextRow &r : rows)
        EXPECT_EQ(take(zq_floats(r.accuracy, r.value)), r.text) << r.value << " at " << r.accuracy;
    EXPECT_EQ(take(zq_floats(6, 0x1p1023)).size(), 308u + 2);
    std::string sub = take(zq_floats(6, 0x1p-1074));
    EXPECT_EQ(sub.size(), 1076u);
    EXPECT_EQ(sub.back(), '5');
}

// The text entry of a long double. Its road is the x87-shaped record, so the
// 80-bit form's texts are the x87 platforms'; everywhere, a long double
// holding a double's value (or any value of at most 64 significant bits in
// the 80-bit range) has its exact text.
TEST(Expansion, LongDoubleTexts) {
    EXPECT_EQ(take(zq_lf_floats(6, std::ldexp(1.0L, 1000))), pow2_text(1000) + ".0");
    // a long double holding a double's value has the double's text
    for (double d : {0.1, 1e300, 0x1p-1074, 123.456, -2.5})
        EXPECT_EQ(take(zq_lf_floats(-1, d)), take(zq_floats(-1, d)));
    EXPECT_EQ(take(zq_lf_floats(6, -std::numeric_limits<long double>::infinity())), "-inf");
#if LDBL_MANT_DIG == 64
    EXPECT_EQ(take(zq_lf_floats(100, 0.1L)),
              "0.1000000000000000000013552527156068805425093160010874271392822265625");
    // rounded at the 30th digit, the digits behind it kept
    EXPECT_EQ(take(zq_lf_floats(30, 0.1L)), "0.100000000000000000001355252716"
                                            "6068805425093160010874271392822265625");
    EXPECT_EQ(take(zq_lf_floats(6, std::ldexp(1.0L, 2000))), pow2_text(2000) + ".0");
    // the whole 80-bit range: 4933 integer digits, 16445 fraction digits
    std::string largest = take(zq_lf_floats(6, std::numeric_limits<long double>::max()));
    EXPECT_EQ(largest.find('.'), 4933u);
    std::string smallest = take(zq_lf_floats(-1, std::numeric_limits<long double>::denorm_min()));
    EXPECT_EQ(smallest, "0." + inverse_pow2_text(16445));
#elif LDBL_MANT_DIG > 64
    // the record holds 64 significand bits: the rest of a wider value is cut
    // (zq_printf's %Lf prints every bit)
    long double wide = 1 + std::ldexp(1.0L, -100);
    EXPECT_EQ(take(zq_lf_floats(-1, wide)), "1.0");
    EXPECT_EQ(take(zq_lf_floats(-1, 1 + std::ldexp(1.0L, -63))),
              "1." + inverse_pow2_text(63)); // 64 bits: exact
#endif
}

#if LDBL_MANT_DIG == 64
TEST(Expansion, ExtendedEncodings) {
    // unnormals, pseudo-infinities and pseudo-NaNs are not numbers
    EXPECT_EQ(take(zq_lf_floats(6, zqtest::x87_from_bits(0x3fff, 0x4000000000000000))), "nan");
    EXPECT_EQ(take(zq_lf_floats(6, zqtest::x87_from_bits(0x7fff, 0))), "nan");
    EXPECT_EQ(take(zq_lf_floats(6, zqtest::x87_from_bits(0x7fff, 0x4000000000000000))), "nan");
    EXPECT_EQ(take(zq_lf_floats(6, zqtest::x87_from_bits(0xffff, 0x8000000000000000))), "-inf");
    // a pseudo-denormal is the number its bits say: the same as exponent 1
    long double pseudo = zqtest::x87_from_bits(0x0000, 0x8000000000000001);
    long double normal = zqtest::x87_from_bits(0x0001, 0x8000000000000001);
    EXPECT_EQ(take(zq_lf_floats(-1, pseudo)), take(zq_lf_floats(-1, normal)));
    // an extended subnormal: significand times 2^-16445
    EXPECT_EQ(take(zq_lf_floats(-1, zqtest::x87_from_bits(0x8000, 2))),
              "-0." + inverse_pow2_text(16444));
}

// Every road classifies an 80-bit encoding the same way: the conversion, the
// text entry and the record's own decomposition all print "nan" for bits
// the x87 unit does not take as a number, an unnormal among them.
TEST(Expansion, EveryRoadAgreesOnNonNumbers) {
    const long double encodings[] = {
        zqtest::x87_from_bits(0x3fff, 0x4000000000000000), // unnormal: no integer bit
        zqtest::x87_from_bits(0x0001, 0x7fffffffffffffff), // unnormal at the lowest exponent
        zqtest::x87_from_bits(0xbffe, 0),                  // negative unnormal of zero significand
        zqtest::x87_from_bits(0x7fff, 0),                  // pseudo-infinity
        zqtest::x87_from_bits(0x7fff, 0x4000000000000000), // pseudo-NaN
    };
    for (long double v : encodings) {
        EXPECT_EQ(ZQ_CAPTURE("%Lf|%.0Lf", v, v).out, "nan|nan");
        char *text = nullptr;
        EXPECT_EQ(zq_asprintf(&text, "%+10Lf", v), 10);
        EXPECT_EQ(take(text), "      +nan");
        EXPECT_EQ(take(zq_lf_floats(6, v)), "nan");
        Owned<f_floats> r = new_record(6);
        f_floats *p = r.get();
        EXPECT_STREQ(write_lf_number(v, &p), "nan");
        std::free(p->stroka);
    }
}
#endif

TEST(Expansion, BitByBitSteps) {
    Owned<f_floats> r = new_record(6);
    f_floats *p = r.get();
    p->mantissa[0] = 1;
    p->mantissa[2] = 1; // 2^1 + 2^-1 = 2.5
    p->ef_order = 1;
    EXPECT_EQ(zq_count_mantissa(&p), 2);
    int *integer = zq_make_zero_str(N);
    int *fraction = zq_make_zero_str(N);
    for (int i = 0; i <= zq_count_mantissa(&p); ++i) {
        if (p->ef_order >= 0)
            zq_free_new(&integer, make_integer(&p, integer, i));
        else
            fraction = make_fractional(&p, fraction, i);
        ASSERT_NE(integer, nullptr);
        ASSERT_NE(fraction, nullptr);
    }
    EXPECT_EQ(p->ef_order, -2);
    EXPECT_EQ(integer[N - 1], 2);
    EXPECT_EQ(fraction[0], 5);
    EXPECT_EQ(take(zq_make_str(&p, integer, fraction)), "2.5");
    zq_free_array(integer, fraction);

    f_floats empty{};
    f_floats *e = &empty;
    EXPECT_EQ(zq_count_mantissa(&e), -1);
    // a bit of weight 2^-1101 still shows its first 1100 digits
    p->mantissa[5] = 1;
    p->ef_order = -1101;
    Owned<int> x(zq_make_zero_str(N));
    Owned<int> f(make_fractional(&p, zq_make_zero_str(N), 5));
    std::string digits;
    for (int k = 0; k < N; ++k)
        digits += static_cast<char>('0' + f.get()[k]);
    EXPECT_EQ(digits, inverse_pow2_text(1101).substr(0, N));
    EXPECT_EQ(make_integer(&p, x.get(), 64), nullptr);
}

// Digit arrays from texts, for the rounding functions.
struct Pair {
    Owned<int> integer, fraction;
    Pair(const std::string &whole, const std::string &frac)
        : integer(zq_make_zero_str(N)), fraction(zq_make_zero_str(N)) {
        for (size_t k = 0; k < whole.size(); ++k)
            integer.get()[N - whole.size() + k] = whole[k] - '0';
        for (size_t k = 0; k < frac.size(); ++k)
            fraction.get()[k] = frac[k] - '0';
    }
    std::string text() {
        int first = 0;
        while (first < N - 1 && integer.get()[first] == 0)
            ++first;
        int last = N - 1;
        while (last > 0 && fraction.get()[last] == 0)
            --last;
        std::string s;
        for (int k = first; k < N; ++k)
            s += static_cast<char>('0' + integer.get()[k]);
        s += '.';
        for (int k = 0; k <= last; ++k)
            s += static_cast<char>('0' + fraction.get()[k]);
        return s;
    }
};

TEST(Rounding, DigitArrays) {
    struct Row {
        std::string whole, frac;
        long long acc;
        std::string after;
    };
    const Row rows[] = {
        {"0", "125", 2, "0.135"},    {"0", "25", 1, "0.35"},
        {"0", "5", 0, "0.5"},        {"1", "5", 0, "2.5"},
        {"2", "5", 0, "2.5"},        {"3", "5", 0, "4.5"},
        {"2", "51", 0, "3.51"},      {"9", "5", 0, "10.5"},
        {"999", "5", 0, "1000.5"},   {"9", "9999996", 6, "10.0000006"},
        {"0", "0005", 3, "0.0015"},  {"0", "94", 1, "0.94"},
        {"0", "96", 1, "1.06"},      {"7", "123", 1100, "7.123"},
        {"7", "123", 5000, "7.123"}, {"7", "999", -1, "7.999"},
    };
    for (const Row &r : rows) {
        Pair p(r.whole, r.frac);
        zq_sps_dravek(p.integer.get(), p.fraction.get(), r.acc);
        EXPECT_EQ(p.text(), r.after) << r.whole << "." << r.frac << " at " << r.acc;
    }
    Pair carry("0", "96");
    zq_round_fract(carry.fraction.get(), 1);
    EXPECT_EQ(carry.fraction.get()[0], 10); // left for the integer step
    Pair last("0", std::string(N - 1, '0') + "7");
    zq_round_fract(last.fraction.get(), N - 1); // the first dropped digit is the last element
    EXPECT_EQ(last.fraction.get()[N - 2], 1);
}

// The conversion's string steps: each frees its input.
struct StepRow {
    const char *input;
    char point, hash, plus_space, minus_null;
    long long accuracy, width;
    std::string precision, hashed, signed_, padded;
};

t_data record_for(const StepRow &r) {
    t_data list{};
    zq_clean_list(&list);
    list.point = r.point;
    list.hash = r.hash;
    list.plus_space = r.plus_space;
    list.minus_null = r.minus_null;
    list.accuracy = r.accuracy;
    list.width = r.width;
    return list;
}

TEST(Steps, Table) {
    const StepRow rows[] = {
        {"-2.5", '.', '.', '.', '-', 3, 8, "-2.500", "-2.500", "-2.500", "-2.500  "},
        {"42.5", '0', '.', '.', '.', 6, 0, "42.500000", "42.500000", "42.500000", "42.500000"},
        {"42.5", '.', '#', '.', '.', 0, 0, "42", "42.", "42.", "42."},
        {"3.14159", '.', '.', '+', '0', 2, 10, "3.14", "3.14", "+3.14", "+000003.14"},
        {"-3.14159", '.', '.', '.', '0', 2, 10, "-3.14", "-3.14", "-3.14", "-000003.14"},
        {"3.14159", '.', '.', ' ', '0', 2, 10, "3.14", "3.14", " 3.14", " 000003.14"},
        {"inf", '.', '#', '+', '0', 3, 6, "inf", "inf", "+inf", "  +inf"},
        {"-inf", '0', '.', '.', '0', 6, 6, "-inf", "-inf", "-inf", "  -inf"},
        {"nan", '0', '.', '+', '.', 6, 5, "nan", "nan", "+nan", " +nan"},
        {"0.1000000000000000055511151231257827021181583404541015625", '.', '.', '.', '.', 60, 0,
         "0.100000000000000005551115123125782702118158340454101562500000",
         "0.100000000000000005551115123125782702118158340454101562500000",
         "0.100000000000000005551115123125782702118158340454101562500000",
         "0.100000000000000005551115123125782702118158340454101562500000"},
    };
    for (const StepRow &r : rows) {
        t_data list = record_for(r);
        std::string p = take(zq_accuracy_f(&list, strdup(r.input)));
        EXPECT_EQ(p, r.precision) << r.input;
        if (std::strchr(r.input, '.') != nullptr) {
            EXPECT_EQ(list.accuracy, 0); // spent
        }
        std::string h = take(zq_oktotorp_f(&list, strdup(p.c_str())));
        EXPECT_EQ(h, r.hashed) << r.input;
        std::string s = take(zq_plus_space_f(&list, strdup(h.c_str())));
        EXPECT_EQ(s, r.signed_) << r.input;
        std::string w = take(zq_width_f(&list, strdup(s.c_str())));
        EXPECT_EQ(w, r.padded) << r.input;
    }
}

TEST(Steps, FillsAndHelpers) {
    t_data list{};
    zq_clean_list(&list);
    char buf[16];
    list.width = 3;
    EXPECT_STREQ(zq_point_f(&list, strdup("-1.5"), buf), "   -1.5");
    EXPECT_EQ(list.width, 0);
    list.width = 2;
    EXPECT_STREQ(zq_minus_f(&list, strdup("1.5"), buf), "1.5  ");
    list.width = 2;
    EXPECT_STREQ(zq_null_f(&list, strdup("+1.5"), buf), "+001.5");
    list.width = 2;
    EXPECT_STREQ(zq_null_f(&list, strdup("nan"), buf), "  nan");
    // the two halves of the precision step leave their text to the caller
    list.point = '.';
    list.accuracy = 4;
    char kept[] = "1.25";
    EXPECT_EQ(take(zq_accuracy_f_help(&list, kept)), "1.2500");
    list.accuracy = 1;
    EXPECT_EQ(take(zq_accuracy_f2(&list, kept)), "1.2");
    EXPECT_STREQ(kept, "1.25");
    // each half does its own part only: no cut by the one, no zeros by the other
    list.accuracy = 1;
    EXPECT_EQ(take(zq_accuracy_f_help(&list, kept)), "1.25");
    list.accuracy = 4;
    EXPECT_EQ(take(zq_accuracy_f2(&list, kept)), "1.25");
    list.accuracy = 0;
    EXPECT_EQ(take(zq_accuracy_f2(&list, kept)), "1");
    list.accuracy = 0;
    EXPECT_EQ(take(zq_accuracy_f_help(&list, kept)), "1.25");
    EXPECT_EQ(zq_accuracy_f(&list, nullptr), nullptr);
    EXPECT_EQ(zq_width_f(&list, nullptr), nullptr);
}

} // namespace
