// zq_strcat: copies append with its terminator to the end of destination
// (which must have room) and returns destination.
#include "libzq.h"

extern "C" char *zq_strcat(char *destination, const char *append) {
    zq_strcpy(destination + zq_strlen(destination), append);
    return destination;
}
