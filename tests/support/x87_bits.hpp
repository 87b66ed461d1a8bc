// SPDX-License-Identifier: MIT
// Builds an x87 80-bit long double from its fields, for the encodings no
// arithmetic produces (unnormals, pseudo-denormals, pseudo-NaNs).
#pragma once

#include <cfloat>
#include <cstdint>
#include <cstring>

#if LDBL_MANT_DIG == 64
namespace zqtest {

// The value whose sign-and-exponent word is se and whose 64-bit significand
// (explicit integer bit included) is mant.
inline long double x87_from_bits(unsigned se, uint64_t mant) {
    unsigned char bytes[sizeof(long double)] = {};
    std::memcpy(bytes, &mant, 8);
    bytes[8] = static_cast<unsigned char>(se & 0xff);
    bytes[9] = static_cast<unsigned char>(se >> 8);
    long double v;
    std::memcpy(&v, bytes, sizeof v);
    return v;
}

} // namespace zqtest
#endif
