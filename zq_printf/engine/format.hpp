// SPDX-License-Identifier: MIT
// The scanner: ordinary text is copied in runs, "%%" prints one percent
// sign, and every other "%" starts a directive, which is parsed into a fresh
// record and then converted (convert, in format.cpp).
//
// format() is inlined into each entry point (entries.cpp and stream.cpp
// include this header, nothing else does): the entry's frame, which holds the call's
// buffer and sink, then holds the scanner's state too, one frame less
// between the buffer and a conversion. A first call from a signal handler
// on a small alternate stack needs that much less.
#pragma once

#include "engine/convert.hpp"

#include <cerrno>

namespace zq::engine {

// Formats the format string into s; stops at the first failure. s.whole is
// the start of the caller's format, which format is, or a later part of it
// (the string destination's short road took the part before, and s then
// holds that part's output): the positional road checks the whole format.
// `positional` is that road for s: format_positional_in_buffer when s's
// buffer stays its own across drains.
using positional_road = void (*)(sink &s, const char *at, va_list *ap);
[[gnu::always_inline]] inline void format(sink &s, const char *format, va_list *ap,
                                          positional_road positional = format_positional) {
    const char *p = format;
    while (!failed(s)) {
        const char *stop = p;
        while (*stop != '\0' && *stop != '%')
            ++stop;
        if (stop != p) put_bytes(s, p, static_cast<size_t>(stop - p));
        if (*stop == '\0') return;
        if (stop[1] == '%') {
            put_char(s, '%');
            p = stop + 2;
            continue;
        }
        if (stop[1] == 'd' || stop[1] == 'i') { // the most common directives of all
            put_plain_int(s, static_cast<int>(fetch(arg_kind::int_, ap).i));
            p = stop + 2;
            continue;
        }
        if (stop[1] == 'u') {
            put_plain_unsigned(s, static_cast<unsigned>(fetch(arg_kind::uint_, ap).u));
            p = stop + 2;
            continue;
        }
        if (is_bare_conversion(stop[1])) { // "%d", "%s"...: nothing to parse
            directive d;
            d.conv = stop[1];
            convert(s, d, ap);
            p = stop + 2;
            continue;
        }
        if (stop[1] >= '1' && stop[1] <= '9' &&
            (stop[2] == '$' || (stop[2] >= '0' && stop[2] <= '9' && stop[3] == '$')))
            [[unlikely]] { // "%n$": the rest takes the positional road, unparsed here
            p = stop;
            break;
        }
        parse_state st;
        size_t end = parse_whole(st, stop + 1, 0, [&](parse_state &star) {
            if (star.positional) return false;
            parse_star(star, static_cast<int>(fetch(arg_kind::int_, ap).i));
            return true;
        });
        if (end == SIZE_MAX) {
            fail(s, EOVERFLOW);
            return;
        }
        if (st.positional) [[unlikely]] { // the rest takes the positional road
            p = stop;
            break;
        }
        const char *closer = stop + 1 + end;
        if (*closer == '\0') return; // cut off by the end of the string: prints nothing
        convert(s, settle(st), ap);
        p = closer + 1;
    }
    if (!failed(s)) positional(s, p, ap);
}

} // namespace zq::engine
