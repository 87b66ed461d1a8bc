// SPDX-License-Identifier: MIT
// The exact text of a value for the named steps: the engine's expansion in
// heap storage sized for the value, rounded by the engine's rule, and every
// digit written out.
#include "float/zq_fp.hpp"

#include "engine/limbs.hpp"

#include <bit>
#include <cstdlib>
#include <cstring>

namespace zq::fp {

void encode_x87(const engine::fvalue &v, unsigned char *bytes) {
    uint64_t mant = 0;
    unsigned field = 0;
    switch (v.kind) {
    case engine::fkind::zero:
        break;
    case engine::fkind::inf:
        field = 0x7fff;
        mant = uint64_t{1} << 63;
        break;
    case engine::fkind::nan:
        field = 0x7fff;
        mant = uint64_t{3} << 62;
        break;
    case engine::fkind::finite: {
        // the top 64 significant bits, the first of them the integer bit
        unsigned len = v.hi != 0 ? 128 - static_cast<unsigned>(std::countl_zero(v.hi))
                                 : 64 - static_cast<unsigned>(std::countl_zero(v.lo));
        int64_t exp = int64_t{v.exp2} + len - 1; // weight of the top bit
        if (len > 64)
            mant = (v.hi << (128 - len)) | (v.lo >> (len - 64));
        else
            mant = v.lo << (64 - len);
        if (exp < kSubnormalExp) { // an extended subnormal
            mant >>= kSubnormalExp - exp;
            exp = kSubnormalExp - 1;
        }
        field = static_cast<unsigned>(exp + kBias);
        break;
    }
    }
    for (int k = 0; k < 8; ++k)
        bytes[k] = static_cast<unsigned char>(mant >> (8 * k));
    bytes[8] = static_cast<unsigned char>(field & 0xff);
    bytes[9] = static_cast<unsigned char>((field >> 8) | (v.negative ? 0x80 : 0));
}

char *exact_text(const engine::fvalue &v, long long accuracy, size_t min_size, size_t *int_len) {
    size_t cap = engine::storage_for(v);
    auto *storage = static_cast<uint32_t *>(std::malloc(cap * sizeof(uint32_t)));
    if (storage == nullptr) return nullptr;
    engine::decimal x;
    char *text = nullptr;
    if (engine::expand(v, storage, cap, x)) {
        if (accuracy >= 0) engine::round_at(x, static_cast<uint64_t>(accuracy));
        // every digit: the rounding kept the ones behind the precision
        engine::decimal_body body{&x, true, x.digits};
        uint64_t size = body.size() + (x.digits == 0 ? 1 : 0) + 1;
        text = static_cast<char *>(std::calloc(size > min_size ? size : min_size, 1));
        if (text != nullptr) {
            char *end = body.write_to(text);
            if (x.digits == 0) *end = '0';
            *int_len = static_cast<size_t>(engine::integer_digits(x));
        }
    }
    std::free(storage);
    return text;
}

} // namespace zq::fp
