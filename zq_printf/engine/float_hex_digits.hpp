// SPDX-License-Identifier: MIT
// The digits of the a and A conversions (float_hex.hpp), for the units
// that print them: a significand of 64-bit words times a power of two, read
// four bits at a time from the leading digit's weight down and rounded once
// at the precision, and the field around them. Internal to the engine.
#pragma once

#include "engine/convert.hpp"
#include "engine/float_field.hpp"
#include "engine/float_hex.hpp"

#include <string_view>

namespace zq::engine::hex {


// A significand W = sum w[k] 2^(64 k), not zero, and the weight of its bit 0.
struct binary {
    const uint64_t *w;
    int words;
    int32_t exp2;
};

inline int top_bit(const binary &v) {
    for (int k = v.words - 1; k >= 0; --k)
        if (v.w[k] != 0) return 64 * k + 63 - __builtin_clzll(v.w[k]);
    return -1;
}

inline int low_bit(const binary &v) {
    for (int k = 0; k < v.words; ++k)
        if (v.w[k] != 0) return 64 * k + __builtin_ctzll(v.w[k]);
    return -1;
}

// Bit i of the significand; 0 outside it.
inline unsigned bit_at(const binary &v, int64_t i) {
    if (i < 0 || i >= 64 * static_cast<int64_t>(v.words)) return 0;
    return static_cast<unsigned>(v.w[i / 64] >> (i % 64)) & 1u;
}

// The four bits i .. i+3 as one hex digit.
inline unsigned nibble(const binary &v, int64_t i) {
    if (i >= 0 && i % 64 <= 60 && i / 64 < v.words) return static_cast<unsigned>(v.w[i / 64] >> (i % 64)) & 0xfu;
    return bit_at(v, i) | bit_at(v, i + 1) << 1 | bit_at(v, i + 2) << 2 | bit_at(v, i + 3) << 3;
}

inline constexpr char kLowerDigits[] = "0123456789abcdef";
inline constexpr char kUpperDigits[] = "0123456789ABCDEF";

// The field of the digits (leading digit, point and fraction), the
// precision's `zeros` after them and the exponent: the sign and "0x" in
// front, zero fill after them.
inline void put_hex_field(sink &s, const directive &d, bool negative, std::string_view digits,
                          uint64_t zeros, std::string_view exponent) {
    char prefix[3];
    size_t n = 0;
    if (char sign = sign_char(d, negative)) prefix[n++] = sign;
    prefix[n++] = '0';
    prefix[n++] = d.conv == 'A' ? 'X' : 'x';
    field f{std::string_view(prefix, n), 0, zeros, exponent};
    write_to_width<road::any>(s, d.width, pad_for(d.just, true), f, text_body{digits});
}

// "p+12", "P-1022": the binary exponent in decimal with its sign.
inline std::string_view exponent_text(char *room, bool upper, int64_t x) {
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

inline void put_zero(sink &s, const directive &d, bool negative) {
    uint64_t zeros = d.has_precision ? static_cast<uint64_t>(d.precision) : 0;
    bool point = zeros > 0 || d.hash;
    char room[8];
    put_hex_field(s, d, negative, point ? std::string_view("0.") : std::string_view("0"), zeros,
                  exponent_text(room, d.conv == 'A', 0));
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
    put_hex_field(s, d, negative, std::string_view(text, n), zeros, exponent_text(room, upper, x));
}

} // namespace zq::engine::hex
