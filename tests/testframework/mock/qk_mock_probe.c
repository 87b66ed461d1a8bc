/* SPDX-License-Identifier: MIT
 * Mocks as a test program uses them, passing and failing: built in C and in
 * C++ (qk_mock_probe.cpp includes this file), against the static and the
 * shared libqk; test_mock.cpp runs it serially, with -j and with --debug.
 * Tests run in source order; the "leak_" tests come in a row so that a
 * script or a count left by one would show in the next.
 */
#include "qk.h"
#include "sensor.h"

#include <string.h>

QK_MOCK(int, read_sensor, int, channel, const char *, unit);
QK_MOCK_VOID(log_event, int, code);
QK_MOCK(long, ticks, void);

QK_TEST_CASE(mock, returns_what_the_test_scripted) {
    QK_MOCK_RETURN(read_sensor, 10);
    QK_MOCK_RETURN(read_sensor, 21);
    QK_ASSERT_INT_EQ(average_of_two(3, "V", 1), 15);
    QK_ASSERT_INT_EQ(QK_MOCK_CALLS(read_sensor), 2);
}

QK_TEST_CASE(mock, checks_every_argument_scripted) {
    QK_MOCK_EXPECT(read_sensor, channel, 3);
    QK_MOCK_EXPECT_STR(read_sensor, unit, "mV");
    QK_MOCK_EXPECT(read_sensor, channel, 3);
    QK_MOCK_EXPECT(log_event, code, 7);
    /* No return scripted: the real function answers, with arguments checked. */
    QK_ASSERT_INT_EQ(average_of_two(3, "mV", 7), 3000);
    QK_ASSERT_INT_EQ(QK_MOCK_CALLS(log_event), 1);
}

QK_TEST_CASE(mock, no_parameters_and_the_real_function) {
    QK_MOCK_RETURN(ticks, 100);
    QK_MOCK_RETURN(ticks, 142);
    QK_ASSERT_INT_EQ(elapsed(), 42);
    QK_ASSERT_INT_EQ(QK_MOCK_REAL(read_sensor)(2, "V"), 20);
    QK_ASSERT_INT_EQ(QK_MOCK_CALLS(read_sensor), 0);
}

QK_TEST_CASE(mock, unmentioned_mocks_call_the_real_function) {
    QK_ASSERT_INT_EQ(average_of_two(4, "V", 1), 40);
    QK_ASSERT_INT_EQ(elapsed(), 0);
}

QK_TEST_CASE(broken, wrong_argument) {
    QK_MOCK_RETURN(read_sensor, 1);
    QK_MOCK_EXPECT(read_sensor, channel, 3); /* LINE_WRONG_ARGUMENT */
    average_of_two(4, "V", 1);
    QK_FAIL("not reached: the call fails the test");
}

QK_TEST_CASE(broken, wrong_string) {
    QK_MOCK_EXPECT_STR(read_sensor, unit, "V");
    QK_MOCK_EXPECT_STR(read_sensor, unit, "V");
    average_of_two(1, "mV", 1);
}

QK_TEST_CASE(broken, null_string) {
    QK_MOCK_EXPECT_STR(read_sensor, unit, NULL);
    average_of_two(1, "V", 1);
}

QK_TEST_CASE(broken, call_past_the_script) {
    QK_MOCK_RETURN(read_sensor, 5);
    average_of_two(1, "V", 1);
}

QK_TEST_CASE(broken, scripted_call_never_made) {
    QK_MOCK_RETURN(ticks, 1);
    QK_MOCK_RETURN(ticks, 2);
    QK_MOCK_RETURN(ticks, 3);
    QK_ASSERT_INT_EQ(elapsed(), 1);
}

/* Fails before its script is used: the script must die with it. */
QK_TEST_CASE(leak, a_leaves_a_script_and_a_count) {
    QK_MOCK_RETURN(read_sensor, 99);
    QK_MOCK_RETURN(read_sensor, 99);
    QK_MOCK_RETURN(read_sensor, 99);
    QK_ASSERT_INT_EQ(read_sensor(1, "V"), 99);
    QK_FAIL("ends with two returns scripted and one call counted");
}

QK_TEST_CASE(leak, b_gets_the_real_function) {
    QK_ASSERT_INT_EQ(average_of_two(2, "V", 1), 20);
}

QK_TEST_CASE(leak, c_counts_from_zero) {
    QK_ASSERT_INT_EQ(QK_MOCK_CALLS(read_sensor), 0);
    QK_ASSERT_INT_EQ(average_of_two(2, "V", 1), 20);
    QK_ASSERT_INT_EQ(QK_MOCK_CALLS(read_sensor), 2);
}

int main(int argc, char **argv) {
    t_qk *qk = qk_create("mock probe");
    if (qk == NULL || QK_ADD_CASES(qk) < 0) return 3;
    int status = qk_main(qk, argc, argv);
    qk_del(qk);
    return status;
}
