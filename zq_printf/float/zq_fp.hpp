// Internal interface of the exact float engine.
//
// A value is read from the ten bytes of its 80-bit extended form (a double is
// widened first, which is exact), expanded exactly into decimal digits with
// the base-10^9 arithmetic of arith/, and rounded at the precision: half up
// from precision 1 on, half to even at precision 0, carries running into the
// integer part. Buffers are sized from the value's exponent, so every 80-bit
// value expands exactly (up to 4933 integer and 16445 fraction digits).
#pragma once

#include "zq_printf.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace zq::fp {

enum class kind : uint8_t { zero, finite, inf, nan };

// |value| = mant * 2^(exp - 63): bit 63 of mant has the weight 2^exp.
struct decoded {
    uint64_t mant;
    int32_t exp;
    bool negative;
    kind k;
};

inline constexpr int kBias = 16383;
// Exponent of the integer bit of an extended subnormal (exponent field 0).
inline constexpr int kSubnormalExp = 1 - kBias;

// Reads the ten little-endian bytes of an 80-bit value. Encodings the x87
// unit rejects as numbers (unnormals, pseudo-infinities, pseudo-NaNs) are
// NaN; pseudo-denormals are the numbers their bits say.
decoded decode80(const unsigned char *bytes);

inline decoded decode(long double v) {
    unsigned char bytes[sizeof(long double)];
    std::memcpy(bytes, &v, sizeof v);
    return decode80(bytes);
}

// ---- Rounding, shared by the engine's texts and the digit-array functions.
// T is char (digits '0'..'9', zero == '0') or int (digits 0..9, zero == 0).

// Adds one unit at the last of digits[0, len); returns true when the carry
// leaves the first digit (which is then zero).
template <class T> bool add_one(T *digits, size_t len, T zero) {
    for (size_t i = len; i-- > 0;) {
        if (digits[i] != zero + 9) {
            ++digits[i];
            return false;
        }
        digits[i] = zero;
    }
    return true;
}

// Whether a value with these fraction digits goes up by one unit of its last
// kept digit at precision p: from p >= 1 on when the first dropped digit is 5
// or more (half up); at p == 0 above a half, or at an exact half when the
// units digit is odd (half to even). A negative precision never rounds.
// `nonzero_tail` says that nonzero digits follow behind frac[len - 1].
template <class T>
bool rounds_up(const T *frac, size_t len, int64_t p, bool units_odd, T zero,
               bool nonzero_tail = false) {
    if (p < 0 || static_cast<uint64_t>(p) >= len) return false;
    if (p >= 1) return frac[p] >= zero + 5;
    if (frac[0] != zero + 5) return frac[0] > zero + 5;
    for (size_t k = 1; k < len; ++k)
        if (frac[k] != zero) return true;
    return nonzero_tail || units_odd;
}

// The exact decimal digits of one finite nonzero value, then rounded.
// Small values live in the object; larger ones in one heap block it frees.
class expansion {
  public:
    expansion() = default;
    expansion(const expansion &) = delete;
    expansion &operator=(const expansion &) = delete;
    ~expansion() { std::free(heap_); }

    // Expands mant * 2^(exp - 63) (mant != 0). False when memory runs out.
    // Of the fraction digits only the first `limit` need to be written out:
    // rounding at precision p reads p + 1 of them, and the exact expansion
    // ends in a 5, so the unwritten rest is known to be nonzero.
    bool expand(uint64_t mant, int32_t exp, size_t limit = SIZE_MAX);
    // Rounds at precision p (< 0: not at all); the digits behind p stay.
    void round(int64_t p);

    // Integer digits without leading zeros ("0" for none).
    std::string_view integer() const { return {int_, int_len_}; }
    // The fraction digits written out: every one up to the last nonzero one
    // (empty for none), or the first `limit` of them.
    std::string_view fraction() const { return {frac_, frac_len_}; }

  private:
    static constexpr size_t kLocal = 2048;
    char *int_ = nullptr;
    size_t int_len_ = 0;
    char *frac_ = nullptr;
    size_t frac_len_ = 0;
    bool nonzero_tail_ = false; // digits behind frac_len_, not written out
    void *heap_ = nullptr;
    alignas(uint32_t) unsigned char local_[kLocal];
};

// The engine's text of an expanded value: integer digits, ".", the fraction
// digits or "0". A new zero-filled buffer of at least `min_size` bytes, or
// null when memory runs out.
char *expansion_text(const expansion &e, size_t min_size);

// Steps 4 and 5 of the entries zq_floats and zq_lf_floats: copies the text
// out of the record's buffer, puts "-" in front for a set sign bit, and
// releases the buffer and the record. Null when memory runs out.
char *finish_entry(f_floats *record, char *text);

// Packs the record's 64 significand bits (element 0 the top bit).
uint64_t packed_mantissa(const f_floats *record);

} // namespace zq::fp
