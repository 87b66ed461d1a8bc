// The percent conversion: "%" padded to the directive's width. The padding
// streams through the call buffer, so a huge width needs no memory; the
// buffer handed to the three writers holds only the sign itself.
#include "core/zq_out.hpp"

#include <cstdlib>

namespace {

// Padding characters for the field: width 0 or 1 means none.
int64_t pad_count(const t_data *list) {
    return list->width > 1 ? list->width - 1 : 0;
}

void put_sign(t_data *list, char *s, int64_t x) {
    s[x] = '%';
    s[x + 1] = '\0';
    zq::out_char(list, s[x]);
}

} // namespace

extern "C" {

void zq_first_procent(t_data *list, char *s, int64_t x) {
    int64_t pad = pad_count(list);
    put_sign(list, s, x);
    zq::out_fill(list, ' ', pad);
    list->width -= pad;
}

void zq_second_procent(t_data *list, char *s, int64_t x) {
    int64_t pad = pad_count(list);
    zq::out_fill(list, '0', pad);
    list->width -= pad;
    put_sign(list, s, x);
}

void zq_third_procent(t_data *list, char *s, int64_t x) {
    int64_t pad = pad_count(list);
    zq::out_fill(list, ' ', pad);
    list->width -= pad;
    put_sign(list, s, x);
}

int32_t zq_procent(t_data *list, int32_t i) {
    if (!zq::will_fit(list, static_cast<uint64_t>(pad_count(list)) + 1)) return i + 1;
    char *s = static_cast<char *>(std::malloc(2));
    if (s == nullptr) {
        zq::fail(list, ENOMEM);
        return i + 1;
    }
    if (list->minus_null == '-')
        zq_first_procent(list, s, 0);
    else if (list->minus_null == '0')
        zq_second_procent(list, s, 0);
    else
        zq_third_procent(list, s, 0);
    zq_clean_s(s);
    return i + 1;
}

} // extern "C"
