// SPDX-License-Identifier: MIT
// The decimal long arithmetic on 1100-digit arrays: allocation, length,
// shifts, small conversions, addition, subtraction, powers of two and the
// reciprocal division, with the edge cases their contracts name.
#include "decimal_reference.hpp"
#include "zq_float.h"
#include "zq_printf.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

using zqtest::inverse_pow2_text;
using zqtest::pow2_text;

// The element numbers written out below, such as 1095 or 1099, hold for a size of 1100 and would
// have to change with it.
constexpr int N = ZQ_DIGITS;

struct Free {
    // The arrays are released with free(), so the default deleter of unique_ptr, which uses
    // delete, would not match.
    void operator()(int *p) const { std::free(p); }
};
using Digits = std::unique_ptr<int, Free>;

// A whole number from its decimal text, right-aligned.
Digits whole(const std::string &s) {
    // The last character lands in element N - 1, so "40000" puts its 4 in element 1100 - 5 = 1095.
    // The text may have at most N characters, since a longer one would index before the array.
    Digits a(zq_make_zero_str(N));
    for (size_t k = 0; k < s.size(); ++k)
        a.get()[N - s.size() + k] = s[k] - '0';
    return a;
}

// A fraction from the digits after the point, left-aligned.
Digits fraction(const std::string &s) {
    // Element k is the digit at place k + 1 after the point: "0625" fills elements 0 to 3, and the
    // zeros behind it do not change the value.
    Digits a(zq_make_zero_str(N));
    for (size_t k = 0; k < s.size(); ++k)
        a.get()[k] = s[k] - '0';
    return a;
}

// Leading zeros are skipped and an array of zeros reads "0". An element outside 0 to 9, such as a
// carry not passed on, shows as '?' and so cannot match an expected text by chance.
std::string whole_text(const int *a) {
    int k = 0;
    while (k < N && a[k] == 0)
        ++k;
    if (k == N) return "0";
    std::string s;
    for (; k < N; ++k)
        s += static_cast<char>(a[k] < 0 || a[k] > 9 ? '?' : '0' + a[k]);
    return s;
}

// The mirror image of whole_text: trailing zeros go, leading ones stay because they carry the
// value. A fraction of zero is therefore the empty string, not "0".
std::string fraction_text(const int *a) {
    int last = N - 1;
    while (last >= 0 && a[last] == 0)
        --last;
    std::string s;
    for (int k = 0; k <= last; ++k)
        s += static_cast<char>(a[k] < 0 || a[k] > 9 ? '?' : '0' + a[k]);
    return s;
}

TEST(DigitArrays, MakeZeroStr) {
    // Zero and negative counts give a null pointer, not an empty array.
    EXPECT_EQ(zq_make_zero_str(0), nullptr);
    EXPECT_EQ(zq_make_zero_str(-3), nullptr);
    Digits a(zq_make_zero_str(8));
    ASSERT_NE(a, nullptr);
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(a.get()[k], 0);
}

TEST(DigitArrays, LengthAndShifts) {
    Digits a = whole("40000");
    EXPECT_EQ(a.get()[1095], 4);
    EXPECT_EQ(zq_array_length(a.get()), 5);
    // Zero has no significant digits, so its length is 0. The temporary array lives until the end
    // of the full statement, which makes passing its raw pointer here fine.
    EXPECT_EQ(zq_array_length(whole("0").get()), 0);
    EXPECT_EQ(zq_array_length(whole("1").get()), 1);
    EXPECT_EQ(zq_array_length(nullptr), 0);

    EXPECT_EQ(zq_shift_elements_left(a.get(), 0), a.get());
    EXPECT_EQ(whole_text(a.get()), "40000");
    // Left is towards element 0, which multiplies a whole number by ten for each place: the 4
    // moves from element 1095 to 1093.
    zq_shift_elements_left(a.get(), 2);
    EXPECT_EQ(a.get()[1093], 4);
    EXPECT_EQ(a.get()[1095], 0);
    EXPECT_EQ(whole_text(a.get()), "4000000");

    Digits b = whole("40000");
    // Going right drops the last digits, so this is a division by a power of ten without rounding:
    // 40000 becomes 400, and the 7 below becomes 0.
    zq_shift_elements_right(b.get(), 2);
    EXPECT_EQ(b.get()[1097], 4);
    EXPECT_EQ(whole_text(b.get()), "400");
    Digits seven = whole("7");
    zq_shift_elements_right(seven.get(), 1);
    EXPECT_EQ(whole_text(seven.get()), "0");
    Digits z = whole("0");
    zq_shift_elements_right(z.get(), 3);
    EXPECT_EQ(whole_text(z.get()), "0");

    // digits pushed past either end are dropped, nothing outside is touched
    Digits full = whole(std::string(N, '9'));
    zq_shift_elements_left(full.get(), 3);
    EXPECT_EQ(whole_text(full.get()), std::string(N - 3, '9') + "000");
    // A count larger than the array itself must just clear it.
    zq_shift_elements_right(full.get(), N + 5);
    EXPECT_EQ(whole_text(full.get()), "0");
}

