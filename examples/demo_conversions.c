#include "demo.h"

void demo_conversions(void)
{
}
