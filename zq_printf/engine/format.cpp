// The scanner: ordinary text is copied in runs, "%%" prints one percent
// sign, and every other "%" starts a directive, which is parsed into a fresh
// record and then converted.
#include "engine/convert.hpp"

namespace zq::engine {

void convert(sink &s, const directive &d, va_list *ap) {
    switch (d.conv) {
    case 'c':
    case 'C':
        put_character(s, d, static_cast<char>(static_cast<unsigned char>(va_arg(*ap, int))));
        break;
    case 's':
    case 'S':
        put_string(s, d, va_arg(*ap, const char *));
        break;
    case 'p':
    case 'P':
        put_pointer(s, d, static_cast<uint64_t>(reinterpret_cast<uintptr_t>(va_arg(*ap, void *))));
        break;
    case 'd':
    case 'i':
    case 'D':
    case 'I':
        put_signed(s, d, fetch_signed(d, ap));
        break;
    case 'o':
    case 'O':
    case 'u':
    case 'U':
    case 'x':
    case 'X':
        put_unsigned(s, d, fetch_unsigned(d, ap));
        break;
    case 'f':
    case 'F':
        convert_float(s, d, ap);
        break;
    case '%':
        put_percent(s, d);
        break;
    default:
        break;
    }
}

void format(sink &s, const char *format, va_list *ap) {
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
            put_plain_int(s, va_arg(*ap, int));
            p = stop + 2;
            continue;
        }
        if (stop[1] == 'u') {
            put_plain_unsigned(s, va_arg(*ap, unsigned));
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
        parse_state st;
        size_t end = parse_directive(st, stop + 1, 0, ap);
        if (end == SIZE_MAX) {
            fail(s, EOVERFLOW);
            return;
        }
        const char *closer = stop + 1 + end;
        if (*closer == '\0') return; // cut off by the end of the string: prints nothing
        convert(s, settle(st), ap);
        p = closer + 1;
    }
}

} // namespace zq::engine
