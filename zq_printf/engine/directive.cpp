// SPDX-License-Identifier: MIT
// The directive parser.
#include "engine/directive.hpp"

#include <array>
#include <climits>

namespace zq::engine {
namespace {

// What a character does inside a directive.
enum class role : unsigned char { skip, flag, dot, star, digits, length, wide, letter, end };

constexpr std::array<role, 256> make_roles() {
    std::array<role, 256> r{};
    for (unsigned char c : {'+', '-', ' ', '0', '#'})
        r[c] = role::flag;
    for (unsigned char c = '1'; c <= '9'; ++c)
        r[c] = role::digits;
    r['*'] = role::star;
    r['.'] = role::dot;
    for (unsigned char c = 'a'; c <= 'z'; ++c)
        r[c] = role::letter;
    for (unsigned char c = 'A'; c <= 'Z'; ++c)
        r[c] = role::letter;
    for (unsigned char c : {'l', 'h', 'L', 'z', 'j', 't'})
        r[c] = role::length;
    r['w'] = role::wide;
    r['\0'] = role::end;
    r['%'] = role::end;
    return r;
}

constexpr std::array<role, 256> kRoles = make_roles();

} // namespace

void parse_flag(parse_state &st, char c) {
    directive &d = st.d;
    switch (c) {
    case '+':
        d.sign = sign_flag::plus;
        break;
    case ' ':
        if (d.sign == sign_flag::none) d.sign = sign_flag::space;
        break;
    case '-':
        d.just = justify::left;
        break;
    case '0':
        // "%.0d": the zero is the digit of an explicit precision of zero
        if (d.has_precision && d.precision == 0) return;
        // Zeros replace only the default, while "-" overwrites either value, so "%-05d" and
        // "%0-5d" both end up left-justified.
        if (d.just == justify::right) d.just = justify::zeros;
        break;
    case '#':
        d.hash = true;
        break;
    default:
        break;
    }
}

// The precision is still 0 unless digits or a star set it, so "%.d" has an explicit precision of
// 0. From here on digits and stars fill the precision, not the width.
void parse_dot(parse_state &st) {
    st.d.has_precision = true; // a second "." changes nothing
}

void parse_star(parse_state &st, int value) {
    directive &d = st.d;
    // Widened before the negation, because -INT_MIN does not fit an int; that argument gives a
    // width of 2147483648.
    int64_t v = value;
    if (!d.has_precision) {
        if (v < 0) {
            d.just = justify::left;
            v = -v;
        }
        d.width = v;
    } else if (v < 0) {
        // Clearing the flag also sends later digits back to the width: "%.*5d" with -1 ends with
        // width 5.
        d.has_precision = false; // a negative precision counts as none
        d.precision = 0;
    } else {
        d.precision = v;
    }
}

size_t parse_digits(parse_state &st, const char *format, size_t i) {
    int64_t value = 0;
    while (format[i] >= '0' && format[i] <= '9') {
        value = value * 10 + (format[i] - '0');
        // Clamping at every step keeps the next multiplication by 10 within int64_t however long
        // the run is.
        if (value > INT_MAX) value = INT_MAX;
        ++i;
    }
    (st.d.has_precision ? st.d.precision : st.d.width) = value;
    // Stays on the last digit because parse_directive's loop advances once more; this needs a
    // digit at the starting i.
    return i - 1;
}

namespace {

// A length letter after z, j or t, for f only (see kMarkBigL): a first L
// selects long double, which only h may follow (as "%Lhf" reads one).
void parse_length_after_size(parse_state &st, char c) {
    if (c == 'z' || c == 'j' || c == 't' || (st.marks & kMarkSmallL) != 0) return;
    if (c == 'h' && st.marks == kMarkBigL) return;
    // For "%jLLf" the first L finds no marks and sets kMarkBigL; the second replaces it with
    // kMarkSmallL, which no later letter can undo.
    st.marks = c == 'L' && st.marks == 0 ? kMarkBigL : kMarkSmallL;
}

} // namespace

bool parse_length(parse_state &st, char c, char next) {
    length &len = st.d.len;
    if (is_size_length(len)) {
        parse_length_after_size(st, c);
        return false;
    }
    switch (c) {
    case 'l':
        if (len == length::none) {
            if (next == 'l') {
                len = length::ll;
                return true;
            }
            len = length::l;
        } else if (len == length::h || len == length::L) {
            // The length itself stays; settle later turns a marked L into h, so "%Llf" reads a
            // plain double.
            st.marks |= kMarkSmallL;
        }
        break;
    case 'h':
        if (len == length::none) {
            if (next == 'h') {
                len = length::hh;
                return true;
            }
            len = length::h;
            st.marks |= kMarkH;
        } else if (len == length::l) {
            len = length::hh;
        }
        break;
    case 'L':
        if (len == length::none)
            len = length::L;
        else if (len == length::h || len == length::L)
            st.marks |= kMarkBigL;
        break;
    default: // z, j, t: only as the first modifier
        if (len == length::none) len = c == 'z' ? length::z : c == 'j' ? length::j : length::t;
        break;
    }
    return false;
}

directive finish(const parse_state &st) {
    // settle rewrites len in place, so it gets a copy and the caller's record can still be parsed
    // further.
    parse_state copy = st;
    return settle(copy);
}

namespace {

// The position that digits followed by "$" give, clamped to one past the
// last a format may use; kBadPosition for 0.
int32_t position_of(int64_t value) {
    if (value == 0) return kBadPosition;
    return value > kMaxPosition ? kMaxPosition + 1 : static_cast<int32_t>(value);
}

// The digits at format[i] and their value.
struct digit_run {
    int64_t value; // clamped to INT_MAX
    size_t end;    // index past the last digit
};
digit_run read_digits(const char *format, size_t i) {
    int64_t value = 0;
    while (format[i] >= '0' && format[i] <= '9') {
        value = value * 10 + (format[i] - '0');
        if (value > INT_MAX) value = INT_MAX;
        ++i;
    }
    return {value, i};
}

// "w" followed by 8, 16, 32 or 64, or by "f" and one of them, and then by
// no further digit: the length it names, or none when "w" is a letter.
length wide_length(const char *format, size_t i, size_t &last) {
    size_t at = i + 1;
    bool fast = format[at] == 'f';
    if (fast) ++at;
    if (format[at] < '0' || format[at] > '9') return length::none;
    digit_run run = read_digits(format, at);
    if (run.end - at > 2) return length::none;
    last = run.end - 1;
    switch (run.value) {
    case 8:
        return fast ? length::wf8 : length::w8;
    case 16:
        return fast ? length::wf16 : length::w16;
    case 32:
        return fast ? length::wf32 : length::w32;
    case 64:
        return fast ? length::wf64 : length::w64;
    default:
        return length::none;
    }
}

// A wN or wfN modifier: only as the first modifier, like z, j and t.
void parse_wide_length(parse_state &st, length len) {
    if (st.d.len == length::none) {
        st.d.len = len;
    } else if (!is_size_length(st.d.len)) {
        st.marks |= kMarkSmallL; // after another modifier: f stays a double
    }
}

} // namespace

size_t parse_directive(parse_state &st, const char *format, size_t i) {
    for (;; ++i) {
        char c = format[i];
        switch (kRoles[static_cast<unsigned char>(c)]) {
        case role::letter:
        case role::end:
            st.d.conv = c;
            return i;
        case role::flag:
            if (c == '0' && format[i + 1] == '$') { // position 0
                st.positional = true;
                st.pos = kBadPosition;
                ++i;
                break;
            }
            parse_flag(st, c);
            break;
        case role::dot:
            parse_dot(st);
            break;
        case role::star: {
            st.d.conv = '*';
            st.star_pos = 0;
            if (format[i + 1] >= '0' && format[i + 1] <= '9') {
                digit_run run = read_digits(format, i + 1);
                if (format[run.end] == '$') {
                    st.positional = true;
                    st.star_pos = position_of(run.value);
                    return run.end;
                }
            }
            return i;
        }
        case role::digits: {
            digit_run run = read_digits(format, i);
            if (format[run.end] == '$') {
                st.positional = true;
                st.pos = position_of(run.value);
                i = run.end;
            } else { // a width or a precision, as parse_digits takes it
                (st.d.has_precision ? st.d.precision : st.d.width) = run.value;
                i = run.end - 1;
            }
            break;
        }
        case role::length:
            if (parse_length(st, c, format[i + 1])) ++i;
            break;
        case role::wide: {
            size_t last = i;
            length len = wide_length(format, i, last);
            if (len == length::none) { // a "w" of its own is a letter
                st.d.conv = c;
                return i;
            }
            parse_wide_length(st, len);
            i = last;
            break;
        }
        case role::skip:
            break; // anything else inside a directive is skipped
        }
        if (i >= static_cast<size_t>(kLastIndex)) return SIZE_MAX;
    }
}

} // namespace zq::engine
