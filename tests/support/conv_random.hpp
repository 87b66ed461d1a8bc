// SPDX-License-Identifier: MIT
// Random printf directives for the c, s, p, d, i, u, o, x, X, b and B
// conversions (flags in random order and repetition, widths and precisions
// written out or taken with "*", negative "*" included, length modifiers,
// C23's wN and wfN, lc and ls; in positional mode every argument by
// position, "%3$*1$.*2$d", in a random order) with random
// values, and the ONE list of the directives where zq_printf differs from
// the C library on purpose (documented_difference). Shared by the
// differential tests of every destination.
#pragma once

#include "conv_args.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <utility>

namespace zqtest {

// One random directive: its format, its arguments and what the predicate
// below needs to know about it.
struct Directive {
    std::string format;        // what zq_printf is given
    std::string oracle_format; // what snprintf is given (aliases translated)
    std::array<Arg, kMaxArgs> args{};
    size_t nargs = 0;
    char letter = 'd';      // conversion letter as written
    std::string flags;      // flag characters as written
    std::string length;     // length modifier as written
    bool left = false;      // "-" written or a negative "*" width
    bool precision = false; // a precision is in effect
    long long precision_value = 0;
    bool null_argument = false; // null pointer for p or s
};

// ---------------------------------------------------------------------------
// The documented differences. Every directive for which this returns a
// reason is not compared with the C library; the README's table "Where
// zq_printf differs from the C library's printf" lists the same rows.
// ---------------------------------------------------------------------------

// Letters the C library does not have or reads differently: zq_printf takes
// D, I, O, U and P as d, i, o, u and p, and C and S as c and s (the C
// library reads C and S as wide-character conversions). These ARE compared,
// against the lower-case letter.
inline char oracle_letter(char letter) {
    switch (letter) {
    case 'D':
        return 'd';
    case 'I':
        return 'i';
    case 'O':
        return 'o';
    case 'U':
        return 'u';
    case 'P':
        return 'p';
    case 'C':
        return 'c';
    case 'S':
        return 's';
    default:
        return letter;
    }
}

inline bool is_known_letter(char c) {
    return std::strchr("cspdiouxXbBDIOUPCS", c) != nullptr;
}

// The C library's spelling of C23's wN and wfN on this platform (the length
// of the type of that width), which glibc 2.36 does not read itself; other
// lengths as they are.
inline std::string oracle_length(const std::string &l) {
    auto of_size = [](size_t bytes) -> std::string {
        return bytes == 1 ? "hh" : bytes == 2 ? "h" : bytes == 4 ? "" : "ll";
    };
    if (l == "w8") return "hh";
    if (l == "w16") return "h";
    if (l == "w32") return "";
    if (l == "w64") return "ll";
    if (l == "wf8") return of_size(sizeof(int_fast8_t));
    if (l == "wf16") return of_size(sizeof(int_fast16_t));
    if (l == "wf32") return of_size(sizeof(int_fast32_t));
    if (l == "wf64") return of_size(sizeof(int_fast64_t));
    return l;
}

inline const char *documented_difference(const Directive &d) {
    const char c = oracle_letter(d.letter);
    if (!is_known_letter(d.letter))
        return "unknown conversion letter: zq_printf prints nothing and takes no argument";
    if (c == 'p' && d.null_argument)
        return "p of the null pointer: 0x0 (0x with precision 0); the C library prints (nil)";
    if (c == 's' && d.null_argument && d.precision && d.precision_value < 6)
        return "s of the null pointer with a precision below 6: cut \"(null)\"; the C library "
               "prints nothing";
    if ((c == 'c' || c == 's') && d.flags.find('0') != std::string::npos && !d.left)
        return "0 flag with c and s: pads with zeros; the C library pads with spaces";
    if (c == 'p' && d.flags.find_first_of("+ ") != std::string::npos)
        return "+ and space flags with p: no sign; the C library prints one";
    if (std::strchr("cspCSP", d.letter) != nullptr && !d.length.empty() &&
        !(d.length == "l" && (c == 'c' || c == 's')))
        return "length modifier other than l with c and s, any with p: ignored";
    if ((c == 'c' || c == 's') && d.length == "l" && std::strchr("CS", d.letter) != nullptr)
        return "lC and lS: zq_printf reads them as lc and ls; the C library has no lC, lS";
    if (!d.length.empty() && d.length != "h" && d.length != "hh" && d.length != "l" &&
        d.length != "ll" && d.length[0] != 'w')
        return "L and mixed length modifiers with integers: L narrows like h, lh reads as hh";
    return nullptr;
}

// ---------------------------------------------------------------------------
// The generator.
// ---------------------------------------------------------------------------

inline const char *const kStrings[] = {
    "",
    "a",
    "abc",
    "hello, world",
    "-12",
    "+x",
    " lead",
    "0x1f",
    "tab\there",
    "\xc3\xa9t\xc3\xa9",
    ("a string that is long enough to need more than one screen line of "
     "output when it is printed whole, and then some more text")};

class Generator {
  public:
    // positional: every directive takes its stars and its value by position
    // ("%3$*1$.*2$d"), in a random order of the arguments.
    explicit Generator(uint64_t seed, bool positional = false)
        : rng_(seed), positional_(positional) {}
    Directive next() {
        Directive d;
        d.letter = pick_letter();
        const char c = oracle_letter(d.letter);
        std::string spec;

        for (int n = range(0, 5); n > 0; --n)
            d.flags += "-+ 0#"[range(0, 4)];
        d.left = d.flags.find('-') != std::string::npos;
        spec += d.flags;

        switch (range(0, 9)) {
        case 0:
        case 1:
        case 2:
        case 3:
            break; // no width
        case 4:
        case 5:
        case 6:
            spec += std::to_string(range(1, 25));
            break;
        case 7:
            spec += std::to_string(range(1, 300));
            break;
        default: {
            int w = range(-30, 30);
            spec += positional_ ? "*\x01" : "*";
            add(d, I(w));
            if (w < 0) d.left = true;
        }
        }

        switch (range(0, 9)) {
        case 0:
        case 1:
        case 2:
        case 3:
            break; // no precision
        case 4:
            spec += '.';
            d.precision = true;
            break;
        case 5:
        case 6: {
            int p = chance(10) ? range(0, 300) : range(0, 25);
            spec += '.' + std::to_string(p);
            d.precision = true;
            d.precision_value = p;
            break;
        }
        default: {
            int p = range(-10, 30);
            spec += positional_ ? ".*\x01" : ".*";
            add(d, I(p));
            d.precision = p >= 0;
            d.precision_value = p < 0 ? 0 : p;
        }
        }

        d.length = pick_length(c);
        std::string oracle_spec = spec + oracle_length(d.length);
        spec += d.length;
        std::string head = "[%";
        if (is_known_letter(d.letter)) add(d, value(d, c));
        if (positional_ && is_known_letter(d.letter)) {
            // argument k (the stars, then the value) goes to position order[k] + 1
            size_t order[kMaxArgs] = {0, 1, 2};
            std::shuffle(order, order + d.nargs, rng_);
            std::array<Arg, kMaxArgs> moved{};
            for (size_t k = 0; k < d.nargs; ++k)
                moved[order[k]] = d.args[k];
            auto place = [&order](const std::string &text) {
                std::string out;
                size_t n = 0;
                for (char ch : text) {
                    if (ch == '\x01')
                        out += std::to_string(order[n++] + 1) + "$";
                    else
                        out += ch;
                }
                return out;
            };
            spec = place(spec);
            oracle_spec = place(oracle_spec);
            head = "[%" + std::to_string(order[d.nargs - 1] + 1) + "$";
            d.args = moved;
        } else if (positional_) { // a letter that takes nothing: no position
            std::erase(spec, '\x01');
            std::erase(oracle_spec, '\x01');
        }
        d.format = head + spec + d.letter + "]";
        d.oracle_format = head + oracle_spec + c + "]";
        return d;
    }