TEST(DigitArrays, MakeNumberShiftOneAbs) {
    EXPECT_EQ(my_shift_one(0), 1);
    EXPECT_EQ(my_shift_one(3), 1000);
    EXPECT_EQ(my_shift_one(9), 1000000000);
    // 10 to the 10th does not fit an int, so the result stops at INT_MAX. A negative count gives 0
    // instead.
    EXPECT_EQ(my_shift_one(10), INT_MAX);
    EXPECT_EQ(my_shift_one(-1), 0);
    EXPECT_EQ(zq_make_number(whole("123").get()), 123);
    EXPECT_EQ(zq_make_number(whole("0").get()), 0);
    EXPECT_EQ(zq_make_number(whole("999999999").get()), 999999999);
    EXPECT_EQ(zq_make_number(whole("2147483647").get()), INT_MAX);
    // One more than INT_MAX is the first value that has to saturate; the line before is the last
    // one that is exact.
    EXPECT_EQ(zq_make_number(whole("2147483648").get()), INT_MAX);
    EXPECT_EQ(zq_make_number(whole(std::string(50, '9')).get()), INT_MAX);
    EXPECT_EQ(zq_abs(-5), 5);
    EXPECT_EQ(zq_abs(0), 0);
    EXPECT_EQ(zq_abs(7), 7);
    // The positive counterpart of INT_MIN does not fit an int, so the result is INT_MAX.
    EXPECT_EQ(zq_abs(INT_MIN), INT_MAX);
}

// Used for subtraction as well, where sum holds x - y.
struct SumRow {
    std::string x, y, sum;
};

TEST(Addition, WholeNumbers) {
    const SumRow rows[] = {
        {"99", "1", "100"},
        {"99999999", "1", "100000000"},
        {"5", "5", "10"},
        {"0", "0", "0"},
        {"123456789", "0", "123456789"},
        {pow2_text(1000), pow2_text(1000), pow2_text(1001)},
    };
    for (const SumRow &r : rows) {
        Digits x = whole(r.x), y = whole(r.y);
        Digits s(zq_addition_long_arithmetic(x.get(), y.get(), N));
        EXPECT_EQ(whole_text(s.get()), r.sum) << r.x << " + " << r.y;
        EXPECT_EQ(whole_text(x.get()), r.x); // operands unchanged
        EXPECT_EQ(whole_text(y.get()), r.y);
    }
    Digits nines = whole("99");
    Digits ones = whole("1");
    Digits hundred(zq_addition_long_arithmetic(nines.get(), ones.get(), N));
    EXPECT_EQ(hundred.get()[1097], 1); // the carry ends in element 1097
    Digits same = whole("5");
    // Both operands may be the same array.
    Digits ten(zq_addition_long_arithmetic(same.get(), same.get(), N));
    EXPECT_EQ(whole_text(ten.get()), "10");
    // the carry out of element 0 is dropped
    Digits top = whole(std::string("9").append(N - 1, '0'));
    // Twice 9 * 10^1099 is 18 * 10^1099, which needs 1101 digits. The 1 has no element to go to
    // and 8 remains in element 0.
    Digits wrapped(zq_addition_long_arithmetic(top.get(), top.get(), N));
    EXPECT_EQ(whole_text(wrapped.get()), std::string("8").append(N - 1, '0'));
    // A missing operand or a count of 0 gives null, so a caller has to check before reading
    // digits.
    EXPECT_EQ(zq_addition_long_arithmetic(nullptr, ones.get(), N), nullptr);
    EXPECT_EQ(zq_addition_long_arithmetic(ones.get(), ones.get(), 0), nullptr);
}

TEST(Addition, Fractions) {
    // The addition works element by element and knows nothing of a point, so it serves fractions
    // as long as both are left-aligned: 5 + 2 = 7 in element 0 and 0 + 5 = 5 in element 1.
    Digits half = fraction("5"), quarter = fraction("25");
    Digits s(zq_addition_long_arithmetic(half.get(), quarter.get(), N));
    EXPECT_EQ(fraction_text(s.get()), "75");
}

