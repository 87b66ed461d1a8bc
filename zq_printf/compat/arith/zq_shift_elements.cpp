// SPDX-License-Identifier: MIT
// Shifts of a digit array in place. Left by len multiplies a whole number by
// 10^len; right by len moves every digit len places toward the end, dividing
// a whole number by 10^len. Digits pushed past either end of the array are
// dropped; a len of 0 or less changes nothing. Both return the array.
#include "arith/zq_digit_array.hpp"

#include <cstring>

using zq::arith::kDigits;

extern "C" {

int *zq_shift_elements_left(int *my_array, int len) {
    if (my_array == nullptr || len <= 0) return my_array;
    if (len >= kDigits) {
        std::memset(my_array, 0, sizeof(int) * kDigits);
        return my_array;
    }
    // element k moves to k - len; front elements that would leave are lost
    std::memmove(my_array, my_array + len, sizeof(int) * static_cast<size_t>(kDigits - len));
    std::memset(my_array + (kDigits - len), 0, sizeof(int) * static_cast<size_t>(len));
    return my_array;
}

int *zq_shift_elements_right(int *my_array, int len) {
    if (my_array == nullptr || len <= 0) return my_array;
    if (len >= kDigits) {
        std::memset(my_array, 0, sizeof(int) * kDigits);
        return my_array;
    }
    std::memmove(my_array + len, my_array, sizeof(int) * static_cast<size_t>(kDigits - len));
    std::memset(my_array, 0, sizeof(int) * static_cast<size_t>(len));
    return my_array;
}

} // extern "C"
