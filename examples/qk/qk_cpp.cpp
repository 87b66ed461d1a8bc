// SPDX-License-Identifier: MIT
// A C++ test program with libqk. A failed assertion ends the test's process
// where it failed (nothing unwinds through the body), and an exception that
// escapes a body fails the test with its what() text; run with
// --filter 'throws.*' to see "uncaught exception: ...". Everything else
// passes.
#include <qk/qk.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

std::string join(const std::vector<std::string> &parts, const std::string &sep) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) out += (i > 0 ? sep : "") + parts[i];
    return out;
}

QK_TEST(joins) {
    std::string joined = join({"a", "b", "c"}, ", ");
    QK_ASSERT_STR_EQ(joined.c_str(), "a, b, c");
    QK_ASSERT_UINT_EQ(joined.size(), 7u);
}

QK_TEST(empty_join) { QK_ASSERT_STR_EQ(join({}, "-").c_str(), ""); }

QK_TEST(vector_bounds) {
    std::vector<int> v{1, 2, 3};
    bool thrown = false;
    try {
        (void)v.at(3);
    } catch (const std::out_of_range &) {
        thrown = true;
    }
    QK_ASSERT(thrown);
}

QK_TEST(escapes) { throw std::runtime_error("parser gave up at line 3"); }

void strings(t_suite *suite) {
    QK_REGISTER(suite, joins);
    QK_REGISTER(suite, empty_join);
    QK_REGISTER(suite, vector_bounds);
}
void throws(t_suite *suite) { QK_REGISTER(suite, escapes); }

} // namespace

int main(int argc, char **argv) {
    t_qk *qk = qk_create("libqk from C++");
    if (qk == nullptr) return 1;
    QK_ADD_SUITE(qk, strings);
    QK_ADD_SUITE(qk, throws);
    int status = qk_main(qk, argc, argv);
    qk_del(qk);
    return status;
}
