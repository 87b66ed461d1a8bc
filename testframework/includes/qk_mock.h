/* SPDX-License-Identifier: MIT
 * qk_mock: functions replaced for one test at a time, at link time.
 *
 *     QK_MOCK(int, read_sensor, int, channel, const char *, unit)
 *
 *     QK_TEST_CASE(sensor, averages_two_readings) {
 *         QK_MOCK_EXPECT(read_sensor, channel, 3);
 *         QK_MOCK_EXPECT_STR(read_sensor, unit, "mV");
 *         QK_MOCK_RETURN(read_sensor, 10);
 *         QK_MOCK_RETURN(read_sensor, 20);
 *         QK_ASSERT_INT_EQ(average_of_two(3), 15);   // calls read_sensor twice
 *         QK_ASSERT_INT_EQ(QK_MOCK_CALLS(read_sensor), 2);
 *     }
 *
 * and the program is linked with -Wl,--wrap=read_sensor (CMake:
 * qk_mock(target read_sensor), installed with the package). QK_MOCK(ret,
 * name, type, param, ...) takes the C function's return type, its name and
 * up to six parameters as type, name pairs (QK_MOCK(int, now, void) for
 * none; QK_MOCK_VOID(name, ...) for a function that returns nothing), and
 * defines __wrap_name, which the linker puts in place of every call of
 * `name` made from other object files, and declares __real_name, the
 * function itself (QK_MOCK_REAL(name)). Write it once in a program, in the
 * file of the tests that script it, at file scope; C and C++ alike.
 *
 * The script belongs to the running test. QK_MOCK_RETURN(name, value) gives
 * the value of the next call that has none yet; QK_MOCK_EXPECT(name, param,
 * value) the value `param` must have in the next call that has no
 * expectation for it yet (compared byte for byte: integers, pointers,
 * enums); QK_MOCK_EXPECT_STR(name, param, text) the string it must point to.
 * A call with no return scripted calls the real function (and still checks
 * the arguments scripted for it); a QK_MOCK_VOID function's scripted calls
 * do not. Once the test scripted a return or an
 * expectation, a call past the script (the most returns or expectations of
 * any parameter), an argument that differs, and
 * at the test's end a scripted call that was never made, fail the test with
 * the call and argument named: "read_sensor() call 2: channel is 4,
 * expected 3". QK_MOCK_CALLS(name) counts the calls made since the test
 * first scripted or counted the mock; a mock the test does not mention
 * passes every call to the real function.
 *
 * Because every test runs in its own process, nothing of a script or a
 * count can reach the next test; --debug, which runs every test in the
 * runner's process, clears the script of every mock a test used when the
 * test ends. The scripting macros expect the body's `test`; a mock is called
 * from one thread at a time.
 */
#ifndef QK_MOCK_H
#define QK_MOCK_H

#include <stddef.h>

#include "test.h"

#ifdef __cplusplus
extern "C" {
#endif

/* How an argument is shown in a failure. */
enum { QK_MOCK_SIGNED = 1, QK_MOCK_UNSIGNED, QK_MOCK_FLOAT, QK_MOCK_OTHER };

typedef struct s_qk_mock_param {
    const char *name;
    size_t size;
    int kind; /* QK_MOCK_* */
} t_qk_mock_param;

/* One mocked function (QK_MOCK defines it). The fields after `ret_size`
 * belong to libqk and the running test. */
typedef struct s_qk_mock {
    const char *name;
    const t_qk_mock_param *params;
    int param_count;
    size_t ret_size; /* 0: returns nothing */
    t_test *test;    /* the test that scripted or counted it, or null */
    struct s_qk_mock *next_used; /* the running test's other mocks */
    void *script;    /* owned by libqk */
    int calls;
} t_qk_mock;

/* What QK_MOCK's wrapper does with each call: 1 when the script gives the
 * return value (copied to `ret`), 0 when the real function is to be called.
 * A call that breaks the script fails the test (and does not return while
 * the runner runs it). `args` holds the address of each argument. */
int qk_mock_call(t_qk_mock *mock, const void *const *args, void *ret);
/* Appends a return value (`size` bytes at `value`) to the running test's
 * script of `mock`. Outside a running test, nothing. */
void qk_mock_return(t_test *test, t_qk_mock *mock, const void *value, size_t size,
                    const char *file, int line);
/* Appends an expectation for parameter `param` (its index): the bytes at
 * `value` (the parameter's size) or, with `as_string` 1, the string that the
 * `const char *` at `value` points to (null: a null pointer). */
void qk_mock_expect(t_test *test, t_qk_mock *mock, int param, const void *value, int as_string,
                    const char *file, int line);
/* The calls made to `mock` since the running test first used it. */
int qk_mock_calls(t_test *test, t_qk_mock *mock);

#ifdef __cplusplus
}
#endif

