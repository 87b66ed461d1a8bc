// SPDX-License-Identifier: MIT
// The dispatch from a directive to its conversion. The scanner that reads
// the format and calls it, format(), is in format.hpp: it is inlined into
// each entry point.
#include "engine/convert.hpp"
#include "engine/float_hex.hpp"

namespace zq::engine {
namespace {

[[gnu::always_inline]] inline void dispatch(sink &s, const directive &d, const arg_value &a) {
    switch (d.conv) {
    case 'c':
    case 'C':
        if (d.len == length::l)
            put_wide_character(s, d, static_cast<uint32_t>(a.u));
        else
            put_character(s, d, static_cast<char>(static_cast<unsigned char>(a.u)));
        break;
    case 's':
    case 'S':
        if (d.len == length::l)
            put_wide_string(s, d, static_cast<const wchar_t *>(a.p));
        else
            put_string(s, d, static_cast<const char *>(a.p));
        break;
    case 'p':
    case 'P':
        put_pointer(s, d, static_cast<uint64_t>(reinterpret_cast<uintptr_t>(a.p)));
        break;
    case 'd':
    case 'i':
    case 'D':
    case 'I':
        put_signed(s, d, a.i);
        break;
    case 'o':
    case 'O':
    case 'u':
    case 'U':
    case 'x':
    case 'X':
        put_unsigned(s, d, a.u);
        break;
    case 'b':
    case 'B':
        put_binary(s, d, a.u);
        break;
    case 'n':
        store_count(s, d, const_cast<void *>(a.p));
        break;
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G':
        put_float(s, d, a);
        break;
    case 'a':
    case 'A':
        put_hex_float(s, d, a);
        break;
    case '%':
        put_percent(s, d);
        break;
    default:
        break;
    }
}

} // namespace

void convert_value(sink &s, const directive &d, const arg_value &a) {
    dispatch(s, d, a);
}

namespace {

// The conversions that convert() below leaves to the table.
[[gnu::noinline]] void convert_by_table(sink &s, const directive &d, va_list *ap) {
    arg_value a = fetch(kind_of(d), ap);
    dispatch(s, d, a);
}

} // namespace

// The plain road's fetch and dispatch in one: the conversions whose kind is
// fixed take it without the table's lookup.
void convert(sink &s, const directive &d, va_list *ap) {
    switch (d.conv) {
    case 'c':
    case 'C':
        if (d.len == length::l) break;
        return put_character(s, d, static_cast<char>(fetch_kind<arg_kind::int_>(ap).u));
    case 's':
    case 'S':
        if (d.len == length::l) break;
        return put_string(s, d, static_cast<const char *>(fetch_kind<arg_kind::pointer>(ap).p));
    case 'd':
    case 'i':
        return put_signed(s, d, fetch(kind_of(d.len, 'd'), ap).i);
    case 'x':
    case 'u':
        return put_unsigned(s, d, fetch(kind_of(d.len, 'u'), ap).u);
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G':
        ZQ_TAIL_CALL return convert_float(s, d, ap);
    default:
        break;
    }
    ZQ_TAIL_CALL return convert_by_table(s, d, ap);
}

} // namespace zq::engine
