// The rules of the f field's shape, its parser, and its two writers.
#include "float/zq_f_field.hpp"

#include "core/zq_out.hpp"

#include <cstdlib>
#include <cstring>

namespace zq::fp {
namespace {

// Sticks at UINT64_MAX instead of wrapping, so a huge precision or width cannot pass for a short
// field.
uint64_t sat_add(uint64_t a, uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; }

char *put(char *p, std::string_view s) {
    if (s.empty()) return p; // an empty view may hold a null pointer
    std::memcpy(p, s.data(), s.size());
    return p + s.size();
}

char *fill(char *p, char c, uint64_t n) {
    std::memset(p, c, static_cast<size_t>(n));
    return p + n;
}

} // namespace

// Counts the characters of the finished field without a terminating NUL; buffers for render_into
// need one byte more.
uint64_t f_field::size() const {
    uint64_t n = (sign != 0) + body.size() + point + frac.size();
    for (uint64_t part : {frac_zeros, zeros, pad_left, pad_right}) n = sat_add(n, part);
    return n;
}

// The views in the result point into text, which must outlive the field. "-12.50" gives sign '-',
// body "12", a point and frac "50".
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
        // Makes place_fill pad with spaces even when zeros are asked for.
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

// Cuts without rounding, so the digits must be rounded already. Precision 3 turns frac "5" into
// "5" plus two frac_zeros; precision 1 turns "25" into "2".
void apply_precision(f_field &f, t_data *list) {
    if (!f.point) return;
    uint64_t len = f.frac.size();
    list->len = static_cast<int64_t>(len);
    uint64_t acc = list->accuracy > 0 ? static_cast<uint64_t>(list->accuracy) : 0;
    if (acc > len) {
        f.frac_zeros = acc - len;
    } else {
        f.frac = std::string_view(f.frac.data(), static_cast<size_t>(acc));
        if (list->point == '.' && acc == 0) f.point = false;
    }
    list->accuracy = 0;
}

// Runs after apply_precision, which may have dropped the point that "#" puts back.
void apply_hash(f_field &f, const t_data *list) {
    if (list->hash == '#' && !f.point && !f.special) f.point = true;
}

void apply_sign(f_field &f, const t_data *list) {
    // A '.' in plus_space means no flag; a minus already set is kept.
    if (list->plus_space != '.' && f.sign == 0) f.sign = list->plus_space;
}

void place_fill(f_field &f, char how, uint64_t n) {
    if (how == '-')
        f.pad_right = sat_add(f.pad_right, n);
    else if (how == '0' && !f.special)
        f.zeros = sat_add(f.zeros, n);
    else
        f.pad_left = sat_add(f.pad_left, n);
}

// Must come last of the shaping steps, since the fill is measured against the size they leave.
// Width 8 with "-1.50" leaves 3 to place.
void apply_width(f_field &f, t_data *list) {
    uint64_t len = f.size();
    list->len = static_cast<int64_t>(len);
    if (list->width <= 0 || static_cast<uint64_t>(list->width) <= len) return;
    place_fill(f, list->minus_null, static_cast<uint64_t>(list->width) - len);
    list->width = 0;
}

void emit(t_data *list, const f_field &f) {
    // Checked before anything is written, so a refused field leaves no partial output.
    if (!zq::will_fit(list, f.size())) return;
    // A short field is put together here and appended in one piece.
    char local[256];
    // Strictly less, because render_into also writes a NUL.
    if (f.size() < sizeof local) {
        render_into(f, local);
        zq::out_bytes(list, local, static_cast<size_t>(f.size()));
        return;
    }
    // Same order as render_into: spaces go before the sign, zeros after it, as in "-001.50".
    zq::out_fill(list, ' ', static_cast<int64_t>(f.pad_left));
    if (f.sign != 0) zq::out_char(list, f.sign);
    zq::out_fill(list, '0', static_cast<int64_t>(f.zeros));
    zq::out_bytes(list, f.body.data(), f.body.size());
    if (f.point) zq::out_char(list, '.');
    zq::out_bytes(list, f.frac.data(), f.frac.size());
    zq::out_fill(list, '0', static_cast<int64_t>(f.frac_zeros));
    zq::out_fill(list, ' ', static_cast<int64_t>(f.pad_right));
}

// buf must hold f.size() + 1 bytes; nothing is checked here.
void render_into(const f_field &f, char *buf) {
    char *p = fill(buf, ' ', f.pad_left);
    if (f.sign != 0) *p++ = f.sign;
    p = fill(p, '0', f.zeros);
    p = put(p, f.body);
    if (f.point) *p++ = '.';
    p = put(p, f.frac);
    p = fill(p, '0', f.frac_zeros);
    p = fill(p, ' ', f.pad_right);
    *p = '\0';
}

// The caller frees the result. Null means malloc failed or the size reached SIZE_MAX / 2, a limit
// that also keeps n + 1 from overflowing.
char *render(const f_field &f) {
    uint64_t n = f.size();
    if (n >= SIZE_MAX / 2) return nullptr;
    auto *buf = static_cast<char *>(std::malloc(static_cast<size_t>(n) + 1));
    if (buf != nullptr) render_into(f, buf);
    return buf;
}

} // namespace zq::fp
