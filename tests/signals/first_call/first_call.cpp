// SPDX-License-Identifier: MIT
// first_call ROW DESTINATION TARGET: runs one row of the family table as the
// first call this process makes into the library, from a signal handler on
// an alternate stack of getauxval(AT_MINSIGSTKSZ) + TARGET + 512 bytes with
// an inaccessible page right below it, and measures the library's own stack
// use on the painted stack: from the handler's call down to the lowest byte
// written. DESTINATION: 0 zq_vsnprintf, 1 zq_vdprintf, 2 zq_vcbprintf,
// 3 zq_vprintf.
//
// Nothing before the handler calls a function the library calls too (no
// memset, memcpy, strlen, write), so in a lazily bound process every C
// library call the library makes is its first: if it went through a lazily
// bound slot, the dynamic linker's resolver would run on the small stack.
// The program is built twice, with the archive and with the shared library.
//
// Exit status 0: the output is right and the use within TARGET; 1: it is
// not; 2: a usage or set-up error. A use past the stack's end is a SIGSEGV
// on the guard page. The figures go to standard error.
#include "family_rows.hpp"
#include "zq_printf.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/auxv.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

constexpr unsigned char kPaint = 0xA5;
constexpr size_t kHandlerAllowance = 512;

// The handler's job, and what it leaves behind.
struct Job {
    const zqtest::FamilyRow *row = nullptr;
    int destination = 0;
    int fd = -1;
    char *area = nullptr; // the zq_vsnprintf buffer or the sink's store
    size_t area_size = 0;
    size_t area_used = 0;
    volatile char *top = nullptr; // where the library's frames start
    int result = 0;
};

Job g_job; // the handler's only way to its job

// The sink copies byte by byte: a memcpy here could be the process's first.
int keep_chunk(void *ctx, const char *data, size_t len) {
    auto &job = *static_cast<Job *>(ctx);
    if (len > job.area_size - job.area_used) return -1;
    volatile char *to = job.area + job.area_used;
    for (size_t i = 0; i < len; ++i)
        to[i] = data[i];
    job.area_used += len;
    return 0;
}

// The last frame before the library's: each marks where its callee starts.
#define ZQ_MARK_TOP()                                                                              \
    volatile char mark = 0;                                                                        \
    g_job.top = &mark

__attribute__((noinline)) int via_snprintf(void *, const char *f, va_list ap) {
    ZQ_MARK_TOP();
    return zq_vsnprintf(g_job.area, g_job.area_size, f, ap);
}
__attribute__((noinline)) int via_dprintf(void *, const char *f, va_list ap) {
    ZQ_MARK_TOP();
    return zq_vdprintf(g_job.fd, f, ap);
}
__attribute__((noinline)) int via_cbprintf(void *, const char *f, va_list ap) {
    ZQ_MARK_TOP();
    return zq_vcbprintf(keep_chunk, &g_job, f, ap);
}
__attribute__((noinline)) int via_printf(void *, const char *f, va_list ap) {
    ZQ_MARK_TOP();
    return zq_vprintf(f, ap);
}

void run_job(int) {
    static constexpr zqtest::Printer kVia[] = {{via_snprintf, nullptr},
                                               {via_dprintf, nullptr},
                                               {via_cbprintf, nullptr},
                                               {via_printf, nullptr}};
    g_job.result = g_job.row->call(kVia[g_job.destination], g_job.row->format);
}

std::string read_all(int fd) {
    std::string text;
    char chunk[4096];
    if (lseek(fd, 0, SEEK_SET) != 0) return "<lseek failed>";
    for (ssize_t n; (n = read(fd, chunk, sizeof chunk)) > 0;)
        text.append(chunk, static_cast<size_t>(n));
    return text;
}

