// SPDX-License-Identifier: MIT
// The shape of one f field: [spaces][sign][zeros][digits][.][fraction][zeros][spaces].
//
// The named string steps of the f conversion (zq_accuracy_f, zq_oktotorp_f...)
// parse their text into this shape, apply their one rule and have the
// engine's field writer render a new string (or write the field to the
// record's buffer). A field only views its texts.
#pragma once

#include "zq_conversions.h"
#include "zq_float.h"
#include "zq_printf.h"
#include "zq_steps.h"

#include "engine/field.hpp"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace zq::fp {

struct f_field {
    char sign = 0;         // '-', '+', ' ' or none
    std::string_view body; // integer digits, or "inf" / "nan"
    bool special = false;  // body is "inf" or "nan"
    bool point = false;
    std::string_view frac; // fraction digits shown
    // The zeros after them (frac_zeros) and the fill; its prefix stays
    // empty: the sign is set when the field is written.
    engine::field around;

    // Characters in the field; saturates instead of wrapping.
    uint64_t size() const;
};

// A text of the f conversion's steps: optional sign, then "inf", "nan" or
// digits with an optional point and fraction.
f_field parse_text(std::string_view text);

// Exactly `accuracy` fraction digits; no point at an explicit precision of 0.
// Spends `accuracy` and sets `len` to the fraction digits found, as the
// record's scratch fields promise.
void apply_precision(f_field &f, t_data *list);
// Its two halves: zeros up to `accuracy` fraction digits (never a cut), and
// the cut to `accuracy` digits (never zeros; no point at an explicit 0).
void extend_fraction(f_field &f, t_data *list);
void cut_fraction(f_field &f, t_data *list);
// "#": a point even without fraction digits (not for inf and nan).
void apply_hash(f_field &f, const t_data *list);
// "+" or " " in front of a value without "-" (nan and inf included).
void apply_sign(f_field &f, const t_data *list);
// n fill characters as the flag `how` says: '-' spaces behind, '0' zeros
// after the sign (spaces in front for inf and nan), else spaces in front.
void place_fill(f_field &f, char how, uint64_t n);
// Fills the field to `width`; sets `len`, and spends `width` when it fills.
void apply_width(f_field &f, t_data *list);

// The field as a new string, or null when it cannot be allocated.
char *render(const f_field &f);
// The field into buf, which has room for size() + 1 characters.
void render_into(const f_field &f, char *buf);

// A named text step: parses `text`, applies one rule to the field and returns
// the rendered result as a new string; frees `text` on every path. Null when
// an argument is null or memory runs out.
template <class Rule> char *restyle(t_data *list, char *text, Rule rule) {
    char *result = nullptr;
    if (list != nullptr && text != nullptr) {
        f_field f = parse_text(text);
        rule(f, list);
        result = render(f);
    }
    std::free(text);
    return result;
}

} // namespace zq::fp
