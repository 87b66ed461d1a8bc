// zq_memdel: frees the block *ap points to and sets *ap to null, so the
// pointer cannot be used or freed again. Null ap or *ap: nothing happens.
#include "libzq.h"

#include <cstdlib>

extern "C" void zq_memdel(void **ap) {
    if (ap == nullptr || *ap == nullptr) return;
    std::free(*ap);
    *ap = nullptr;
}