int usage(const char *why) {
    std::fprintf(stderr, "first_call: %s\nusage: first_call ROW DESTINATION TARGET\n", why);
    return 2;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 4) return usage("three arguments expected");
    if (std::getenv("LD_BIND_NOW") != nullptr) return usage("run it with LD_BIND_NOW unset");
    char *end = nullptr;
    const unsigned long row = std::strtoul(argv[1], &end, 10);
    if (*end != '\0' || row >= zqtest::kFamilyRowCount) return usage("no such row");
    const long destination = std::strtol(argv[2], &end, 10);
    if (*end != '\0' || destination < 0 || destination > 3) return usage("no such destination");
    const unsigned long target = std::strtoul(argv[3], &end, 10);
    if (*end != '\0' || target == 0) return usage("bad target");

    // The kernel's signal frame as AT_MINSIGSTKSZ reports it; 2048 bytes (the
    // old constant MINSIGSTKSZ, which glibc now turns into a sysconf call)
    // where the kernel does not report it.
    size_t frame = getauxval(AT_MINSIGSTKSZ);
    if (frame == 0) frame = 2048;
    const size_t size = frame + target + kHandlerAllowance;
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const size_t mapped = page + size;
    void *m = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m == MAP_FAILED || mprotect(m, page, PROT_NONE) != 0) return usage("mmap failed");
    volatile unsigned char *base = static_cast<unsigned char *>(m) + page;
    for (size_t i = 0; i < size; ++i)
        base[i] = kPaint;

    static char area[1 << 16];
    g_job.row = &zqtest::kFamilyRows[row];
    g_job.destination = static_cast<int>(destination);
    g_job.area = area;
    g_job.area_size = sizeof area;
    int file = memfd_create("first-call", 0);
    int out = memfd_create("first-call-stdout", 0);
    if (file < 0 || out < 0 || dup2(out, 1) != 1) return usage("memfd_create failed");
    g_job.fd = file;

    stack_t ss{};
    ss.ss_sp = const_cast<unsigned char *>(base);
    ss.ss_size = size;
    struct sigaction on_usr1 {};
    on_usr1.sa_handler = run_job;
    sigemptyset(&on_usr1.sa_mask);
    on_usr1.sa_flags = SA_ONSTACK;
    if (sigaltstack(&ss, nullptr) != 0 || sigaction(SIGUSR1, &on_usr1, nullptr) != 0)
        return usage("sigaltstack or sigaction failed");
    raise(SIGUSR1);

    size_t untouched = 0;
    while (untouched < size && base[untouched] == kPaint)
        ++untouched;
    const auto *top = reinterpret_cast<const volatile unsigned char *>(g_job.top);
    if (top < base + untouched || top >= base + size) return usage("the handler did not run");
    const size_t used = static_cast<size_t>(top - (base + untouched));

    const std::string want = zqtest::zq_text(*g_job.row); // now on the ordinary stack
    std::string got;
    switch (destination) {
    case 0:
        got.assign(area, std::min(want.size(), sizeof area - 1));
        break;
    case 1:
        got = read_all(file);
        break;
    case 2:
        got.assign(area, g_job.area_used);
        break;
    default:
        got = read_all(out);
        break;
    }
    static const char *const kNames[] = {"zq_vsnprintf", "zq_vdprintf", "zq_vcbprintf",
                                         "zq_vprintf"};
    std::fprintf(stderr,
                 "row %lu \"%s\" through %s: %zu bytes of stack (target %lu; signal frame %zu, "
                 "alternate stack %zu)\n",
                 row, g_job.row->format, kNames[destination], used, target, frame, size);
    int status = 0;
    if (g_job.result != static_cast<int>(want.size()) || got != want) {
        std::fprintf(stderr, "FAIL wrong output: result %d, %zu bytes, want %zu\n", g_job.result,
                     got.size(), want.size());
        status = 1;
    }
    if (used > target) {
        std::fprintf(stderr, "FAIL %zu bytes is past the target of %lu\n", used, target);
        status = 1;
    }
    return status;
}
