// SPDX-License-Identifier: MIT
// filestamp: prints one file's inode number and modification time as a stamp
// "INODE/YYYYMMDDhhmmss" (local time, no line feed), for scripts.
//
// Promises: the file is only opened to read its status, never read or written,
// and its descriptor is closed before anything is printed. Opening never
// blocks on a FIFO and never takes a controlling terminal. Every failure ends
// the program with its own status and prints nothing on either stream:
//   0 stamp printed, 1 not exactly one argument, 2 cannot open,
//   3 status or time unreadable, 4 stamp could not be written to stdout.
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

static_assert(sizeof(time_t) >= 8,
              "filestamp needs a 64-bit time_t (32-bit glibc: build with _TIME_BITS=64)");
static_assert(sizeof(ino_t) >= 8,
              "filestamp needs 64-bit inode numbers (32-bit glibc: _FILE_OFFSET_BITS=64)");

namespace {

enum Status : int {
    stamped = 0,
    usage = 1,
    cannot_open = 2,
    cannot_stat = 3,
    cannot_write = 4,
};

// Fourteen digits and the terminating NUL.
constexpr std::size_t date_size = 15;

bool all_digits(const char *text, std::size_t n) {
    for (std::size_t k = 0; k < n; ++k)
        if (text[k] < '0' || text[k] > '9') return false;
    return true;
}

} // namespace

// Writes `when` as local time "%Y%m%d%H%M%S" into buf (at least 15 bytes) and
// returns buf. Returns null, with buf holding an empty string, when the time
// has no fourteen-digit local form: localtime cannot convert it (the year
// overflows) or its year has other than four digits.
static char *formatdate(char *buf, time_t when) {
    buf[0] = '\0';
    struct tm local;
    if (localtime_r(&when, &local) == nullptr) return nullptr;
    std::size_t n = std::strftime(buf, date_size, "%Y%m%d%H%M%S", &local);
    if (n != date_size - 1 || !all_digits(buf, n)) {
        buf[0] = '\0';
        return nullptr;
    }
    return buf;
}

int main(int argc, char **argv) {
    if (argc != 2) return usage;

    // O_NONBLOCK: a FIFO without a writer opens at once; the descriptor is
    // never read, so nothing else changes. O_NOCTTY: a terminal path must not
    // become our controlling terminal.
    int fd = open(argv[1], O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return cannot_open;
    struct stat st;
    int got = fstat(fd, &st);
    close(fd);
    if (got != 0) return cannot_stat;

    // localtime_r reads TZ only if tzset has run; make the zone current.
    tzset();
    char date[date_size];
    if (formatdate(date, st.st_mtime) == nullptr) return cannot_stat;

    // A stamp that never reached stdout is a failure, not a success: check
    // the formatting, the flush and the close, where a write error shows.
    if (std::printf("%llu/%s", static_cast<unsigned long long>(st.st_ino), date) < 0)
        return cannot_write;
    if (std::fflush(stdout) != 0) return cannot_write;
    if (std::fclose(stdout) != 0) return cannot_write;
    return stamped;
}