  private:
    int range(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    bool chance(int percent) { return range(0, 99) < percent; }

    static void add(Directive &d, Arg a) { d.args[d.nargs++] = a; }

    char pick_letter() {
        static constexpr std::string_view kCommon = "cspdiouxXdiuxdxsbB";
        static constexpr std::string_view kAliases = "DIOUPCS";
        static constexpr std::string_view kUnknown = "kqrwyvmK";
        int r = range(0, 99);
        if (r < 88) return kCommon[static_cast<size_t>(range(0, kCommon.size() - 1))];
        if (r < 97) return kAliases[static_cast<size_t>(range(0, kAliases.size() - 1))];
        return kUnknown[static_cast<size_t>(range(0, kUnknown.size() - 1))];
    }

    std::string pick_length(char c) {
        static const char *const kStandard[] = {"", "", "h", "hh", "l", "ll"};
        static const char *const kOther[] = {"L", "lh", "hl", "LL", "lL", "hL", "Ll", "lll", "hhh"};
        static const char *const kWidths[] = {"w8", "w16", "w32", "w64",
                                              "wf8", "wf16", "wf32", "wf64"};
        bool integer = std::strchr("diouxXbB", c) != nullptr;
        if (!integer) return chance(3) ? kStandard[range(2, 5)] : "";
        if (chance(5)) return kOther[range(0, 8)];
        if (chance(5)) return kWidths[range(0, 7)];
        return kStandard[range(0, 5)];
    }

    // A 64-bit value with a random number of significant bits, often small.
    uint64_t bits() {
        static constexpr uint64_t kEdges[] = {0,
                                              1,
                                              7,
                                              8,
                                              9,
                                              10,
                                              15,
                                              16,
                                              127,
                                              128,
                                              255,
                                              256,
                                              32767,
                                              32768,
                                              65535,
                                              65536,
                                              0x7fffffff,
                                              0x80000000,
                                              0xffffffff,
                                              0x100000000,
                                              0x7fffffffffffffff,
                                              0x8000000000000000,
                                              0xffffffffffffffff};
        if (chance(25)) return kEdges[range(0, std::size(kEdges) - 1)];
        return rng_() >> range(0, 63);
    }

    int64_t signed_bits() {
        uint64_t v = bits();
        return static_cast<int64_t>(chance(50) ? 0 - v : v);
    }

    // The argument in the type that both printfs read for this directive;
    // for the lengths outside the C standard, the type zq_printf reads.
    Arg value(Directive &d, char c) {
        switch (c) {
        case 'c': {
            if (d.length == "l") return WI(static_cast<wint_t>(range(1, 127)));
            static constexpr int kChars[] = {0, 'A', '+', '-', ' ', '0', 'x', 255, 321, -1, 256};
            return I(chance(40) ? kChars[range(0, std::size(kChars) - 1)] : range(-300, 300));
        }
        case 's':
            if (d.length == "l") { // ASCII, which every locale's conversion keeps
                static const wchar_t *const kWide[] = {L"", L"a", L"abc", L"hello, world",
                                                      L"-12", L"+x", L" lead"};
                if (chance(10)) {
                    d.null_argument = true;
                    return WS(nullptr);
                }
                return WS(kWide[range(0, std::size(kWide) - 1)]);
            }
            if (chance(10)) {
                d.null_argument = true;
                return S(nullptr);
            }
            return S(kStrings[range(0, std::size(kStrings) - 1)]);
        case 'p':
            if (chance(10)) {
                d.null_argument = true;
                return P(nullptr);
            }
            return P(static_cast<uintptr_t>(bits() | 1));
        default:
            break;
        }
        const bool is_signed = c == 'd' || c == 'i';
        const std::string l = oracle_length(d.length); // wN reads the type of its width
        if (l == "l" || l == "lL")
            return is_signed ? L(static_cast<long>(signed_bits()))
                             : UL(static_cast<unsigned long>(bits()));
        if (l == "ll" || l == "lll") return is_signed ? LL(signed_bits()) : ULL(bits());
        if (l.empty() && !is_signed) return U(static_cast<unsigned>(bits()));
        return I(static_cast<int>(signed_bits())); // none, h, hh and the rest read an int
    }

    std::mt19937_64 rng_;
    bool positional_ = false;
};

inline uint64_t seed_from_environment() {
    const char *s = std::getenv("ZQ_DIFF_SEED");
    return s != nullptr ? std::strtoull(s, nullptr, 0) : 0x5eed2024ULL;
}

inline std::string describe(const Directive &d) {
    std::string s = "format \"" + d.format + "\" args:";
    for (size_t k = 0; k < d.nargs; ++k) {
        const Arg &a = d.args[k];
        switch (a.kind) {
        case Arg::Ptr:
            s += " ptr ";
            s += std::to_string(reinterpret_cast<uintptr_t>(a.p));
            break;
        case Arg::Str:
            if (a.s) {
                s += " \"";
                s += a.s;
                s += '"';
            } else {
                s += " (char*)0";
            }
            break;
        case Arg::UInt:
        case Arg::ULong:
        case Arg::ULLong:
        case Arg::WInt:
            s += ' ';
            s += std::to_string(a.u);
            break;
        default:
            s += ' ';
            s += std::to_string(a.i);
            break;
        }
    }
    return s;
}

// What the C library prints for one directive, and its result.
inline std::pair<std::string, int> oracle(const Directive &d) {
    char buf[4096];
    auto print = [&buf](const char *f, auto... v) {
        return std::snprintf(buf, sizeof buf, f, v...);
    };
    int n = apply_args(print, d.oracle_format.c_str(), d.args.data(), d.nargs);
    if (n < 0 || n >= static_cast<int>(sizeof buf)) return {"<snprintf failed>", n};
    return {std::string(buf, static_cast<size_t>(n)), n};
}

} // namespace zqtest