TEST(Subtraction, Table) {
    const SumRow rows[] = {
        {"100", "1", "99"},
        {"1000000", "999999", "1"},
        {"12345", "12345", "0"},
        {"0", "0", "0"},
        {pow2_text(1001), pow2_text(1000), pow2_text(1000)},
    };
    for (const SumRow &r : rows) {
        // Fresh operands for each row, because the difference borrows in place and may leave x
        // changed. Only y is compared with its old value.
        Digits x = whole(r.x), y = whole(r.y);
        Digits d(zq_difference_long_arithmetic(x.get(), y.get()));
        EXPECT_EQ(whole_text(d.get()), r.sum) << r.x << " - " << r.y;
        EXPECT_EQ(whole_text(y.get()), r.y); // the subtrahend is only read
    }
    Digits x = whole("100"), y = whole("1");
    Digits d(zq_difference_long_arithmetic(x.get(), y.get()));
    EXPECT_NE(whole_text(x.get()), "100"); // the borrows came from the minuend
    // a minuend smaller than the subtrahend stays within the array
    Digits small = whole("1"), large = whole(std::string(N, '9'));
    Digits odd(zq_difference_long_arithmetic(small.get(), large.get()));
    // With a minuend that is too small the digits have no defined meaning here, so only the
    // pointer is checked.
    EXPECT_NE(odd, nullptr);
}

TEST(Powers, Table) {
    // 3654 is the largest power that fits: 2^3654 has exactly 1100 digits, 2^3655 has 1101 and is
    // refused below with null.
    const int powers[] = {0, 1, 3, 7, 10, 64, 1023, 1074, 3654};
    for (int p : powers) {
        Digits a(zq_exp_long_arithmetic(p));
        ASSERT_NE(a, nullptr) << p;
        EXPECT_EQ(whole_text(a.get()), pow2_text(p)) << "2^" << p;
    }
    Digits seven(zq_exp_long_arithmetic(7));
    EXPECT_EQ(seven.get()[1097], 1);
    EXPECT_EQ(seven.get()[1098], 2);
    EXPECT_EQ(seven.get()[1099], 8);
    EXPECT_EQ(zq_array_length(Digits(zq_exp_long_arithmetic(1074)).get()), 324);
    EXPECT_EQ(zq_array_length(Digits(zq_exp_long_arithmetic(3654)).get()), 1100);
    EXPECT_EQ(zq_exp_long_arithmetic(3655), nullptr); // 1101 digits
    EXPECT_EQ(zq_exp_long_arithmetic(-1), nullptr);
    EXPECT_EQ(zq_exp_long_arithmetic(INT_MAX), nullptr);
}

TEST(Division, HelperFunctions) {
    Digits a = whole("1024");
    // The number of leading zeros is also the index of the first digit: 1024 has four digits and
    // starts at N - 4. For zero, check_end returns N, one past the last element.
    EXPECT_EQ(numb_of_zeroes(a.get()), N - 4);
    EXPECT_EQ(check_end(a.get(), N), N - 4);
    EXPECT_EQ(check_end(whole("0").get(), N), N);
    // The result is 1 for greater or equal and 0 for less, so equal numbers, two zeros included,
    // give 1.
    EXPECT_EQ(comparasion(whole("256").get(), whole("160").get(), N), 1);
    EXPECT_EQ(comparasion(whole("160").get(), whole("256").get(), N), 0);
    EXPECT_EQ(comparasion(whole("77").get(), whole("77").get(), N), 1);
    EXPECT_EQ(comparasion(whole("0").get(), whole("0").get(), N), 1);
    Digits b = whole("160");
    // The second argument is the index of the first digit, N - 3 for 160. The product 1600 begins
    // one element further left.
    mult_on_ten(b.get(), N - 3, N);
    EXPECT_EQ(whole_text(b.get()), "1600");
}

