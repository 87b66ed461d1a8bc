// SPDX-License-Identifier: MIT
// Styles e and g on an exact expansion: one rounding step at the position
// the style keeps (round_at_position, which may fall inside the integer
// part), then the digits from the most significant one.
#include "engine/float_styles.hpp"

#include "engine/digits.hpp"
#include "engine/float_fast.hpp"
#include "engine/float_field.hpp"
#include "engine/float_scaled.hpp"

#include <bit>
#include <cstdint>
#include <cstring>

#include <string_view>

namespace zq::engine {
namespace {

// "e+05", "E-4951": the exponent with its sign and at least two digits.
struct exponent_text {
    char text[8];
    size_t len = 0;

    exponent_text(int64_t x, bool upper) {
        text[len++] = upper ? 'E' : 'e';
        text[len++] = x < 0 ? '-' : '+';
        uint64_t m = magnitude(x); // below 5000 for every format
        char low_first[6];
        size_t n = 0;
        do {
            low_first[n++] = static_cast<char>('0' + m % 10);
            m /= 10;
        } while (m != 0 && n < sizeof low_first);
        if (n < 2) low_first[n++] = '0';
        while (n > 0)
            text[len++] = low_first[--n];
    }
    std::string_view view() const { return {text, len}; }
};

// The significand of style e: the digit of weight 10^top, then (when
// `point`) "." and the `shown` digits below it.
struct significand_body {
    const decimal *x;
    int64_t top;
    bool point;
    uint64_t shown;

