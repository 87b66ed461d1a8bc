// SPDX-License-Identifier: MIT
// A user's C++ program: the C headers as they are, no C++ runtime asked of zq.
#include <cstdlib>
#include <cstring>

#include <qk/qk.h>
#include <zq/zq_printf.h>

static QK_TEST(measures) { QK_ASSERT(zq_strlen("exact") == 5); }

static void utilities(t_suite *suite) { suite_register(suite, "measures", measures); }

int main()
{
    if (std::strcmp(zq_version(), ZQ_VERSION_STRING) != 0)
        return 2;
    if (zq_printf("C++ %s: [%#x] [%.3Lf] [%c]\n", zq_version(), 255u, 2.0625L, 'z') < 0)
        return 2;
    t_qk *qk = qk_create("consumer_cpp");
    if (qk == nullptr || qk_add_suite(qk, "utilities", utilities) == nullptr)
        return 2;
    int failed = qk_exec(qk);
    qk_del(qk);
    return failed;
}
