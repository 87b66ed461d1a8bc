// The exact decimal expansion of a finite nonzero value, and its rounding.
//
// With the trailing zero bits dropped, |value| = m * 2^e2 with m odd. For
// e2 >= 0 the value is the integer m * 2^e2. For e2 < 0 it has exactly k = -e2
// fraction digits: the fraction bits f give f / 2^k = f * 5^k / 10^k, so the
// digits are those of f * 5^k written k wide; the last one is always 5. Both
// products come from arith/'s tables, so the cost follows the digits the
// value has. The buffers are sized from e2 before anything is written.
#include "float/zq_fp.hpp"

#include "arith/zq_limbs.hpp"

#include <array>
#include <bit>
#include <cstdlib>

namespace zq::fp {
namespace {

constexpr uint32_t kDirectFraction = 19; // f * 5^k < 10^19 fits 64 bits

constexpr std::array<uint64_t, kDirectFraction + 1> kPow5 = [] {
    std::array<uint64_t, kDirectFraction + 1> p{};
    uint64_t v = 1;
    for (auto &x : p) {
        x = v;
        v *= 5;
    }
    return p;
}();

} // namespace

bool expansion::expand(uint64_t mant, int32_t exp, size_t limit) {
    using namespace zq::arith;
    int tz = std::countr_zero(mant);
    uint64_t m = mant >> tz;
    int64_t e2 = int64_t{exp} - 63 + tz;

    const unsigned bits = 64 - static_cast<unsigned>(std::countl_zero(m));
    const bool big_integer = e2 >= 0 && bits + static_cast<uint64_t>(e2) > 64;
    const uint32_t k = e2 < 0 ? static_cast<uint32_t>(-e2) : 0;
    size_t limbs = 0;
    size_t int_cap = 20;
    if (big_integer) {
        limbs = pow2_room(static_cast<uint32_t>(e2));
        int_cap = digits_of_bits(bits + static_cast<uint64_t>(e2));
    } else if (k > kDirectFraction) {
        limbs = pow5_room(k);
    }
    // limbs, then one spare character for a rounding carry, the integer
    // digits and the k fraction digits
    size_t bytes = limbs * sizeof(uint32_t) + 1 + int_cap + k;
    unsigned char *store = local_;
    if (bytes > kLocal) {
        heap_ = std::malloc(bytes);
        if (heap_ == nullptr) return false;
        store = static_cast<unsigned char *>(heap_);
    }
    auto *limb = reinterpret_cast<uint32_t *>(store);
    char *chars = reinterpret_cast<char *>(store + limbs * sizeof(uint32_t));
    int_ = chars + 1;
    frac_ = int_ + int_cap;
    frac_len_ = k;

    if (big_integer) {
        size_t n = u64_times_pow2(m, static_cast<uint32_t>(e2), limb);
        int_len_ = limbs_to_chars(limb, n, int_);
        return true;
    }
    if (e2 >= 0) {
        int_len_ = u64_to_chars(m << e2, int_);
        return true;
    }
    uint64_t whole = k >= 64 ? 0 : m >> k;
    uint64_t f = k >= 64 ? m : m & ((uint64_t{1} << k) - 1);
    int_len_ = u64_to_chars(whole, int_);
    if (k <= kDirectFraction) {
        u64_to_fixed(f * kPow5[k], frac_, k);
    } else {
        size_t n = u64_times_pow5(f, k, limb);
        limbs_to_fixed(limb, n, frac_, k, limit);
        if (limit < k) {
            frac_len_ = limit;
            nonzero_tail_ = true;
        }
    }
    return true;
}

void expansion::round(int64_t p) {
    bool units_odd = ((int_[int_len_ - 1] - '0') & 1) != 0;
    if (!rounds_up(frac_, frac_len_, p, units_odd, '0', nonzero_tail_)) return;
    bool carry = p == 0 || add_one(frac_, static_cast<size_t>(p), '0');
    if (carry && add_one(int_, int_len_, '0')) { // 99.97 -> 100.0: one more digit
        *--int_ = '1';
        ++int_len_;
    }
}

char *expansion_text(const expansion &e, size_t min_size) {
    std::string_view whole = e.integer();
    std::string_view frac = e.fraction();
    if (frac.empty()) frac = "0";
    size_t size = whole.size() + 1 + frac.size() + 1;
    char *text = zq_make_zero_char(size > min_size ? size : min_size);
    if (text == nullptr) return nullptr;
    std::memcpy(text, whole.data(), whole.size());
    text[whole.size()] = '.';
    std::memcpy(text + whole.size() + 1, frac.data(), frac.size());
    return text;
}

} // namespace zq::fp
