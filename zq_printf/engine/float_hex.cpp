// The a and A conversions (float_hex.hpp). The value is a binary
// significand of 64-bit words times a power of two: one or two words for
// the decoded formats, the exact sum of the two parts for double-double.
// The hex digits are read off the significand four bits at a time from
// the weight of the leading digit down, and rounded once, on those digits,
// at the precision.
#include "engine/float_hex.hpp"

#include "engine/convert.hpp"

#include <string_view>

namespace zq::engine {
namespace {

// A significand W = sum w[k] 2^(64 k), not zero, and the weight of its bit 0.
struct binary {
    const uint64_t *w;
    int words;
    int32_t exp2;
};

int top_bit(const binary &v) {
    for (int k = v.words - 1; k >= 0; --k)
        if (v.w[k] != 0) return 64 * k + 63 - __builtin_clzll(v.w[k]);
    return -1;
}

int low_bit(const binary &v) {
    for (int k = 0; k < v.words; ++k)
        if (v.w[k] != 0) return 64 * k + __builtin_ctzll(v.w[k]);
    return -1;
}

// Bit i of the significand; 0 outside it.
unsigned bit_at(const binary &v, int64_t i) {
    if (i < 0 || i >= 64 * static_cast<int64_t>(v.words)) return 0;
    return static_cast<unsigned>(v.w[i / 64] >> (i % 64)) & 1u;
}

// The four bits i .. i+3 as one hex digit.
unsigned nibble(const binary &v, int64_t i) {
    if (i >= 0 && i % 64 <= 60 && i / 64 < v.words) return static_cast<unsigned>(v.w[i / 64] >> (i % 64)) & 0xfu;
    return bit_at(v, i) | bit_at(v, i + 1) << 1 | bit_at(v, i + 2) << 2 | bit_at(v, i + 3) << 3;
}

// The digits, the precision's zeros and the exponent: the field's body.
struct hex_body {
    std::string_view digits; // leading digit, point and fraction
    uint64_t zeros;          // after the fraction
    std::string_view exponent;
    uint64_t size() const { return sat_add(digits.size() + exponent.size(), zeros); }
    char *write_to(char *p) const {
        copy_bytes(p, digits.data(), digits.size());
        p = detail::run(p + digits.size(), '0', zeros);
        for (char c : exponent)
            *p++ = c;
        return p;
    }
    void stream(sink &s) const {
        store_bytes(s, digits.data(), digits.size());
        store_fill(s, '0', zeros);
        store_bytes(s, exponent.data(), exponent.size());
    }
};

constexpr char kLowerDigits[] = "0123456789abcdef";
constexpr char kUpperDigits[] = "0123456789ABCDEF";

// The field around the body: the sign, "0x", zero fill after them.
void put_hex_field(sink &s, const directive &d, bool negative, const hex_body &body) {
    char prefix[3];
    size_t n = 0;
    if (char sign = sign_char(d, negative)) prefix[n++] = sign;
    prefix[n++] = '0';
    prefix[n++] = d.conv == 'A' ? 'X' : 'x';
    field f = field_of(std::string_view(prefix, n), 0);
    write_to_width(s, d.width, pad_for(d.just, true), f, body);
}

// "p+12", "P-1022": the binary exponent in decimal with its sign.
std::string_view exponent_text(char *room, bool upper, int64_t x) {
    char *p = room;
    *p++ = upper ? 'P' : 'p';
    *p++ = x < 0 ? '-' : '+';
    uint64_t m = x < 0 ? 0 - static_cast<uint64_t>(x) : static_cast<uint64_t>(x);
    char rev[20];
    int n = 0;
    do {
        rev[n++] = static_cast<char>('0' + m % 10);
        m /= 10;
    } while (m != 0);
    while (n > 0)
        *p++ = rev[--n];
    return std::string_view(room, static_cast<size_t>(p - room));
}

void put_zero(sink &s, const directive &d, bool negative) {
    uint64_t zeros = d.has_precision ? static_cast<uint64_t>(d.precision) : 0;
    bool point = zeros > 0 || d.hash;
    char room[8];
    hex_body body{point ? std::string_view("0.") : std::string_view("0"), zeros,
                  exponent_text(room, d.conv == 'A', 0)};
    put_hex_field(s, d, negative, body);
}

// inf or nan, as f prints them: no zero fill, and nan has no "-".
void put_special(sink &s, const directive &d, const fvalue &v) {
    char sign = v.negative && v.kind != fkind::nan ? '-' : sign_char(d, false);
    bool upper = d.conv == 'A';
    std::string_view body =
        v.kind == fkind::nan ? (upper ? "NAN" : "nan") : (upper ? "INF" : "inf");
    put_to_width(s, d.width, pad_for(d.just, false), sign_text(sign), 0, body);
}

// A finite value other than zero, whose fraction has at most MaxDigits hex
// digits; min_exp is its format's smallest normal exponent.
template <size_t MaxDigits>
[[gnu::noinline]] void print_hex(sink &s, const directive &d, bool negative, const binary &v,
                                 int min_exp) {
    const int t = top_bit(v);
    const int b = low_bit(v);
    // The leading digit has the weight 2^x and sits at bit `lead_at`: bit t
    // of a normal value, a bit above the significand of a subnormal one.
    int64_t x = static_cast<int64_t>(t) + v.exp2;
    int64_t lead_at = t;
    if (x < min_exp) {
        x = min_exp;
        lead_at = min_exp - static_cast<int64_t>(v.exp2);
    }
    unsigned lead = lead_at == t ? 1 : 0;
    uint64_t needed = static_cast<uint64_t>(lead_at - b + 3) / 4; // fraction digits
    if (needed > MaxDigits) {
        ZQ_DEBUG_ASSERT(false); // the bound covers every value of the format
        fail(s, EOVERFLOW);
        return;
    }
    uint64_t p = d.has_precision ? static_cast<uint64_t>(d.precision) : needed;
    size_t kept = static_cast<size_t>(p < needed ? p : needed);
    unsigned char frac[MaxDigits + 1];
    for (size_t k = 0; k < kept; ++k)
        frac[k] = static_cast<unsigned char>(nibble(v, lead_at - 4 * static_cast<int64_t>(k + 1)));
    if (p < needed) {
        // The rest below the last kept digit: its top bit, and any bit under.
        int64_t half = lead_at - 4 * static_cast<int64_t>(p) - 1;
        bool tie_goes_up = p > 0 || (lead & 1u) != 0;
        if (bit_at(v, half) != 0 && (b < half || tie_goes_up)) {
            size_t k = kept;
            while (k > 0 && frac[k - 1] == 15)
                frac[--k] = 0;
            if (k > 0) {
                ++frac[k - 1];
            } else if (++lead == 2) { // 0x1.ff.. to 0x2.00..: one binade up
                lead = 1;
                ++x;
            }
        }
    }
    const bool upper = d.conv == 'A';
    const char *hex = upper ? kUpperDigits : kLowerDigits;
    uint64_t zeros = p - kept;
    char text[MaxDigits + 2];
    size_t n = 0;
    text[n++] = hex[lead];
    if (kept > 0 || zeros > 0 || d.hash) text[n++] = '.';
    for (size_t k = 0; k < kept; ++k)
        text[n++] = hex[frac[k]];
    char room[24];
    put_hex_field(s, d, negative, hex_body{std::string_view(text, n), zeros,
                                           exponent_text(room, upper, x)});
}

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

// ---- double-double: the exact sum of two doubles, from 2^1024 down to
// 2^-1074, in words.
constexpr int kPairWords = (1024 + 1074) / 64 + 2;
constexpr size_t kPairDigits = kPairWords * 16;

// Adds c to w from word k on, carrying.
void add_word(uint64_t *w, int k, uint64_t c) {
    for (; c != 0 && k < kPairWords; ++k) {
        w[k] += c;
        c = w[k] < c ? 1 : 0;
    }
}

// Adds m * 2^shift to w.
void add_shifted(uint64_t *w, uint64_t m, int shift) {
    int k = shift / 64, r = shift % 64;
    add_word(w, k, m << r);
    if (r != 0) add_word(w, k + 1, m >> (64 - r));
}

// a - b for a >= b, into a.
void subtract(uint64_t *a, const uint64_t *b) {
    uint64_t borrow = 0;
    for (int k = 0; k < kPairWords; ++k) {
        uint64_t d1 = a[k] - b[k];
        uint64_t b1 = a[k] < b[k];
        uint64_t d2 = d1 - borrow;
        borrow = b1 | (d1 < borrow);
        a[k] = d2;
    }
}

bool less(const uint64_t *a, const uint64_t *b) {
    for (int k = kPairWords - 1; k >= 0; --k)
        if (a[k] != b[k]) return a[k] < b[k];
    return false;
}

[[gnu::noinline]] void print_hex_pair(sink &s, const directive &d, const fpair &p) {
    if (p.hi.kind != fkind::finite || p.lo.kind != fkind::finite) {
        // a NaN, an infinity or a zero part: the other part is the value
        bool hi_counts = p.hi.kind != fkind::zero || p.lo.kind == fkind::zero;
        return put_decoded(s, d, hi_counts ? p.hi : p.lo, kDoubleDoubleMinExp);
    }
    int32_t base = p.hi.exp2 < p.lo.exp2 ? p.hi.exp2 : p.lo.exp2;
    uint64_t a[kPairWords] = {}, b[kPairWords] = {};
    add_shifted(a, p.hi.lo, p.hi.exp2 - base);
    bool negative = p.hi.negative;
    if (p.hi.negative == p.lo.negative) {
        add_shifted(a, p.lo.lo, p.lo.exp2 - base);
    } else {
        add_shifted(b, p.lo.lo, p.lo.exp2 - base);
        if (less(a, b)) {
            subtract(b, a);
            for (int k = 0; k < kPairWords; ++k)
                a[k] = b[k];
            negative = p.lo.negative;
        } else {
            subtract(a, b);
        }
    }
    binary v{a, kPairWords, base};
    if (top_bit(v) < 0) return put_zero(s, d, false); // x + -x
    print_hex<kPairDigits>(s, d, negative, v, kDoubleDoubleMinExp);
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

void put_hex_double_double(sink &s, const directive &d, double hi, double lo) {
    print_hex_pair(s, d, decode_double_double(hi, lo));
}

void put_hex_float(sink &s, const directive &d, const arg_value &a) {
    if (kind_of(d) == arg_kind::ldbl)
        put_hex_long_double(s, d, a.ld);
    else
        put_hex_double(s, d, a.f);
}

} // namespace zq::engine
