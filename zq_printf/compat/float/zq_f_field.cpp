// SPDX-License-Identifier: MIT
// The rules of the f field's shape and its parser; the engine writes it.
#include "float/zq_f_field.hpp"

#include "core/zq_out.hpp"
#include "engine/field.hpp"

#include <climits>

#include <cstdlib>
#include <cstring>

namespace zq::fp {
namespace {

char *put(char *p, std::string_view s) {
    if (s.empty()) return p; // an empty view may hold a null pointer
    std::memcpy(p, s.data(), s.size());
    return p + s.size();
}

} // namespace

uint64_t f_field::size() const {
    return engine::field_size(around, (sign != 0) + body.size() + point + frac.size());
}

f_field parse_text(std::string_view text) {
    f_field f;
    if (!text.empty() && (text[0] == '-' || text[0] == '+' || text[0] == ' ')) {
        f.sign = text[0];
        text.remove_prefix(1);
    }
    // starts_with would go through substr, which may throw: compare bytes
    if (text.size() >= 3 &&
        (std::memcmp(text.data(), "inf", 3) == 0 || std::memcmp(text.data(), "nan", 3) == 0)) {
        f.body = text;
        f.special = true;
        return f;
    }
    // no substr: it may throw, and the library links without the C++ runtime
    size_t dot = text.find('.');
    if (dot == std::string_view::npos) {
        f.body = text;
        return f;
    }
    f.body = std::string_view(text.data(), dot);
    f.point = true;
    f.frac = std::string_view(text.data() + dot + 1, text.size() - dot - 1);
    return f;
}

namespace {

// The record's accuracy as a count of fraction digits: a negative one is 0.
// (Not f's default of 6: these steps only see what the record holds.)
uint64_t clamped_accuracy(const t_data *list) {
    return list->accuracy > 0 ? static_cast<uint64_t>(list->accuracy) : 0;
}

} // namespace

void extend_fraction(f_field &f, t_data *list) {
    if (!f.point) return;
    uint64_t len = f.frac.size();
    list->len = static_cast<int64_t>(len);
    uint64_t acc = clamped_accuracy(list);
    if (acc > len) f.around.frac_zeros = acc - len;
    list->accuracy = 0;
}

void cut_fraction(f_field &f, t_data *list) {
    if (!f.point) return;
    uint64_t len = f.frac.size();
    list->len = static_cast<int64_t>(len);
    uint64_t acc = clamped_accuracy(list);
    if (acc < len) f.frac = std::string_view(f.frac.data(), static_cast<size_t>(acc));
    if (list->point == '.' && acc == 0) f.point = false;
    list->accuracy = 0;
}

void apply_precision(f_field &f, t_data *list) {
    if (f.point && clamped_accuracy(list) > f.frac.size())
        extend_fraction(f, list);
    else
        cut_fraction(f, list);
}

void apply_hash(f_field &f, const t_data *list) {
    if (list->hash == '#' && !f.point && !f.special) f.point = true;
}

void apply_sign(f_field &f, const t_data *list) {
    if (list->plus_space != '.' && f.sign == 0) f.sign = list->plus_space;
}

void place_fill(f_field &f, char how, uint64_t n) {
    engine::add_fill(f.around, engine::pad_for(justify_of(how), !f.special), n);
}

void apply_width(f_field &f, t_data *list) {
    uint64_t len = f.size();
    list->len = static_cast<int64_t>(len);
    if (list->width <= 0 || static_cast<uint64_t>(list->width) <= len) return;
    place_fill(f, list->minus_null, static_cast<uint64_t>(list->width) - len);
    list->width = 0;
}

namespace {

// The digits part of an f_field: body, point, fraction.
struct parts_body {
    const f_field *f;
    uint64_t size() const { return f->body.size() + (f->point ? 1 : 0) + f->frac.size(); }
    char *write_to(char *p) const {
        p = put(p, f->body);
        if (f->point) *p++ = '.';
        return put(p, f->frac);
    }
    void stream(engine::sink &s) const {
        engine::store_bytes(s, f->body.data(), f->body.size());
        if (f->point) engine::store_bytes(s, ".", 1);
        engine::store_bytes(s, f->frac.data(), f->frac.size());
    }
};

engine::field shape_of(const f_field &f) {
    engine::field out = f.around;
    out.prefix = engine::sign_text(f.sign);
    return out;
}

} // namespace

void render_into(const f_field &f, char *buf) {
    engine::sink s; // room for the field: it never drains
    s.buf = buf;
    s.cap = static_cast<size_t>(f.size()) + 1;
    engine::field shape = shape_of(f); // filled by the steps already: width 0
    engine::write_to_width<engine::road::any>(s, 0, engine::pad::before, shape, parts_body{&f});
    buf[s.used] = '\0';
}

char *render(const f_field &f) {
    uint64_t n = f.size();
    if (n > INT_MAX) return nullptr; // no call could print it
    auto *buf = static_cast<char *>(std::malloc(static_cast<size_t>(n) + 1));
    if (buf != nullptr) render_into(f, buf);
    return buf;
}

} // namespace zq::fp
