// SPDX-License-Identifier: MIT
// The positional road: formats whose directives take their arguments by
// position ("%2$s", "*1$"), as POSIX has it for translated formats.
//
// A format uses positions in all of its directives that take an argument,
// or in none. Every position from 1 up to the highest one used must be
// used, each with one argument kind (args.hpp), and none may pass
// kMaxPosition (ZQ_NL_ARGMAX). A format that breaks a rule is refused with
// EINVAL before any of its directives is printed, and the text before its
// first positional directive is taken back out of the buffer (unless the
// buffer had to drain first: the text filled it, or left less room than the
// road's state below needs).
//
// The road makes two passes and holds no argument: the first collects each
// position's kind (one byte each), the second prints, fetching each
// argument from a copy of the va_list that is stepped forward over the
// kinds before it (and restarted when a format goes back). So a positional
// call needs no heap. Through a buffered destination the road keeps its
// state (about 190 bytes on x86-64) at the end of the call's buffer, so its
// frames on top of the plain road's stack are a few saved registers; the
// plain road does not pay for this one.
#include "zq_printf.h"

#include "engine/convert.hpp"

#include <array>
#include <cerrno>
#include <cstdint>
#include <new>

namespace zq::engine {
namespace {

static_assert(kMaxPosition == ZQ_NL_ARGMAX, "the header says how many positions there are");

// The kind of each position 1..kMaxPosition; none for an unused one.
struct position_kinds {
    arg_kind kind[kMaxPosition + 1] = {};
    int32_t highest = 0;
    bool plain = false;     // a directive took an argument without a position
    bool positions = false; // a directive had a position, even one taking nothing
    bool refused = false;

