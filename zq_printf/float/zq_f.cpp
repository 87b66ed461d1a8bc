// The f and F conversions: the argument (a long double for "L" alone, else a
// double) is taken apart, expanded exactly, rounded at the precision
// (default 6), and shaped by the precision, "#", sign and width rules of
// float/zq_f_field.hpp. The field streams through the call's buffer: no
// heap text, and only a value with more digits than a double can have
// allocates (its exact digits). Memory running out fails the call (ENOMEM).
#include "float/zq_f_field.hpp"
#include "float/zq_fixed_fast.hpp"
#include "float/zq_fp.hpp"

#include "core/zq_out.hpp"

namespace {

void print_value(t_data *list, const zq::fp::decoded &v) {
    using zq::fp::kind;
    zq::fp::f_field f;
    zq::fp::expansion digits;
    char room[zq::fp::kFixedFastRoom];
    zq::fp::fixed_digits fast;
    switch (v.k) {
    case kind::nan:
        f.body = "nan";
        f.special = true;
        break;
    case kind::inf:
        f.body = "inf";
        f.special = true;
        break;
    case kind::zero:
        f.body = "0";
        f.frac = "0";
        f.point = true;
        break;
    case kind::finite:
        if (list->accuracy >= 0 &&
            zq::fp::fixed_fast(v.mant, v.exp - 63, static_cast<uint64_t>(list->accuracy), room,
                               fast)) {
            f.body = {fast.integer, fast.int_len};
            f.frac = fast.frac_len != 0 ? std::string_view(fast.fraction, fast.frac_len) : "0";
            f.point = true;
            break;
        }
        // digits past the precision's first dropped one are not shown
        if (!digits.expand(v.mant, v.exp, static_cast<size_t>(list->accuracy) + 1)) {
            zq::fail(list, ENOMEM);
            return;
        }
        digits.round(list->accuracy);
        f.body = digits.integer();
        f.frac = digits.fraction().empty() ? std::string_view("0") : digits.fraction();
        f.point = true;
        break;
    }
    if (v.negative && v.k != kind::nan) f.sign = '-';
    zq::fp::apply_precision(f, list);
    zq::fp::apply_hash(f, list);
    zq::fp::apply_sign(f, list);
    zq::fp::apply_width(f, list);
    zq::fp::emit(list, f);
}

} // namespace

extern "C" {

void zq_f(t_data *list, va_list *arg) {
    if (list->accuracy == 0 && list->point != '.') list->accuracy = 6;
    bool long_double =
        list->length == 3 && list->big_l_mark == 0 && list->h_mark != 1 && list->small_l_mark != 1;
    if (!long_double) {
        zq_f_help(arg, list);
        return;
    }
    long double value = va_arg(*arg, long double);
    print_value(list, zq::fp::decode(value));
}

void zq_f_help(va_list *arg, t_data *list) {
    long double value = va_arg(*arg, double); // widened exactly
    print_value(list, zq::fp::decode(value));
}

} // extern "C"
