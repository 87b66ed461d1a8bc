#include "demo.h"

void demo_floats(void)
{
}