    void use(int32_t pos, arg_kind k) {
        positions = true;
        if (pos == kBadPosition || pos > kMaxPosition) {
            refused = true;
            return;
        }
        arg_kind &slot = kind[pos];
        if (slot != arg_kind::none && slot != k) refused = true;
        slot = k;
        if (pos > highest) highest = pos;
    }
};

// The kind of each letter as a bare conversion ("%7$x"): kind_of(length::none,
// c) for every c that is_bare_conversion accepts, in one load.
constexpr auto kBareKinds = [] {
    std::array<arg_kind, 128> t{};
    for (size_t c = 0; c < t.size(); ++c)
        if (is_bare_conversion(static_cast<char>(c)))
            t[c] = kind_of(length::none, static_cast<char>(c));
    return t;
}();

// The directive after a "%" at f, parsed into st as parse_whole does, with
// a short road for the usual "%n$x" (one or two digits, a bare letter).
template <class StarFn>
[[gnu::always_inline]] inline size_t parse_at(parse_state &st, const char *f, StarFn star) {
    if (f[0] >= '1' && f[0] <= '9') {
        int32_t pos = f[0] - '0';
        size_t k = 1;
        if (f[1] >= '0' && f[1] <= '9') {
            pos = pos * 10 + (f[1] - '0');
            k = 2;
        }
        if (f[k] == '$' && is_bare_conversion(f[k + 1])) {
            st.positional = true;
            st.pos = pos > kMaxPosition ? kMaxPosition + 1 : pos;
            st.d.conv = f[k + 1];
            return k + 1;
        }
    }
    return parse_whole(st, f, 0, star);
}

// Whether the directive f[0, end) before its letter is only a position of
// one or two digits ("%7$d").
constexpr bool is_bare_position(const char *f, size_t end) {
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (end == 2) return digit(f[0]) && f[1] == '$';
    return end == 3 && digit(f[0]) && digit(f[1]) && f[2] == '$';
}

// The first pass: the kinds of every position of the format, or refused.
// Out of line, so that its frame is gone while the format prints.
[[gnu::noinline]] void collect(const char *format, position_kinds &pk) {
    for (const char *p = format; !pk.refused;) {
        while (*p != '\0' && *p != '%')
            ++p;
        if (*p == '\0') break;
        if (p[1] == '%') {
            p += 2;
            continue;
        }
        // The usual "%n$x" (one or two digits, a bare letter) without the
        // parser: its kind is the letter's own.
        if (p[1] >= '1' && p[1] <= '9') {
            int32_t pos = p[1] - '0';
            size_t k = 2;
            if (p[2] >= '0' && p[2] <= '9') pos = pos * 10 + (p[k++] - '0');
            if (p[k] == '$' && is_bare_conversion(p[k + 1])) {
                pk.positions = true;
                arg_kind kind = kBareKinds[static_cast<unsigned char>(p[k + 1])];
                if (pos > kMaxPosition) {
                    pk.refused = true;
                } else if (kind != arg_kind::none) {
                    arg_kind &slot = pk.kind[pos];
                    if (slot != arg_kind::none && slot != kind) pk.refused = true;
                    slot = kind;
                    if (pos > pk.highest) pk.highest = pos;
                }
                p += k + 2;
                continue;
            }
        }
        parse_state st;
        size_t end = parse_at(st, p + 1, [&](parse_state &star) {
            if (star.star_pos == 0)
                pk.plain = true;
            else
                pk.use(star.star_pos, arg_kind::int_);
            parse_star(star, 0);
            return true;
        });
        if (end == SIZE_MAX || p[1 + end] == '\0') break; // printing stops there too
        arg_kind k = kind_of(settle(st));
        if (st.positional) pk.positions = true;
        if (st.pos == kBadPosition || st.pos > kMaxPosition)
            pk.refused = true;
        else if (k != arg_kind::none && st.pos != 0)
            pk.use(st.pos, k);
        else if (k != arg_kind::none)
            pk.plain = true; // a directive that takes nothing needs no position
        p += 2 + end;
    }
    if (pk.plain && pk.positions) pk.refused = true;
    for (int32_t k = 1; k <= pk.highest && !pk.refused; ++k)
        if (pk.kind[k] == arg_kind::none) pk.refused = true;
}

// What the road keeps while it prints: the kinds of the positions, a copy
// of the va_list at position `next`, and the directive and argument at
// hand. None of it lives in run()'s frame, which keeps only a few
// registers across a conversion: a buffered destination lends the road
// the end of its buffer for this (format_positional_in_buffer), so that a
// positional call needs hardly more stack than a plain one.
struct positional_run {
    position_kinds pk;
    va_list *origin = nullptr; // the call's arguments, from the first
    va_list cur;
    int32_t next = 1;
    parse_state st;
    arg_value v;
    const char *p = nullptr; // where printing goes on; null at the end
};

// Takes the argument of position pos, which r.cur has reached, into out:
// only the member its kind fills is stored (a store of its own width: a
// copy of the whole union would wait on it).
[[gnu::always_inline]] inline void take_arg(positional_run &r, int32_t pos, arg_value &out) {
    switch (r.pk.kind[pos]) {
    case arg_kind::dbl:
        out.f = fetch_kind<arg_kind::dbl>(&r.cur).f;
        break;
    case arg_kind::ldbl:
        out.ld = fetch_kind<arg_kind::ldbl>(&r.cur).ld;
        break;
    case arg_kind::pointer:
        out.p = fetch_kind<arg_kind::pointer>(&r.cur).p;
        break;
    default:
        out.u = fetch(r.pk.kind[pos], &r.cur).u;
        break;
    }
}

// The argument at pos, stored into out: the va_list restarts when the
// format goes back, and steps over the kinds before pos.
[[gnu::noinline]] void arg_at(positional_run &r, int32_t pos, arg_value &out) {
    if (pos < r.next) {
        va_end(r.cur);
        va_copy(r.cur, *r.origin);
        r.next = 1;
    }
    for (; r.next < pos; ++r.next)
        (void)fetch(r.pk.kind[r.next], &r.cur);
    ++r.next;
    take_arg(r, pos, out);
}

// arg_at, with the usual case, the position right after the last one
// taken, inline.
[[gnu::always_inline]] inline void next_arg_at(positional_run &r, int32_t pos, arg_value &out) {
    if (pos != r.next) return arg_at(r, pos, out);
    ++r.next;
    take_arg(r, pos, out);
}

// One step of the second pass at r.p: the ordinary text up to the next
// "%", then "%%" or one directive with its argument. r.p is then past what it printed, or null
// at the end of the format. A conversion is its last act, a tail call, so
// that this frame is gone while the conversion runs.
[[gnu::noinline]] void step(sink &s, positional_run &r) {
    const char *p = r.p;
    const char *stop = p;
    while (*stop != '\0' && *stop != '%')
        ++stop;
    if (stop != p) put_bytes(s, p, static_cast<size_t>(stop - p));
    if (*stop == '\0' || failed(s)) {
        r.p = nullptr;
        return;
    }
    if (stop[1] == '%') {
        put_char(s, '%');
        r.p = stop + 2;
        return;
    }
    // The usual "%n$x" (one or two digits, a bare letter): no parser, and
    // the kind is the one the first pass found.
    if (stop[1] >= '1' && stop[1] <= '9') {
        int32_t pos = stop[1] - '0';
        size_t k = 2;
        if (stop[2] >= '0' && stop[2] <= '9') pos = pos * 10 + (stop[k++] - '0');
        // stop[k + 1] is read only past a '$': a format may end at stop[k].
        char conv = stop[k] == '$' ? stop[k + 1] : '\0';
        if (is_bare_conversion(conv)) {
            r.p = stop + k + 2;
            // In order, the letters the plain road knows best: the first
            // pass made the position's kind the letter's own, so the
            // argument is fetched as that kind and goes straight to its
            // conversion, as in convert() (format.cpp).
            if (pos == r.next) {
                switch (conv) {
                case 'd':
                case 'i':
                    ++r.next;
                    return put_plain_int(s, static_cast<int>(fetch_kind<arg_kind::int_>(&r.cur).i));
                case 'u':
                    ++r.next;
                    return put_plain_unsigned(
                        s, static_cast<unsigned>(fetch_kind<arg_kind::uint_>(&r.cur).u));
                case 'o':
                case 'x':
                case 'X':
                    ++r.next;
                    r.st.d = directive{};
                    r.st.d.conv = conv;
                    return put_unsigned(s, r.st.d, fetch_kind<arg_kind::uint_>(&r.cur).u);
                case 'c':
                    ++r.next;
                    r.st.d = directive{};
                    r.st.d.conv = conv;
                    return put_character(s, r.st.d,
                                         static_cast<char>(fetch_kind<arg_kind::int_>(&r.cur).u));
                case 's':
                    ++r.next;
                    r.st.d = directive{};
                    r.st.d.conv = conv;
                    return put_string(
                        s, r.st.d,
                        static_cast<const char *>(fetch_kind<arg_kind::pointer>(&r.cur).p));
                case 'p':
                    ++r.next;
                    r.st.d = directive{};
                    r.st.d.conv = conv;
                    return put_pointer(s, r.st.d,
                                       static_cast<uint64_t>(reinterpret_cast<uintptr_t>(
                                           fetch_kind<arg_kind::pointer>(&r.cur).p)));
                default:
                    break;
                }
            }
            r.v.u = 0;
            if (r.pk.kind[pos] != arg_kind::none) next_arg_at(r, pos, r.v);
            if (conv == 'd' || conv == 'i') return put_plain_int(s, static_cast<int>(r.v.i));
            if (conv == 'u') return put_plain_unsigned(s, static_cast<unsigned>(r.v.u));
            r.st.d = directive{};
            r.st.d.conv = conv;
            return convert_value(s, r.st.d, r.v);
        }
    }
    r.st = parse_state{};
    size_t end = parse_at(r.st, stop + 1, [&r](parse_state &star) {
        arg_at(r, star.star_pos, r.v);
        parse_star(star, static_cast<int>(r.v.i));
        return true;
    });
    if (end == SIZE_MAX) {
        fail(s, EOVERFLOW);
        return;
    }
    const char *closer = stop + 1 + end;
    if (*closer == '\0') {
        r.p = nullptr;
        return;
    }
    const directive &d = settle(r.st);
    r.v.u = 0;
    if (kind_of(d) != arg_kind::none && r.st.pos != 0) next_arg_at(r, r.st.pos, r.v);
    r.p = closer + 1;
    if (is_bare_position(stop + 1, end)) { // "%n$d": nothing but the letter
        if (d.conv == 'd' || d.conv == 'i') return put_plain_int(s, static_cast<int>(r.v.i));
        if (d.conv == 'u') return put_plain_unsigned(s, static_cast<unsigned>(r.v.u));
    }
    return convert_value(s, d, r.v);
}

// The road on r: collects the kinds, then prints or refuses. Its frame
// keeps s and r alone.
[[gnu::noinline]] void run(sink &s, const char *at, va_list *ap, positional_run &r) {
    collect(s.whole != nullptr ? s.whole : at, r.pk);
    if (r.pk.refused) {
        // Nothing of the format is kept: what it put in the buffer is taken
        // back (all of it, unless a full buffer was drained before).
        if (s.count == static_cast<int64_t>(s.used)) {
            s.used = 0;
            s.count = 0;
        }
        fail(s, EINVAL);
        return;
    }
    r.origin = ap;
    va_copy(r.cur, *ap);
    r.p = at;
    while (r.p != nullptr && !failed(s))
        step(s, r);
    va_end(r.cur);
}

// The room format_positional_in_buffer takes from the end of the buffer.
constexpr size_t kRoom = sizeof(positional_run) + alignof(positional_run);

} // namespace

[[gnu::noinline]] void format_positional(sink &s, const char *at, va_list *ap) {
    positional_run r;
    run(s, at, ap, r);
}

[[gnu::noinline]] void format_positional_in_buffer(sink &s, const char *at, va_list *ap) {
    if (s.cap < 2 * kRoom) return format_positional(s, at, ap);
    // The text before the first positional directive keeps its place; when
    // it leaves too little room it goes out first (a refusal then keeps it,
    // as it keeps a full buffer drained before).
    if (s.cap - s.used < kRoom && !flush(s)) return;
    uintptr_t end = reinterpret_cast<uintptr_t>(s.buf) + s.cap - sizeof(positional_run);
    uintptr_t place = end & ~static_cast<uintptr_t>(alignof(positional_run) - 1);
    s.cap = place - reinterpret_cast<uintptr_t>(s.buf);
    auto *r = ::new (reinterpret_cast<void *>(place)) positional_run;
    return run(s, at, ap, *r);
}

} // namespace zq::engine