/* ---- QK_MOCK's machinery ---------------------------------------------- */

#ifdef __cplusplus
#include <type_traits>
template <class T> constexpr int qk_mock_kind_() {
    return std::is_floating_point<T>::value ? QK_MOCK_FLOAT
           : std::is_integral<T>::value     ? (std::is_signed<T>::value ? QK_MOCK_SIGNED
                                                                        : QK_MOCK_UNSIGNED)
           : std::is_enum<T>::value         ? QK_MOCK_SIGNED
                                            : QK_MOCK_OTHER;
}
#define QK_MOCK_KIND_(type) qk_mock_kind_<type>()
#define QK_MOCK_EXTERN_ extern "C"
#else
/* The operand of _Generic is not evaluated: any complete type will do. */
#define QK_MOCK_KIND_(type)                                                            \
    _Generic(*(type *)0, _Bool: QK_MOCK_UNSIGNED, char: QK_MOCK_SIGNED,                \
             signed char: QK_MOCK_SIGNED, unsigned char: QK_MOCK_UNSIGNED,             \
             short: QK_MOCK_SIGNED, unsigned short: QK_MOCK_UNSIGNED,                  \
             int: QK_MOCK_SIGNED, unsigned: QK_MOCK_UNSIGNED, long: QK_MOCK_SIGNED,    \
             unsigned long: QK_MOCK_UNSIGNED, long long: QK_MOCK_SIGNED,               \
             unsigned long long: QK_MOCK_UNSIGNED, float: QK_MOCK_FLOAT,               \
             double: QK_MOCK_FLOAT, long double: QK_MOCK_FLOAT, default: QK_MOCK_OTHER)
#define QK_MOCK_EXTERN_ extern
#endif

/* The number of arguments, 1 to 13; pairs of type and name from it. */
#define QK_MOCK_COUNT_(...) QK_MOCK_COUNT2_(__VA_ARGS__, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0)
#define QK_MOCK_COUNT2_(a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, n, ...) n
#define QK_MOCK_ARITY_(...) QK_MOCK_CAT_(QK_MOCK_PAIRS_, QK_MOCK_COUNT_(__VA_ARGS__))
#define QK_MOCK_PAIRS_1 0
#define QK_MOCK_PAIRS_2 1
#define QK_MOCK_PAIRS_4 2
#define QK_MOCK_PAIRS_6 3
#define QK_MOCK_PAIRS_8 4
#define QK_MOCK_PAIRS_10 5
#define QK_MOCK_PAIRS_12 6
#define QK_MOCK_CAT_(a, b) QK_MOCK_CAT2_(a, b)
#define QK_MOCK_CAT2_(a, b) a##b

