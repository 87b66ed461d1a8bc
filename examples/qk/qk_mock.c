/* SPDX-License-Identifier: MIT
 * Mocks: the hardware replaced, for one test at a time. The program is
 * linked with qk_mock(qk_mock read_temperature set_heater) in CMake
 * (-Wl,--wrap=read_temperature,--wrap=set_heater): every call that
 * heating.c makes goes to the wrappers QK_MOCK defines here. Each test runs
 * in its own process, so what one test scripts cannot reach the next.
 */
#include "heating.h"
#include "qk.h"

QK_MOCK(int, read_temperature, int, sensor);
QK_MOCK_VOID(set_heater, int, on);

QK_TEST_CASE(heating, heats_below_the_target) {
    QK_MOCK_EXPECT(read_temperature, sensor, 2);
    QK_MOCK_RETURN(read_temperature, 180);
    QK_MOCK_EXPECT(set_heater, on, 1); /* scripted: the real one is not called */
    QK_ASSERT_INT_EQ(heating_step(2, 200), 1);
}

QK_TEST_CASE(heating, stops_a_degree_above) {
    QK_MOCK_RETURN(read_temperature, 210);
    QK_MOCK_EXPECT(set_heater, on, 0);
    QK_ASSERT_INT_EQ(heating_step(1, 200), 0);
    QK_ASSERT_INT_EQ(QK_MOCK_CALLS(set_heater), 1);
}

QK_TEST_CASE(heating, waits_in_between) {
    QK_MOCK_RETURN(read_temperature, 205);
    QK_ASSERT_INT_EQ(heating_step(1, 200), 0);
    QK_ASSERT_INT_EQ(QK_MOCK_CALLS(set_heater), 0);
}

/* Nothing scripted: the real hardware answers (215 tenths). */
QK_TEST_CASE(heating, the_real_sensor_without_a_script) {
    QK_ASSERT_INT_EQ(read_temperature(1), 215);
    QK_ASSERT_INT_EQ(QK_MOCK_REAL(read_temperature)(1), 215);
}
