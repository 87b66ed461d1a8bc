// SPDX-License-Identifier: MIT
// One test run through the runner, for tests of the runner itself: the run's
// t_test is read through the accessors and released when the Ran goes out of
// scope.
#pragma once

#include "qk.h"

#include <cstdlib>
#include <string>

namespace zqtest {

struct Ran {
    t_qk_lst_elem *elem;
    t_test *t() const { return static_cast<t_test *>(elem->data); }
    std::string cond() const { return t()->last_assert_cond ? t()->last_assert_cond : "(null)"; }
    std::string msg() const { return t()->msg ? t()->msg : "(null)"; }
    std::string output() const {
        return t()->output ? std::string(t()->output, t()->output_len) : std::string();
    }
    std::string type() const {
        char *type = test_get_failure_type(t());
        std::string s = type != nullptr ? type : "(null)";
        std::free(type);
        return s;
    }
    ~Ran() { qk_lstelem_del(elem, test_del); }
};

// Runs a test made by test_create (and set up by the caller) in the runner.
inline Ran exec_test(t_test *test) {
    t_qk_lst_elem *elem = qk_lst_create_elem(test);
    test_exec(elem);
    return Ran{elem};
}

} // namespace zqtest