#define QK_MOCK_PARAM_(n_, i_, t_, a_)                                                 \
    typedef t_ n_##_qk_arg_##a_;                                                        \
    enum { n_##_qk_at_##a_ = i_ };
#define QK_MOCK_ROW_(t_, a_) {#a_, sizeof(t_), QK_MOCK_KIND_(t_)}

#define QK_MOCK_PARAMS0_(n_, v_) void
#define QK_MOCK_ARGS0_(n_, v_)
#define QK_MOCK_ADDRS0_(n_, v_) 0
#define QK_MOCK_INFO0_(n_, v_)
#define QK_MOCK_TABLE0_(n_, v_) {0, 0, 0}
#define QK_MOCK_PARAMS1_(n_, t1, a1) t1 a1
#define QK_MOCK_ARGS1_(n_, t1, a1) a1
#define QK_MOCK_ADDRS1_(n_, t1, a1) &a1
#define QK_MOCK_INFO1_(n_, t1, a1) QK_MOCK_PARAM_(n_, 0, t1, a1)
#define QK_MOCK_TABLE1_(n_, t1, a1) QK_MOCK_ROW_(t1, a1)
#define QK_MOCK_PARAMS2_(n_, t1, a1, t2, a2) t1 a1, t2 a2
#define QK_MOCK_ARGS2_(n_, t1, a1, t2, a2) a1, a2
#define QK_MOCK_ADDRS2_(n_, t1, a1, t2, a2) &a1, &a2
#define QK_MOCK_INFO2_(n_, t1, a1, t2, a2) QK_MOCK_PARAM_(n_, 0, t1, a1) QK_MOCK_PARAM_(n_, 1, t2, a2)
#define QK_MOCK_TABLE2_(n_, t1, a1, t2, a2) QK_MOCK_ROW_(t1, a1), QK_MOCK_ROW_(t2, a2)
#define QK_MOCK_PARAMS3_(n_, t1, a1, t2, a2, t3, a3) t1 a1, t2 a2, t3 a3
#define QK_MOCK_ARGS3_(n_, t1, a1, t2, a2, t3, a3) a1, a2, a3
#define QK_MOCK_ADDRS3_(n_, t1, a1, t2, a2, t3, a3) &a1, &a2, &a3
#define QK_MOCK_INFO3_(n_, t1, a1, t2, a2, t3, a3) QK_MOCK_PARAM_(n_, 0, t1, a1) QK_MOCK_PARAM_(n_, 1, t2, a2) QK_MOCK_PARAM_(n_, 2, t3, a3)
#define QK_MOCK_TABLE3_(n_, t1, a1, t2, a2, t3, a3) QK_MOCK_ROW_(t1, a1), QK_MOCK_ROW_(t2, a2), QK_MOCK_ROW_(t3, a3)
#define QK_MOCK_PARAMS4_(n_, t1, a1, t2, a2, t3, a3, t4, a4) t1 a1, t2 a2, t3 a3, t4 a4
#define QK_MOCK_ARGS4_(n_, t1, a1, t2, a2, t3, a3, t4, a4) a1, a2, a3, a4
#define QK_MOCK_ADDRS4_(n_, t1, a1, t2, a2, t3, a3, t4, a4) &a1, &a2, &a3, &a4
#define QK_MOCK_INFO4_(n_, t1, a1, t2, a2, t3, a3, t4, a4) QK_MOCK_PARAM_(n_, 0, t1, a1) QK_MOCK_PARAM_(n_, 1, t2, a2) QK_MOCK_PARAM_(n_, 2, t3, a3) QK_MOCK_PARAM_(n_, 3, t4, a4)
#define QK_MOCK_TABLE4_(n_, t1, a1, t2, a2, t3, a3, t4, a4) QK_MOCK_ROW_(t1, a1), QK_MOCK_ROW_(t2, a2), QK_MOCK_ROW_(t3, a3), QK_MOCK_ROW_(t4, a4)
#define QK_MOCK_PARAMS5_(n_, t1, a1, t2, a2, t3, a3, t4, a4, t5, a5) t1 a1, t2 a2, t3 a3, t4 a4, t5 a5
#define QK_MOCK_ARGS5_(n_, t1, a1, t2, a2, t3, a3, t4, a4, t5, a5) a1, a2, a3, a4, a5
#define QK_MOCK_ADDRS5_(n_, t1, a1, t2, a2, t3, a3, t4, a4, t5, a5) &a1, &a2, &a3, &a4, &a5
#define QK_MOCK_INFO5_(n_, t1, a1, t2, a2, t3, a3, t4, a4, t5, a5) QK_MOCK_PARAM_(n_, 0, t1, a1) QK_MOCK_PARAM_(n_, 1, t2, a2) QK_MOCK_PARAM_(n_, 2, t3, a3) QK_MOCK_PARAM_(n_, 3, t4, a4) QK_MOCK_PARAM_(n_, 4, t5, a5)
#define QK_MOCK_TABLE5_(n_, t1, a1, t2, a2, t3, a3, t4, a4, t5, a5) QK_MOCK_ROW_(t1, a1), QK_MOCK_ROW_(t2, a2), QK_MOCK_ROW_(t3, a3), QK_MOCK_ROW_(t4, a4), QK_MOCK_ROW_(t5, a5)
#define QK_MOCK_PARAMS6_(n_, t1, a1, t2, a2, t3, a3, t4, a4, t5, a5, t6, a6) t1 a1, t2 a2, t3 a3, t4 a4, t5 a5, t6 a6
#define QK_MOCK_ARGS6_(n_, t1, a1, t2, a2, t3, a3, t4, a4, t5, a5, t6, a6) a1, a2, a3, a4, a5, a6
#define QK_MOCK_ADDRS6_(n_, t1, a1, t2, a2, t3, a3, t4, a4, t5, a5, t6, a6) &a1, &a2, &a3, &a4, &a5, &a6
#define QK_MOCK_INFO6_(n_, t1, a1, t2, a2, t3, a3, t4, a4, t5, a5, t6, a6) QK_MOCK_PARAM_(n_, 0, t1, a1) QK_MOCK_PARAM_(n_, 1, t2, a2) QK_MOCK_PARAM_(n_, 2, t3, a3) QK_MOCK_PARAM_(n_, 3, t4, a4) QK_MOCK_PARAM_(n_, 4, t5, a5) QK_MOCK_PARAM_(n_, 5, t6, a6)
#define QK_MOCK_TABLE6_(n_, t1, a1, t2, a2, t3, a3, t4, a4, t5, a5, t6, a6) QK_MOCK_ROW_(t1, a1), QK_MOCK_ROW_(t2, a2), QK_MOCK_ROW_(t3, a3), QK_MOCK_ROW_(t4, a4), QK_MOCK_ROW_(t5, a5), QK_MOCK_ROW_(t6, a6)

#define QK_MOCK_STATE_(k_, ret_size_, name_, ...)                                      \
    QK_MOCK_INFO##k_##_(name_, __VA_ARGS__)                                            \
    static const t_qk_mock_param name_##_qk_params[] = {QK_MOCK_TABLE##k_##_(name_, __VA_ARGS__)}; \
    static t_qk_mock name_##_qk_mock = {#name_, name_##_qk_params, k_, ret_size_, 0, 0, 0, 0}

#define QK_MOCK(ret_, name_, ...) QK_MOCK_WITH_(QK_MOCK_ARITY_(__VA_ARGS__), ret_, name_, __VA_ARGS__)
#define QK_MOCK_WITH_(k_, ret_, name_, ...) QK_MOCK_WITH2_(k_, ret_, name_, __VA_ARGS__)
#define QK_MOCK_WITH2_(k_, ret_, name_, ...)                                           \
    QK_MOCK_EXTERN_ ret_ __real_##name_(QK_MOCK_PARAMS##k_##_(name_, __VA_ARGS__));    \
    QK_MOCK_EXTERN_ ret_ __wrap_##name_(QK_MOCK_PARAMS##k_##_(name_, __VA_ARGS__));    \
    typedef ret_ name_##_qk_ret;                                                       \
    QK_MOCK_STATE_(k_, sizeof(ret_), name_, __VA_ARGS__);                              \
    ret_ __wrap_##name_(QK_MOCK_PARAMS##k_##_(name_, __VA_ARGS__)) {                   \
        const void *const qk_args_[] = {QK_MOCK_ADDRS##k_##_(name_, __VA_ARGS__)};     \
        ret_ qk_ret_;                                                                  \
        __builtin_memset(&qk_ret_, 0, sizeof qk_ret_);                                 \
        if (qk_mock_call(&name_##_qk_mock, qk_args_, &qk_ret_)) return qk_ret_;        \
        return __real_##name_(QK_MOCK_ARGS##k_##_(name_, __VA_ARGS__));                \
    }                                                                                  \
    typedef int name_##_qk_mock_defined

#define QK_MOCK_VOID(name_, ...) QK_MOCK_VOID_WITH_(QK_MOCK_ARITY_(__VA_ARGS__), name_, __VA_ARGS__)
#define QK_MOCK_VOID_WITH_(k_, name_, ...) QK_MOCK_VOID_WITH2_(k_, name_, __VA_ARGS__)
#define QK_MOCK_VOID_WITH2_(k_, name_, ...)                                            \
    QK_MOCK_EXTERN_ void __real_##name_(QK_MOCK_PARAMS##k_##_(name_, __VA_ARGS__));    \
    QK_MOCK_EXTERN_ void __wrap_##name_(QK_MOCK_PARAMS##k_##_(name_, __VA_ARGS__));    \
    QK_MOCK_STATE_(k_, 0, name_, __VA_ARGS__);                                         \
    void __wrap_##name_(QK_MOCK_PARAMS##k_##_(name_, __VA_ARGS__)) {                   \
        const void *const qk_args_[] = {QK_MOCK_ADDRS##k_##_(name_, __VA_ARGS__)};     \
        if (!qk_mock_call(&name_##_qk_mock, qk_args_, 0))                              \
            __real_##name_(QK_MOCK_ARGS##k_##_(name_, __VA_ARGS__));                   \
    }                                                                                  \
    typedef int name_##_qk_mock_defined

/* ---- Scripting, in a test body -------------------------------------- */

#define QK_MOCK_RETURN(name_, value_)                                                  \
    do {                                                                               \
        name_##_qk_ret qk_value_ = (value_);                                           \
        qk_mock_return(test, &name_##_qk_mock, &qk_value_, sizeof qk_value_, __FILE__, __LINE__); \
    } while (0)
#define QK_MOCK_EXPECT(name_, param_, value_)                                          \
    do {                                                                               \
        name_##_qk_arg_##param_ qk_value_ = (value_);                                  \
        qk_mock_expect(test, &name_##_qk_mock, name_##_qk_at_##param_, &qk_value_, 0,   \
                       __FILE__, __LINE__);                                            \
    } while (0)
#define QK_MOCK_EXPECT_STR(name_, param_, text_)                                       \
    do {                                                                               \
        const char *qk_text_ = (text_);                                                \
        qk_mock_expect(test, &name_##_qk_mock, name_##_qk_at_##param_, &qk_text_, 1,    \
                       __FILE__, __LINE__);                                            \
    } while (0)
#define QK_MOCK_CALLS(name_) qk_mock_calls(test, &name_##_qk_mock)
#define QK_MOCK_REAL(name_) __real_##name_

#endif