    uint64_t size() const { return 1 + (point ? 1 : 0) + shown; }
    char *write_to(char *p) const {
        p = put_digits(*x, top, 1, p);
        if (point) *p++ = '.';
        return put_digits(*x, top - 1, shown, p);
    }
    void stream(sink &s) const {
        char first[2];
        char *end = put_digits(*x, top, 1, first);
        if (point) *end++ = '.';
        store_bytes(s, first, static_cast<size_t>(end - first));
        stream_digits(s, *x, top - 1, shown);
    }
};

// Digits below the leading one (of weight 10^lead) that the expansion has:
// below the last fraction digit every digit is 0.
uint64_t digits_below(const decimal &x, int64_t lead) {
    int64_t n = lead + static_cast<int64_t>(x.digits);
    return n > 0 ? static_cast<uint64_t>(n) : 0;
}

// Style e with `after` digits after the point, on x rounded already with
// its leading digit at 10^lead; `strip` drops trailing zeros (g without
// "#").
void put_scientific(sink &s, const directive &d, bool negative, const decimal &x, int64_t lead,
                    uint64_t after, bool strip) {
    uint64_t shown = digits_below(x, lead);
    if (shown > after) shown = after;
    while (strip && shown > 0 && digit_at(x, lead - static_cast<int64_t>(shown)) == 0)
        --shown;
    uint64_t zeros = strip ? 0 : after - shown;
    bool point = shown + zeros > 0 || d.hash;
    exponent_text e(lead, float_upper(d));
    put_number(s, d, negative, significand_body{&x, lead, point, shown}, zeros, e.view());
}

// Style f with `after` fraction digits, on x rounded already.
void put_fixed(sink &s, const directive &d, bool negative, const decimal &x, uint64_t after,
               bool strip) {
    uint64_t shown = after < x.digits ? after : x.digits;
    while (strip && shown > 0 && digit_at(x, -static_cast<int64_t>(shown)) == 0)
        --shown;
    uint64_t zeros = strip ? 0 : after - shown;
    decimal_body body{&x, shown + zeros > 0 || d.hash, shown};
    put_number(s, d, negative, body, zeros);
}

// g's choice: style f when P > X >= -4.
constexpr bool general_is_fixed(int64_t p, int64_t x) {
    return p > x && x >= -4;
}

// The significant digits a directive keeps: P + 1 for e, P for g.
struct kept_digits {
    bool e;     // style e asked for (e, E), else g
    int64_t p;  // the precision as the conversion reads it
    uint64_t n; // significant digits kept
};

constexpr kept_digits kept_of(const directive &d) {
    if ((d.conv | 0x20) == 'e') {
        int64_t p = d.has_precision ? d.precision : 6;
        return {true, p, static_cast<uint64_t>(p) + 1};
    }
    int64_t p = !d.has_precision ? 6 : d.precision == 0 ? 1 : d.precision;
    return {false, p, static_cast<uint64_t>(p)};
}

// The short road keeps at most this many significant digits.
constexpr uint64_t kFastKept = 40;
// The most digits any road before the exact one keeps.
constexpr uint64_t kKeptRoom = kFastKept > kScaledKept ? kFastKept : kScaledKept;

} // namespace

namespace {

// g's rule for the tie: the digits the style chosen before rounding keeps
// after its point (see put_exponent_style for why that choice is the one).
int64_t after_point(const kept_digits &k, int64_t lead) {
    if (k.e) return k.p;
    return general_is_fixed(k.p, lead) ? k.p - 1 - lead : k.p - 1;
}

#if defined(__SIZEOF_INT128__)
// big holds the value's digits from its first (of weight 10^low or
// 10^(low + 1)) to one or two past the n kept ones, `rest` whether a nonzero
// rest lies behind them: returns the n digits rounded, as a number below
// 10^n, and sets the weight of the first. Inlined where it is used: out of
// line, with the record k passed through memory and the rounding decided
// apart from the digits' numbers, it cost the short road about a tenth of
// its time.
[[gnu::always_inline]] inline uint64_t round_integer(uint64_t big, bool rest, const kept_digits &k,
                                                     int64_t low, int64_t &lead) {
    const unsigned n = static_cast<unsigned>(k.n);
    lead = low;
    if (big >= kPow10x64[n + 1]) { // n + 2 digits: the leading one's weight is low + 1
        rest = rest || big % 10 != 0;
        big /= 10;
        ++lead;
    }
    uint64_t kept = big / 10;
    auto dropped = static_cast<unsigned>(big % 10);
    kept += rounds_up(dropped, rest, (kept & 1) != 0, static_cast<uint64_t>(after_point(k, lead)))
                ? 1
                : 0;
    if (kept == kPow10x64[n]) { // 9.99 -> 10.0
        kept = kPow10x64[n - 1];
        ++lead;
    }
    return kept;
}

// The short road in 64-bit integers, for at most 17 kept digits: N, the
// value times 10^t cut to an integer of n + 1 or n + 2 digits, from one
// 128-bit product (or one division for a value of more than n + 1 integer
// digits), then rounded at n digits. Sets the n digits (a number below
// 10^n) and the weight of the first; false when the value is out of its
// reach.
bool kept_by_integers(const fvalue &v, const kept_digits &k, int64_t low, uint64_t &kept,
                      int64_t &lead) {
    const unsigned n = static_cast<unsigned>(k.n);
    const int64_t t = static_cast<int64_t>(n) - low; // v * 10^t has n + 1 or n + 2 digits
    const uint64_t m = v.lo;
    uint64_t big; // the digits, up to the first dropped one (and one more)
    bool rest;
    __extension__ typedef unsigned __int128 u128;
    if (t > 19) {
        // m * 10^19 * 10^(t - 19) in three words, cut at bit -exp2
        if (t > 38 || v.exp2 >= 0) return false;
        const u128 a = static_cast<u128>(m) * kPow10x64[19];
        const uint64_t b = kPow10x64[static_cast<size_t>(t - 19)];
        const u128 lo = static_cast<u128>(static_cast<uint64_t>(a)) * b;
        const u128 hi = static_cast<u128>(static_cast<uint64_t>(a >> 64)) * b;
        const u128 mid = (lo >> 64) + static_cast<uint64_t>(hi);
        const uint64_t w[3] = {static_cast<uint64_t>(lo), static_cast<uint64_t>(mid),
                               static_cast<uint64_t>(hi >> 64) + static_cast<uint64_t>(mid >> 64)};
        const auto sh = static_cast<unsigned>(-v.exp2);
        if (sh >= 128) return false;
        // bits [sh, sh + 64) of the product are the digits, none may lie above
        const unsigned q = sh / 64, r = sh % 64;
        const uint64_t next = q + 1 < 3 ? w[q + 1] : 0;
        if ((r == 0 ? next : next >> r) != 0 || (q == 0 && w[2] != 0)) return false;
        big = r == 0 ? w[q] : (w[q] >> r) | (next << (64 - r));
        rest = (w[q] & ((uint64_t{1} << r) - 1)) != 0 || (q == 1 && w[0] != 0);
    } else if (t >= 0) {
        u128 prod = static_cast<u128>(m) * kPow10x64[static_cast<size_t>(t)];
        if (v.exp2 >= 0) {
            if (v.exp2 >= 64 || (v.exp2 > 0 && (prod >> (128 - v.exp2)) != 0)) return false;
            prod <<= v.exp2;
            rest = false;
        } else {
            unsigned sh = static_cast<unsigned>(-v.exp2);
            if (sh >= 128) return false;
            rest = (prod & ((u128{1} << sh) - 1)) != 0;
            prod >>= sh;
        }
        if ((prod >> 64) != 0) return false;
        big = static_cast<uint64_t>(prod);
    } else {
        if (-t > 19) return false;
        uint64_t whole;
        bool frac = false;
        if (v.exp2 >= 0) {
            if (v.exp2 >= 64 || (v.exp2 > 0 && (m >> (64 - v.exp2)) != 0)) return false;
            whole = m << v.exp2;
        } else {
            unsigned sh = static_cast<unsigned>(-v.exp2);
            if (sh >= 64) return false;
            whole = m >> sh;
            frac = (m & ((uint64_t{1} << sh) - 1)) != 0;
        }
        uint64_t div = kPow10x64[static_cast<size_t>(-t)];
        big = whole / div;
        rest = frac || whole % div != 0;
    }
    kept = round_integer(big, rest, k, low, lead);
    return true;
}

#endif

// The short road on f's digit maker: the digits cut one place past the
// last kept one, then rounded at n digits. Writes the n digits and the
// weight of the first; false when the value is out of its reach.
bool kept_by_text(const fvalue &v, const kept_digits &k, int64_t low, char *dig, int64_t &lead) {
    // fraction digits that reach at least the first dropped digit
    const int64_t frac = static_cast<int64_t>(k.n) - low > 0 ? static_cast<int64_t>(k.n) - low : 0;
    if (frac >= static_cast<int64_t>(kFixedFastFractionRoom)) return false;
    char room[kFixedFastRoom];
    fixed_digits fd;
    bool rest = false;
    if (!fixed_fast_cut(v.lo, v.exp2, static_cast<uint64_t>(frac), room, fd, rest)) return false;
    // the significant digits, from the first, and the weight of the first
    size_t count = 0;
    const char *fraction = fd.integer + fd.int_len + 1;
    if (fd.int_len > 1 || fd.integer[0] != '0') {
        copy_bytes(dig, fd.integer, fd.int_len);
        copy_bytes(dig + fd.int_len, fraction, fd.frac_len);
        count = fd.int_len + fd.frac_len;
        lead = static_cast<int64_t>(fd.int_len) - 1;
    } else {
        size_t z = 0;
        while (z < fd.frac_len && fraction[z] == '0')
            ++z;
        if (z == fd.frac_len) return false; // never: frac reaches the first digit
        copy_bytes(dig, fraction + z, fd.frac_len - z);
        count = fd.frac_len - z;
        lead = -static_cast<int64_t>(z) - 1;
    }
    while (count < k.n + 1)
        dig[count++] = '0';
    for (size_t i = k.n + 1; i < count && !rest; ++i)
        rest = dig[i] != '0';
    const size_t n = static_cast<size_t>(k.n);
    if (rounds_up(static_cast<unsigned>(dig[n] - '0'), rest, ((dig[n - 1] - '0') & 1) != 0,
                  static_cast<uint64_t>(after_point(k, lead))) &&
        add_one_char(dig, n)) {
        dig[0] = '1'; // 9.99 -> 10.0: the rest are zeros already
        ++lead;
    }
    return true;
}

#if defined(__SIZEOF_INT128__)
// Binary numbers in 64-bit words, little-endian, kept in the caller's
// 32-bit limb storage (two limbs a word, read and written through memcpy).
uint64_t word_at(const uint32_t *w, size_t i) {
    uint64_t v;
    std::memcpy(&v, w + 2 * i, sizeof v);
    return v;
}
void set_word(uint32_t *w, size_t i, uint64_t v) {
    std::memcpy(w + 2 * i, &v, sizeof v);
}
// Words without the leading zero ones.
size_t significant_words(const uint32_t *w, size_t n) {
    while (n > 0 && word_at(w, n - 1) == 0)
        --n;
    return n;
}
// -1, 0 or 1 as x < y, x == y, x > y (both without leading zero words).
int compare_words(const uint32_t *x, size_t xn, const uint32_t *y, size_t yn) {
    if (xn != yn) return xn < yn ? -1 : 1;
    for (size_t i = xn; i-- > 0;) {
        uint64_t a = word_at(x, i), b = word_at(y, i);
        if (a != b) return a < b ? -1 : 1;
    }
    return 0;
}
// x -= y, x >= y; returns x's significant words.
size_t subtract_words(uint32_t *x, size_t xn, const uint32_t *y, size_t yn) {
    uint64_t borrow = 0;
    for (size_t i = 0; i < xn; ++i) {
        uint64_t a = word_at(x, i), b = i < yn ? word_at(y, i) : 0;
        uint64_t d = a - b - borrow;
        borrow = (a < b || (a == b && borrow != 0)) ? 1 : 0;
        set_word(x, i, d);
    }
    return significant_words(x, xn);
}
// out = x * m (out has room for xn + 1 words); returns out's significant words.
size_t multiply_words(const uint32_t *x, size_t xn, uint64_t m, uint32_t *out) {
    __extension__ typedef unsigned __int128 u128;
    uint64_t carry = 0;
    for (size_t i = 0; i < xn; ++i) {
        u128 t = static_cast<u128>(word_at(x, i)) * m + carry;
        set_word(out, i, static_cast<uint64_t>(t));
        carry = static_cast<uint64_t>(t >> 64);
    }
    set_word(out, xn, carry);
    return significant_words(out, xn + 1);
}
// The 64 bits of x from bit `at` up.
uint64_t bits_at(const uint32_t *x, size_t xn, uint64_t at) {
    size_t q = static_cast<size_t>(at / 64);
    unsigned r = static_cast<unsigned>(at % 64);
    uint64_t lo = q < xn ? word_at(x, q) : 0, hi = q + 1 < xn ? word_at(x, q + 1) : 0;
    return r == 0 ? lo : (lo >> r) | (hi << (64 - r));
}

// q = floor(x / y) and x -= q * y, for a quotient below 2^64, in binary
// words (y without leading zero words, x with room for yn + 1 words): the
// quotient is estimated from the top 64 bits of y and the bits of x above
// the same place, q * y is taken off x in the same pass as it is made, and
// q corrected until the rest lies in [0, y). Returns x's significant
// words, or SIZE_MAX when the quotient is out of reach.
size_t divide_words(uint32_t *x, size_t xn, const uint32_t *y, size_t yn, uint64_t &q) {
    __extension__ typedef unsigned __int128 u128;
    if (xn == 0) {
        q = 0;
        return 0;
    }
    const uint64_t ybits = 64 * yn - static_cast<uint64_t>(std::countl_zero(word_at(y, yn - 1)));
    const uint64_t at = ybits > 64 ? ybits - 64 : 0; // a y of one word: the exact quotient
    const uint64_t xbits = 64 * xn - static_cast<uint64_t>(std::countl_zero(word_at(x, xn - 1)));
    if (xbits > at + 128) return SIZE_MAX;
    const u128 xtop = (static_cast<u128>(bits_at(x, xn, at + 64)) << 64) | bits_at(x, xn, at);
    const u128 guess = xtop / bits_at(y, yn, at);
    if ((guess >> 64) != 0) return SIZE_MAX;
    q = static_cast<uint64_t>(guess);
    // x -= q * y over n words; a borrow out of the top says x went below 0
    const size_t n = xn > yn + 1 ? xn : yn + 1;
    for (size_t i = xn; i < n; ++i)
        set_word(x, i, 0);
    uint64_t carry = 0, borrow = 0;
    for (size_t i = 0; i < n; ++i) {
        const u128 p = (i < yn ? static_cast<u128>(word_at(y, i)) * q : 0) + carry;
        const auto lo = static_cast<uint64_t>(p);
        carry = static_cast<uint64_t>(p >> 64);
        const uint64_t w = word_at(x, i);
        set_word(x, i, w - lo - borrow);
        borrow = (w < lo || w - lo < borrow) ? 1 : 0;
    }
    // the estimate is at most two above the quotient and one below it:
    // add y back until the sum carries out of the top, past 0
    for (int i = 0; borrow != 0; ++i) {
        if (i == 3) return SIZE_MAX; // never
        --q;
        uint64_t c = 0;
        for (size_t j = 0; j < n; ++j) {
            const u128 t = static_cast<u128>(word_at(x, j)) + (j < yn ? word_at(y, j) : 0) + c;
            set_word(x, j, static_cast<uint64_t>(t));
            c = static_cast<uint64_t>(t >> 64);
        }
        if (c != 0) borrow = 0;
    }
    xn = significant_words(x, n);
    for (int i = 0; compare_words(x, xn, y, yn) >= 0; ++i) {
        if (i == 2) return SIZE_MAX; // never
        ++q;
        xn = subtract_words(x, xn, y, yn);
    }
    return xn;
}

// The digits a quotient step adds past the first: 10^18 < 2^64.
constexpr unsigned kStepDigits = 18;

// The road of a large integer value v = m * 2^e2 (e2 > 0): big = v / 10^c =
// A / B with A = m * 2^(e2 - c) and B = 5^c, in binary words, c chosen so
// that big has n + 1 or n + 2 digits (at most 17 kept), or 18 or 19 (more
// kept: then the rest R = A - big * B gives 18 digits more at each step,
// R * 10^18 / B, until the first dropped one is made). The rest left says
// whether a nonzero digit lies behind. The cost is that of building 5^c and
// of a pass over it per 18 digits, not of the value's thousands of decimal
// digits. Writes the kept digits, rounded, to dig (at most 17 kept) or,
// past 17, to the storage's tail, one character after the place dig is
// then set to; and the weight of the first. Past 17 kept digits only
// digits of the integer part are kept (n <= low), so g prints style e.
bool kept_by_division(const fvalue &v, const kept_digits &k, int64_t low, uint32_t *storage,
                      size_t cap, char *&dig, int64_t &lead) {
    const bool steps = k.n > 17;
    const int64_t c = low - static_cast<int64_t>(steps ? 17 : k.n);
    if (c <= 0 || v.exp2 < c || (steps && static_cast<int64_t>(k.n) > low)) return false;
    // words: B = 5^c has fewer than 2.33 c bits; A at most the value's bits,
    // and R * 10^18 at most one word more than B
    const size_t bmax = static_cast<size_t>(c * 233 / 100 / 64) + 2;
    size_t amax = static_cast<size_t>((int64_t{v.exp2} - c + 128) / 64) + 2;
    if (amax < bmax + 2) amax = bmax + 2;
    const size_t used = 2 * (bmax + amax);
    // the digits: one character free before them, n + 1 and up to 2 * 18 more
    const size_t chars = steps ? static_cast<size_t>(k.n) + 2 + 2 * kStepDigits : 0;
    if (used + (chars + 3) / 4 > cap) return false;
    if (steps) dig = reinterpret_cast<char *>(storage + used) + 1;
    uint32_t *b = storage, *a = storage + 2 * bmax;
    // 5^c: below kSquareFrom one pass a factor 5^27; from there the top
    // bits of c, 5^(c >> s) (at most 5^27) squared s times, times 5 at
    // each set bit, the squares made in A's room (about half the work for
    // the largest c, more than the passes for a small one)
    constexpr int64_t kSquareFrom = 1024;
    unsigned s = 0;
    while (c >= kSquareFrom && (c >> s) > 27)
        ++s;
    size_t bn = 1;
    set_word(b, 0, kPow5[static_cast<size_t>(c >= kSquareFrom ? c >> s : 0)]);
    for (int64_t left = c >= kSquareFrom ? 0 : c; left > 0;) {
        unsigned j = left < 27 ? static_cast<unsigned>(left) : 27;
        bn = multiply_words(b, bn, kPow5[j], b); // in place: word i is read before written
        left -= j;
    }
    while (s-- > 0) {
        if (2 * bn > amax) return false; // never: a square below 5^c fits B's room
        for (size_t i = 0; i < 2 * bn; ++i)
            set_word(a, i, 0);
        for (size_t i = 0; i < bn; ++i) {
            __extension__ typedef unsigned __int128 u128;
            const uint64_t bi = word_at(b, i);
            uint64_t carry = 0;
            for (size_t j = 0; j < bn; ++j) {
                const u128 t = static_cast<u128>(bi) * word_at(b, j) + word_at(a, i + j) + carry;
                set_word(a, i + j, static_cast<uint64_t>(t));
                carry = static_cast<uint64_t>(t >> 64);
            }
            set_word(a, i + bn, carry);
        }
        bn = significant_words(a, 2 * bn);
        if (bn > bmax) return false; // never
        std::memcpy(b, a, bn * sizeof(uint64_t));
        if (((c >> s) & 1) != 0) {
            if (bn + 1 > bmax) return false; // never
            bn = multiply_words(b, bn, 5, b); // in place: word i is read before written
        }
    }
    const uint64_t shift = static_cast<uint64_t>(int64_t{v.exp2} - c);
    const size_t q = static_cast<size_t>(shift / 64);
    const unsigned r = static_cast<unsigned>(shift % 64);
    for (size_t i = 0; i < q; ++i)
        set_word(a, i, 0);
    set_word(a, q, v.lo << r);
    set_word(a, q + 1, r == 0 ? v.hi : (v.hi << r) | (v.lo >> (64 - r)));
    set_word(a, q + 2, r == 0 ? 0 : v.hi >> (64 - r));
    size_t an = significant_words(a, q + 3);
    uint64_t big = 0;
    an = divide_words(a, an, b, bn, big);
    if (an == SIZE_MAX) return false;
    if (!steps) {
        if (big >= kPow10x64[k.n + 2 > 19 ? 19 : k.n + 2]) return false;
        to_fixed_short(round_integer(big, an != 0, k, low, lead), dig, static_cast<size_t>(k.n));
        return true;
    }
    if (big < kPow10x64[17] || big >= kPow10x64[19]) return false; // never
    const unsigned first = big >= kPow10x64[18] ? 19 : 18;
    lead = c + first - 1;
    const size_t n = static_cast<size_t>(k.n);
    to_fixed(big, dig, first);
    size_t made = first;
    while (made < n + 1) {
        an = multiply_words(a, an, kPow10x64[kStepDigits], a);
        uint64_t next = 0;
        an = divide_words(a, an, b, bn, next);
        if (an == SIZE_MAX || next >= kPow10x64[kStepDigits]) return false;
        to_fixed(next, dig + made, kStepDigits);
        made += kStepDigits;
    }
    bool rest = an != 0;
    for (size_t i = n + 1; i < made && !rest; ++i)
        rest = dig[i] != '0';
    if (rounds_up(static_cast<unsigned>(dig[n] - '0'), rest, ((dig[n - 1] - '0') & 1) != 0,
                  static_cast<uint64_t>(after_point(k, lead))) &&
        add_one_char(dig, n)) {
        dig[0] = '1'; // 9.99 -> 10.0: the rest are zeros already
        ++lead;
    }
    return true;
}
#endif

// The text of the largest exponent of any format ("e-16494") and more.
constexpr size_t kExponentRoom = 8;
// The text put_kept lays out at most: "0.0000" (g's style f below 1), the
// kept digits and the exponent.
constexpr size_t kKeptTextRoom = 6 + kKeptRoom + kExponentRoom;

// Writes the exponent text of exponent_text at p; returns its end.
char *write_exponent(char *p, int64_t x, bool upper) {
    const uint64_t m = magnitude(x);
    if (m >= 100) {
        exponent_text e(x, upper);
        copy_bytes(p, e.text, e.len);
        return p + e.len;
    }
    p[0] = upper ? 'E' : 'e';
    p[1] = x < 0 ? '-' : '+';
    put_pair(p + 2, static_cast<uint32_t>(m));
    return p + 4;
}

// The kept digits as characters, or as a number below 10^n (n <= 17):
// strip(least) drops trailing zeros while more than `least` digits are
// left, write(at) writes the n digits left.
struct kept_chars {
    const char *dig;
    size_t n;
    void strip(size_t least) {
        while (n > least && dig[n - 1] == '0')
            --n;
    }
    void write(char *at) const { copy_bytes(at, dig, n); }
};

#if defined(__SIZEOF_INT128__)
struct kept_number {
    uint64_t v;
    size_t n;
    void strip(size_t least) {
        while (n > least && v % 10 == 0) {
            v /= 10;
            --n;
        }
    }
    void write(char *at) const { to_fixed_short(v, at, n); }
};
#endif

// Lays out the kept digits (rounded already), whose first has weight
// 10^lead, at t in the style the directive asks for, without the sign;
// returns the end. Nothing is written past it: the text may go straight
// into a caller's string.
template <class Digits>
[[gnu::always_inline]] inline char *lay_out_kept(char *t, const directive &d, const kept_digits &k,
                                                 Digits digits, int64_t lead) {
    const bool strip = !k.e && !d.hash;
    if (!k.e && general_is_fixed(k.p, lead)) {
        // style f with p - 1 - lead fraction digits: the kept digits placed
        if (lead < 0) { // "0.", the zeros up to the first digit, the digits
            const size_t z = static_cast<size_t>(-lead - 1);
            t[0] = '0';
            t[1] = '.';
            for (size_t i = 0; i < z; ++i)
                t[2 + i] = '0';
            if (strip) digits.strip(1); // the first is not zero
            digits.write(t + 2 + z);
            return t + 2 + z + digits.n;
        }
        const size_t whole = static_cast<size_t>(lead) + 1; // at most n
        if (strip) digits.strip(whole);
        if (digits.n == whole && !d.hash) {
            digits.write(t);
            return t + whole;
        }
        digits.write(t + 1); // the integer digits move down for the point
        for (size_t i = 0; i < whole; ++i)
            t[i] = t[i + 1];
        t[whole] = '.';
        return t + 1 + digits.n;
    }
    if (strip) digits.strip(1);
    char *end = t + 1;
    if (digits.n > 1 || d.hash) {
        digits.write(t + 1); // the first digit moves down for the point
        t[0] = t[1];
        t[1] = '.';
        end = t + 1 + digits.n;
    } else {
        digits.write(t);
    }
    return write_exponent(end, lead, float_upper(d));
}

// Prints the kept digits (rounded already), whose first has weight
// 10^lead, in the style the directive asks for: without a width, straight
// into the buffer when the longest such text fits there now, else through
// the field writer.
template <class Digits>
void put_kept(sink &s, const directive &d, bool negative, const kept_digits &k, Digits digits,
              int64_t lead) {
    const char sign = sign_char(d, negative);
    if (d.width <= 0 && fits_now(s, 1 + kKeptTextRoom)) {
        char *p = s.buf + s.used;
        *p = sign; // the digits start on it when there is no sign
        char *end = lay_out_kept(p + (sign != '\0'), d, k, digits, lead);
        const auto len = static_cast<size_t>(end - p);
        s.used += len;
        s.count += static_cast<int64_t>(len);
        return;
    }
    char text[kKeptTextRoom];
    char *end = lay_out_kept(text, d, k, digits, lead);
    put_number(s, d, negative, text_body{{text, static_cast<size_t>(end - text)}}, 0);
}

} // namespace

bool put_exponent_fast(sink &s, const directive &d, const fvalue &v) {
    if (v.kind != fkind::finite || v.hi != 0) return false;
    const kept_digits k = kept_of(d);
    if (k.n > kFastKept) return false;
    // |v| lies in [2^top, 2^(top + 1)), so its leading digit's weight is at
    // least low = floor(top * log10 2), exact in this form for |top| <= 2620
    const int64_t top = int64_t{v.exp2} + 63 - std::countl_zero(v.lo);
    if (top < -2620 || top > 2620) return false;
    const int64_t low = (top * 315653) >> 20;
    int64_t lead = 0;
#if defined(__SIZEOF_INT128__)
    uint64_t kept = 0;
    if (k.n <= 17 && kept_by_integers(v, k, low, kept, lead)) {
        put_kept(s, d, v.negative, k, kept_number{kept, static_cast<size_t>(k.n)}, lead);
        return true;
    }
#endif
    char dig[kFixedFastRoom + kFastKept + 2];
    if (!kept_by_text(v, k, low, dig, lead)) return false;
    put_kept(s, d, v.negative, k, kept_chars{dig, static_cast<size_t>(k.n)}, lead);
    return true;
}

bool put_exponent_scaled(sink &s, const directive &d, const fvalue &v) {
    if (v.kind != fkind::finite) return false;
    const kept_digits k = kept_of(d);
    if (k.n > kScaledKept) return false;
    // an integer below 2^128: put_exponent_large's division by a 5^c of at
    // most two words is quicker
    const int64_t bits = v.hi != 0 ? 128 - std::countl_zero(v.hi) : 64 - std::countl_zero(v.lo);
    if (v.exp2 > 0 && v.exp2 + bits <= 128) return false;
    char dig[kScaledKept];
    int64_t lead = 0;
    if (!scaled_digits(v, k.n, dig, lead)) return false;
    put_kept(s, d, v.negative, k, kept_chars{dig, static_cast<size_t>(k.n)}, lead);
    return true;
}

bool put_exponent_large(sink &s, const directive &d, const fvalue &v, uint32_t *storage,
                        size_t cap) {
#if defined(__SIZEOF_INT128__)
    if (v.kind != fkind::finite || v.exp2 <= 0) return false;
    const kept_digits k = kept_of(d);
    const int64_t bits = v.hi != 0 ? 128 - std::countl_zero(v.hi) : 64 - std::countl_zero(v.lo);
    const int64_t top = int64_t{v.exp2} + bits - 1;
    if (top > 17000) return false;
    const int64_t low = (top * 646456993) >> 31; // floor(top * log10 2) for |top| <= 17000
    // the trailing zero bits moved into the exponent: 2^(e2 - c) then holds
    // every factor of two that 10^c needs
    fvalue odd = v;
    const unsigned tz = v.lo != 0 ? static_cast<unsigned>(std::countr_zero(v.lo))
                                  : 64 + static_cast<unsigned>(std::countr_zero(v.hi));
    if (tz >= 64) {
        odd.lo = v.hi >> (tz - 64);
        odd.hi = 0;
    } else if (tz > 0) {
        odd.lo = (v.lo >> tz) | (v.hi << (64 - tz));
        odd.hi = v.hi >> tz;
    }
    odd.exp2 = static_cast<int32_t>(v.exp2 + static_cast<int32_t>(tz));
    char room[kFastKept + 2];
    char *dig = room;
    int64_t lead = 0;
    if (!kept_by_division(odd, k, low, storage, cap, dig, lead)) return false;
    if (dig == room) {
        put_kept(s, d, v.negative, k, kept_chars{dig, static_cast<size_t>(k.n)}, lead);
        return true;
    }
    // style e (see kept_by_division) on the digits in storage, the first
    // moved one place down to make room for the point
    size_t shown = static_cast<size_t>(k.n) - 1;
    while (!k.e && !d.hash && shown > 0 && dig[shown] == '0')
        --shown;
    char *text = dig - 1;
    text[0] = dig[0];
    const bool point = shown > 0 || d.hash;
    if (point) text[1] = '.';
    const size_t len = point ? shown + 2 : 1;
    exponent_text e(lead, float_upper(d));
    put_number(s, d, v.negative, text_body{{text, len}}, 0, e.view());
    return true;
#else
    (void)s, (void)d, (void)v, (void)storage, (void)cap;
    return false;
#endif
}

bool expand_for_exponent_style(const directive &d, const fvalue &v, uint32_t *storage, size_t cap,
                               decimal &x) {
    const int64_t bits = v.hi != 0 ? 128 - std::countl_zero(v.hi) : 64 - std::countl_zero(v.lo);
    const int64_t top = int64_t{v.exp2} + bits - 1; // |v| in [2^top, 2^(top + 1))
    if (top < 0) {
        // The leading digit's weight is at least -(floor_log10_pow2(-top) + 2)
        // (which is floor(-top * log10 2) or one less), so these fraction
        // digits reach one past the last kept one.
        uint64_t p = kept_of(d).n + floor_log10_pow2(static_cast<uint64_t>(-top)) + 2;
        if (expand_cut(v, p, storage, cap, x)) return true;
    }
    return expand(v, storage, cap, x);
}

void put_exponent_style(sink &s, const directive &d, bool negative, decimal &x) {
    int64_t lead = leading_exponent(x);
    if ((d.conv | 0x20) == 'e') {
        int64_t p = d.has_precision ? d.precision : 6;
        round_at_position(x, p - lead, static_cast<uint64_t>(p));
        put_scientific(s, d, negative, x, leading_exponent(x), static_cast<uint64_t>(p), false);
        return;
    }
    int64_t p = !d.has_precision ? 6 : d.precision == 0 ? 1 : d.precision;
    // The rounding keeps p digits. Its rule depends on the style, the style
    // on the exponent after rounding; but the two tie rules differ only
    // when the last kept digit is even, and then rounding up carries into
    // no new digit, so the exponent before rounding chooses the same rule.
    bool fixed = general_is_fixed(p, lead);
    int64_t after = fixed ? p - 1 - lead : p - 1;
    round_at_position(x, p - 1 - lead, static_cast<uint64_t>(after));
    lead = leading_exponent(x);
    bool strip = !d.hash;
    if (general_is_fixed(p, lead))
        put_fixed(s, d, negative, x, static_cast<uint64_t>(p - 1 - lead), strip);
    else
        put_scientific(s, d, negative, x, lead, static_cast<uint64_t>(p - 1), strip);
}

} // namespace zq::engine
