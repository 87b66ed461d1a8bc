// The dispatch from a directive to its conversion. The scanner that reads
// the format and calls it, format(), is in format.hpp: it is inlined into
// each entry point.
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
    case 'e':
    case 'E':
    case 'g':
    case 'G':
        convert_float(s, d, ap);
        break;
    case '%':
        put_percent(s, d);
        break;
    default:
        break;
    }
}

} // namespace zq::engine
