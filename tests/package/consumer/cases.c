/* SPDX-License-Identifier: MIT
 * Tests that register themselves, with main from libqk_main: the program
 * has neither registration code nor main. getpid is mocked (qk_mock in
 * CMake, -Wl,--wrap=getpid with pkg-config). */
#define _POSIX_C_SOURCE 200809L
#include <string.h>
#include <sys/types.h>
#include <unistd.h>

#include <qk/qk.h>

QK_TEST_CASE(strings, compare)
{
    QK_ASSERT_STR_EQ("zq", "zq");
}

QK_TEST_CASE(strings, measure)
{
    QK_ASSERT_UINT_EQ(strlen("four"), 4u);
}

QK_MOCK(pid_t, getpid, void);

QK_TEST_CASE(strings, mocked_getpid)
{
    QK_MOCK_RETURN(getpid, 42);
    QK_ASSERT_INT_EQ(getpid(), 42);
    QK_ASSERT_INT_EQ(QK_MOCK_REAL(getpid)() != 42, 1);
}
