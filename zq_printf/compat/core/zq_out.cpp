// SPDX-License-Identifier: MIT
// The record's directive fields and the engine's parse state.
#include "core/zq_out.hpp"

namespace zq {

// Rebuilds the parse state from the record's character and code fields, the reverse of
// store_state. It only reads the record.
engine::parse_state state_of(const t_data *list) {
    using engine::length;
    engine::parse_state st;
    engine::directive &d = st.d;
    // A type of '.' stands for no conversion letter and becomes 0. store_state never writes the
    // type back, so whoever changes the letter must set it in the record.
    d.conv = list->type == '.' ? 0 : list->type;
    d.sign = list->plus_space == '+'   ? engine::sign_flag::plus
             : list->plus_space == ' ' ? engine::sign_flag::space
                                       : engine::sign_flag::none;
    d.just = justify_of(list->minus_null);
    d.hash = list->hash == '#';
    // Here '.' means that a precision is present, while in plus_space, minus_null and hash the
    // same character, as store_state writes it, means that the flag is absent.
    d.has_precision = list->point == '.';
    d.width = list->width;
    d.precision = list->accuracy;
    switch (list->length) {
    case ZQ_LENGTH_L:
        d.len = length::l;
        break;
    case ZQ_LENGTH_H: // h sets its mark; L alone does not
        d.len = list->h_mark != 0 ? length::h : length::L;
        break;
    case ZQ_LENGTH_LL:
        d.len = length::ll;
        break;
    case ZQ_LENGTH_HH:
        d.len = length::hh;
        break;
    case ZQ_LENGTH_Z:
        d.len = length::z;
        break;
    case ZQ_LENGTH_J:
        d.len = length::j;
        break;
    case ZQ_LENGTH_T:
        d.len = length::t;
        break;
    default:
        // Maps by offset: the code ZQ_LENGTH_W8 + 2 becomes the enumerator two after w8. This
        // needs the record's codes and the engine's enumerators to be consecutive and in the same
        // order. A code outside the range counts as no modifier.
        d.len = list->length >= ZQ_LENGTH_W8 && list->length <= ZQ_LENGTH_WF64
                    ? static_cast<length>(static_cast<int>(length::w8) + list->length -
                                          ZQ_LENGTH_W8)
                    : length::none;
        break;
    }
    st.marks = static_cast<uint8_t>((list->h_mark != 0 ? engine::kMarkH : 0) |
                                    (list->big_l_mark != 0 ? engine::kMarkBigL : 0) |
                                    (list->small_l_mark != 0 ? engine::kMarkSmallL : 0));
    return st;
}

void store_state(const engine::parse_state &st, t_data *list) {
    using engine::length;
    const engine::directive &d = st.d;
    list->plus_space = d.sign == engine::sign_flag::plus    ? '+'
                       : d.sign == engine::sign_flag::space ? ' '
                                                            : '.';
    list->minus_null = d.just == engine::justify::left    ? '-'
                       : d.just == engine::justify::zeros ? '0'
                                                          : '.';
    list->hash = d.hash ? '#' : '.';
    list->point = d.has_precision ? '.' : '0';
    list->width = d.width;
    list->accuracy = d.precision;
    switch (d.len) {
    case length::none:
        list->length = ZQ_LENGTH_NONE;
        break;
    case length::hh:
        list->length = ZQ_LENGTH_HH;
        break;
    case length::h:
    // Both lengths share one code, so only h_mark lets state_of tell them apart again.
    case length::L:
        list->length = ZQ_LENGTH_H;
        break;
    case length::l:
        list->length = ZQ_LENGTH_L;
        break;
    case length::ll:
        list->length = ZQ_LENGTH_LL;
        break;
    case length::z:
        list->length = ZQ_LENGTH_Z;
        break;
    case length::j:
        list->length = ZQ_LENGTH_J;
        break;
    case length::t:
        list->length = ZQ_LENGTH_T;
        break;
    // A new enumerator without a case of its own would also land here and get a code computed from
    // its distance to w8.
    default: // wN and wfN, in their order
        list->length = ZQ_LENGTH_W8 + (static_cast<int>(d.len) - static_cast<int>(length::w8));
        break;
    }
    // All three marks are overwritten with 0 or 1, so marks left from an earlier state are cleared
    // too.
    list->h_mark = (st.marks & engine::kMarkH) != 0;
    list->big_l_mark = (st.marks & engine::kMarkBigL) != 0;
    list->small_l_mark = (st.marks & engine::kMarkSmallL) != 0;
}

} // namespace zq
