// SPDX-License-Identifier: MIT
// libFuzzer target for the float engine: raw 64-bit and 80-bit patterns with
// random conversions (f, e, E, g, G), precisions, flags and widths. Every
// canonical finite value must print exactly as the C library's exact digits,
// rounded and laid out by zq's rules, say (the independent models of
// float_reference.hpp and exp_reference.hpp); every other pattern must print
// something, with a result that matches the bytes written.
#include "exp_reference.hpp"
#include "float_reference.hpp"
#include "zq_printf.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace {

int g_sink = -1; // the memfd behind descriptor 1, set once at start-up

std::string written() {
    off_t size = lseek(g_sink, 0, SEEK_END);
    std::string out(static_cast<size_t>(size), '\0');
    if (size > 0 && pread(g_sink, out.data(), out.size(), 0) != size) std::abort();
    return out;
}

// Canonical 80-bit encodings: zero and subnormals have the integer bit clear,
// normal numbers have it set; everything else is an x87 oddity.
bool canonical_finite(uint16_t field, uint64_t mant) {
    if (field == 0x7fff) return false;
    bool integer_bit = (mant >> 63) != 0;
    return field == 0 ? !integer_bit : integer_bit;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    g_sink = memfd_create("zq-fuzz-float", 0);
    if (g_sink < 0 || dup2(g_sink, 1) < 0) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FuzzedDataProvider fdp(data, size);
    bool is_long = fdp.ConsumeBool();
    char conv = "feEgG"[fdp.ConsumeIntegralInRange<int>(0, 4)];
    // Half the inputs keep the precisions that the short roads take.
    bool short_precision = fdp.ConsumeBool();
    int precision = fdp.ConsumeIntegralInRange<int>(0, short_precision ? 80
                                                       : is_long       ? 17000
                                                                       : 1200);
    uint8_t flag_bits = fdp.ConsumeIntegral<uint8_t>();
    int width = fdp.ConsumeIntegralInRange<int>(0, 64);
    uint64_t mant = fdp.ConsumeIntegral<uint64_t>();
    uint16_t se = fdp.ConsumeIntegral<uint16_t>();

    std::string flags;
    for (int k = 0; k < 5; ++k)
        if (flag_bits & (1u << k)) flags += "+ -0#"[k];
    std::string format = "%" + flags + std::to_string(width) + "." + std::to_string(precision) +
                         (is_long ? "L" : "") + conv;

    long double value;
    bool comparable;
    if (is_long) {
        unsigned char bytes[sizeof(long double)] = {};
        std::memcpy(bytes, &mant, 8);
        std::memcpy(bytes + 8, &se, 2);
        std::memcpy(&value, bytes, sizeof value);
        comparable = canonical_finite(se & 0x7fff, mant);
    } else {
        double d;
        std::memcpy(&d, &mant, sizeof d);
        value = d;
        comparable = std::isfinite(d);
    }

    if (ftruncate(g_sink, 0) != 0 || lseek(g_sink, 0, SEEK_SET) != 0) std::abort();
    int r = is_long ? zq_printf(format.c_str(), value)
                    : zq_printf(format.c_str(), static_cast<double>(value));
    std::string out = written();
    if (r < 0 || static_cast<size_t>(r) != out.size() || out.empty()) __builtin_trap();
    if (comparable) {
        std::string exact = zqtest::exact_text(value, is_long);
        std::string expected =
            conv == 'f' ? zqtest::reference(exact, precision, flags, width)
                        : zqtest::exp_reference(exact, conv, precision, flags, width).text;
        if (out != expected) __builtin_trap();
    }
    return 0;
}
