// An independent model of which arguments a format takes, so the fuzzer can
// call zq_printf with exactly the arguments the format asks for.
//
// The format is cut into pieces that each hold ordinary text and at most one
// directive; each piece is printed by its own call. The model follows the
// directive grammar: flags, digits, "*", "." and length letters in any order,
// closed by any letter other than l, h, L, z, j and t, by "%", or by the end.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zqfuzz {

enum class Arg { none, int_, llong, size, intmax, ptrdiff, double_, ldouble, string, pointer };

struct Piece {
    std::string text; // the piece of the format, NUL-free
    int stars = 0;    // "*" arguments, taken before the value
    Arg value = Arg::none;
    int longest_digits = 0; // longest digit run (to keep output bounded)
};

inline bool is_letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
inline bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// The argument a conversion letter takes under a length code and its marks.
inline Arg arg_for(char type, int length, bool h_mark, bool big_l, bool small_l) {
    switch (type) {
    case 'c':
    case 'C':
        return Arg::int_;
    case 's':
    case 'S':
        return Arg::string;
    case 'p':
    case 'P':
        return Arg::pointer;
    case 'd':
    case 'i':
    case 'D':
    case 'I':
    case 'o':
    case 'O':
    case 'u':
    case 'U':
    case 'x':
    case 'X':
        switch (length) {
        case 2:
        case 4:
            return Arg::llong;
        case 6:
            return Arg::size;
        case 7:
            return Arg::intmax;
        case 8:
            return Arg::ptrdiff;
        default:
            return Arg::int_;
        }
    case 'f':
    case 'F':
        return (length == 3 && !h_mark && !big_l && !small_l) ? Arg::ldouble : Arg::double_;
    default:
        return Arg::none;
    }
}

inline std::vector<Piece> plan(std::string_view f) {
    std::vector<Piece> pieces;
    size_t start = 0, i = 0;
    while (i < f.size()) {
        if (f[i] != '%') {
            ++i;
            continue;
        }
        if (i + 1 < f.size() && f[i + 1] == '%') {
            i += 2;
            continue;
        }
        Piece p;
        int length = 0;
        bool h_mark = false, big_l = false, small_l = false;
        char type = 0;
        size_t j = i + 1;
        while (j < f.size() && f[j] != '%' && type == 0) {
            char c = f[j];
            if (c == '*') {
                ++p.stars;
            } else if (is_digit(c) && c != '0') {
                size_t k = j;
                while (k < f.size() && is_digit(f[k]))
                    ++k;
                p.longest_digits = std::max(p.longest_digits, static_cast<int>(k - j));
                j = k - 1;
            } else if (c == 'l') {
                bool pair = j + 1 < f.size() && f[j + 1] == 'l';
                if (length == 0) {
                    length = pair ? 4 : 2;
                    if (pair) ++j;
                } else if (length == 3) {
                    small_l = true;
                }
            } else if (c == 'h') {
                bool pair = j + 1 < f.size() && f[j + 1] == 'h';
                if (length == 0) {
                    if (pair) {
                        length = 5;
                        ++j;
                    } else {
                        length = 3;
                        h_mark = true;
                    }
                } else if (length == 2) {
                    length = 5;
                }
            } else if (c == 'z' || c == 'j' || c == 't') {
                // size_t, intmax_t, ptrdiff_t: only as the first modifier
                if (length == 0) length = c == 'z' ? 6 : c == 'j' ? 7 : 8;
            } else if (c == 'L') {
                if (length == 0)
                    length = 3;
                else if (length == 3)
                    big_l = true;
            } else if (is_letter(c)) {
                type = c;
            }
            ++j;
        }
        if (type == 0 && j < f.size() && f[j] == '%') ++j; // a percent conversion
        if (type != 0) p.value = arg_for(type, length, h_mark, big_l, small_l);
        p.text = std::string(f.substr(start, j - start));
        pieces.push_back(std::move(p));
        start = i = j;
    }
    if (start < f.size()) pieces.push_back(Piece{std::string(f.substr(start)), 0, Arg::none, 0});
    return pieces;
}

} // namespace zqfuzz