TEST(Division, Reciprocals) {
    struct Row {
        std::string divisor, quotient;
    };
    const Row rows[] = {
        {"2", "5"},
        {"16", "0625"},
        {"1024", "0009765625"},
        {"8", "125"},
        {"256", "00390625"},
        {"3", std::string(N, '3')}, // cut off after 1100 digits, not rounded
        {"7", ""},                  // checked below
        {"10", "1"},
        {"1000", "001"},
    };
    for (const Row &r : rows) {
        // 1/7 has no short text to put in the table; its row is passed over here and the digits
        // are checked after the loop.
        if (r.quotient.empty()) continue;
        Digits one = whole("1"), y = whole(r.divisor);
        Digits q(zq_division_long_arithmetic(one.get(), y.get(), N));
        EXPECT_EQ(fraction_text(q.get()), r.quotient) << "1 / " << r.divisor;
        EXPECT_EQ(whole_text(y.get()), r.divisor); // the divisor is only read
    }
    Digits one = whole("1"), seven = whole("7");
    Digits q(zq_division_long_arithmetic(one.get(), seven.get(), N));
    std::string s = fraction_text(q.get());
    // fraction_text drops trailing zeros, so the full length shows that the last element was
    // filled as well: 1099 % 6 is 1, which makes that digit a 4.
    ASSERT_EQ(s.size(), static_cast<size_t>(N));
    for (size_t k = 0; k < s.size(); ++k)
        EXPECT_EQ(s[k], "142857"[k % 6]) << k;
}

TEST(Division, PowersOfTwo) {
    // 2^-p has exactly p decimal places and ends in 5, so 1100 is the largest p whose reciprocal
    // fits without being cut. For 1074 the last 26 elements stay zero.
    for (int p : {1074, 1100}) {
        Digits one = whole("1");
        Digits y(zq_exp_long_arithmetic(p));
        Digits q(zq_division_long_arithmetic(one.get(), y.get(), N));
        EXPECT_EQ(fraction_text(q.get()), inverse_pow2_text(p)) << "2^-" << p;
    }
    Digits one = whole("1");
    Digits y(zq_exp_long_arithmetic(1074));
    Digits q(zq_division_long_arithmetic(one.get(), y.get(), N));
    int first = 0;
    while (q.get()[first] == 0)
        ++first;
    // 2^-1074 is about 4.9 * 10^-324. Its first nonzero digit is at place 324 after the point,
    // which is element 323.
    EXPECT_EQ(first, 323);
    // 2^1101: the 1101st digit, a 5, is cut off
    Digits one2 = whole("1");
    Digits y2 = whole(pow2_text(1101));
    Digits q2(zq_division_long_arithmetic(one2.get(), y2.get(), N));
    EXPECT_EQ(fraction_text(q2.get()), inverse_pow2_text(1101).substr(0, N));
}

// The count is the length of the quotient only: the divisor is a whole array
// of ZQ_DIGITS elements however many quotient digits are asked for.
TEST(Division, CountIsTheQuotientLengthOnly) {
    struct Row {
        int count;
        std::string divisor, quotient;
    };
    // Short counts cut without rounding: 1/16 = 0.0625 to 3 places is 062, and 1/1000 to 2 places
    // is only zeros. The rows of 1200 would show a loop over the divisor that wrongly ran to the
    // quotient's length.
    const Row rows[] = {
        {20, "3", std::string(20, '3')},
        {6, "7", "142857"},
        {1, "2", "5"},
        {3, "16", "062"},
        {2, "1000", "00"},
        {1200, "0", std::string(1200, '0')}, // longer than the divisor's array
        {1200, "8", std::string("125").append(1197, '0')},
    };
    for (const Row &r : rows) {
        Digits one = whole("1"), y = whole(r.divisor);
        Digits q(zq_division_long_arithmetic(one.get(), y.get(), r.count));
        ASSERT_NE(q, nullptr) << r.divisor;
        std::string got;
        // fraction_text always reads N elements, which would run past a short quotient and miss
        // the end of a long one. Reading exactly count elements also keeps trailing zeros in the
        // comparison.
        for (int k = 0; k < r.count; ++k)
            got += static_cast<char>('0' + q.get()[k]);
        EXPECT_EQ(got, r.quotient) << "1 / " << r.divisor << " to " << r.count << " places";
    }
}

TEST(Division, DivisorsWithoutAFraction) {
    // The quotient array holds only places after the point, so 1 / 1 leaves nothing but zeros.
    // Division by zero gives the same zeros instead of null or an endless loop.
    for (const char *d : {"0", "1"}) {
        Digits one = whole("1"), y = whole(d);
        Digits q(zq_division_long_arithmetic(one.get(), y.get(), N));
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(fraction_text(q.get()), "") << d;
    }
    // a divisor of 1100 digits leaves no leading zero; still defined
    Digits one = whole("1"), y = whole(std::string(N, '9'));
    Digits q(zq_division_long_arithmetic(one.get(), y.get(), N));
    ASSERT_NE(q, nullptr);
    // The divisor is 10^1100 - 1, so the quotient is just above 10^-1100: 1099 zeros and then a 1
    // in the last element.
    EXPECT_EQ(fraction_text(q.get()), std::string(N - 1, '0') + "1");
}

} // namespace
