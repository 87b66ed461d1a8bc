/* Tests that register themselves, with main from libqk_main: the program
 * has neither registration code nor main. */
#include <string.h>

#include <qk/qk.h>

QK_TEST_CASE(strings, compare)
{
    QK_ASSERT_STR_EQ("zq", "zq");
}

QK_TEST_CASE(strings, measure)
{
    QK_ASSERT_UINT_EQ(strlen("four"), 4u);
}
