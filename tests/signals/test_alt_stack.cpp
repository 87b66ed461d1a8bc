// The stack a call needs, shown on alternate signal stacks: a handler
// running on an 8 KiB stack prints every conversion other than f and F, and
// one on a 32 KiB stack prints every conversion, %.16445Lf of the smallest
// subnormal and %.0Lf of the largest long double included, through
// zq_snprintf, zq_dprintf, zq_cbprintf and zq_printf. The stacks have a
// guard page below them and run in a child process, so an overflow is a
// reported failure. A third test paints a large alternate stack, runs each
// row alone and counts the bytes left untouched: the use, signal frame
// included, must be within the same targets.
#include "family_rows.hpp"
#include "guarded_child.hpp"
#include "printf_family.hpp"
#include "under_asan.hpp"
#include "zq_printf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <sys/auxv.h>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

using zqtest::FamilyRow;
using zqtest::kFamilyRows;

constexpr size_t kSmallStack = 8 * 1024;
// The 8 KiB target counts x86's signal frame (about 1 KiB); other
// architectures push larger ones (aarch64 about 4.5 KiB with its vector
// registers, ppc64 more), so there only the 32 KiB target is checked.
#if defined(__x86_64__) || defined(__i386__)
constexpr bool kSmallStackTarget = true;
#else
constexpr bool kSmallStackTarget = false;
#endif
constexpr size_t kLargeStack = 32 * 1024;
constexpr unsigned char kPaint = 0xCD;
constexpr int kDestinations = 4;
const char *const kDestinationNames[kDestinations] = {"zq_vsnprintf", "zq_vdprintf", "zq_vcbprintf",
                                                      "zq_vprintf"};

// What the handler runs, and what it found.
struct Job {
    const FamilyRow *row = nullptr;
    const std::string *want = nullptr;
    int destination = 0;
    zqtest::Area area; // the zq_snprintf buffer or the sink's store
    int fd = -1;
    int result = 0;
    bool text_ok = false;
};

Job *g_job = nullptr; // the handler's only way to its job

void run_job(int) {
    Job &job = *g_job;
    if (job.row == nullptr) return; // the baseline: the signal frame alone
    const FamilyRow &r = *job.row;
    const std::string &want = *job.want;
    switch (job.destination) {
    case 0: {
        zqtest::Buffer b{job.area.data, job.area.size};
        job.result = r.call(zqtest::to_buffer(b), r.format);
        job.text_ok = std::memcmp(job.area.data, want.data(), want.size()) == 0;
        break;
    }
    case 1: {
        zqtest::Descriptor d{job.fd};
        job.result = r.call(zqtest::to_descriptor(d), r.format);
        job.text_ok = true; // the file is compared after the handler
        break;
    }
    case 2: {
        job.area.used = 0;
        zqtest::Sink s{&zqtest::append_to_area, &job.area};
        job.result = r.call(zqtest::to_sink(s), r.format);
        job.text_ok = job.area.used == want.size() &&
                      std::memcmp(job.area.data, want.data(), want.size()) == 0;
        break;
    }
    default:
        job.result = r.call(zqtest::to_stdout(), r.format);
        job.text_ok = true; // the file is compared after the handler
        break;
    }
}

// An alternate stack of `size` bytes with an inaccessible page below it.
struct AltStack {
    char *base = nullptr; // the lowest usable byte
    size_t size = 0;
    size_t mapped = 0;
    char *mapping = nullptr;

    explicit AltStack(size_t bytes) : size(bytes) {
        size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        mapped = page + bytes;
        void *m = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (m == MAP_FAILED) return;
        mapping = static_cast<char *>(m);
        mprotect(mapping, page, PROT_NONE);
        base = mapping + page;
    }
    ~AltStack() {
        if (mapping != nullptr) munmap(mapping, mapped);
    }
    void paint() { std::memset(base, kPaint, size); }
    // Bytes written since paint(): everything above the lowest changed byte.
    size_t used() const {
        size_t untouched = 0;
        while (untouched < size && static_cast<unsigned char>(base[untouched]) == kPaint)
            ++untouched;
        return size - untouched;
    }
};

std::string read_back(int fd) {
    std::string text;
    off_t end = lseek(fd, 0, SEEK_END);
    text.resize(static_cast<size_t>(end));
    if (end > 0 && pread(fd, text.data(), text.size(), 0) != end) text = "<short read>";
    if (ftruncate(fd, 0) != 0 || lseek(fd, 0, SEEK_SET) != 0) text = "<could not empty the file>";
    return text;
}

struct Use {
    size_t bytes = 0;
    const char *format = "";
    int destination = 0;
};

// The child: runs the chosen rows on every destination, each call alone in
// a handler on a fresh alternate stack of `stack_size` bytes; reports wrong
// output and, when `nonf_limit`/`all_limit` are given, use past them.
int run_rows_on_alt_stack(int report, size_t stack_size, bool with_floats, size_t nonf_limit,
                          size_t all_limit) {
    AltStack stack(stack_size);
    if (stack.base == nullptr) return 90;
    stack_t ss{};
    ss.ss_sp = stack.base;
    ss.ss_size = stack.size;
    if (sigaltstack(&ss, nullptr) != 0) {
        zqtest::child_report(report, "sigaltstack: %s", std::strerror(errno));
        return 91;
    }
    struct sigaction on_usr1 {};
    on_usr1.sa_handler = run_job;
    sigemptyset(&on_usr1.sa_mask);
    on_usr1.sa_flags = SA_ONSTACK;
    sigaction(SIGUSR1, &on_usr1, nullptr);

    int fd = memfd_create("zq-alt-dprintf", 0);
    int out = memfd_create("zq-alt-printf", 0);
    if (fd < 0 || out < 0 || dup2(out, 1) < 0) return 92;
    std::vector<char> area(1 << 16);
    int status = 0;
    Use nonf, all;
    Job empty;
    g_job = &empty;
    stack.paint();
    raise(SIGUSR1);
    const size_t baseline = stack.used();
    for (const FamilyRow &row : kFamilyRows) {
        const bool floating = zqtest::uses_float(row);
        if (floating && !with_floats) continue;
        const std::string want = zqtest::zq_text(row); // made on the ordinary stack
        for (int dest = 0; dest < kDestinations; ++dest) {
            Job job;
            job.row = &row;
            job.want = &want;
            job.destination = dest;
            job.area.data = area.data();
            job.area.size = area.size();
            job.fd = dest == 1 ? fd : 1;
            g_job = &job;
            // The last line the parent sees names the call that crashed.
            zqtest::child_report(report, "running row \"%s\" through %s", row.format,
                                 kDestinationNames[dest]);
            stack.paint();
            raise(SIGUSR1);
            size_t used = stack.used();
            Use &worst = floating ? all : nonf;
            if (used > worst.bytes) worst = {used, row.format, dest};
            std::string written = dest == 1 ? read_back(fd) : dest == 3 ? read_back(out) : want;
            if (job.result != static_cast<int>(want.size()) || !job.text_ok || written != want) {
                zqtest::child_report(report, "FAIL row \"%s\" through %s: result %d, want %zu",
                                     row.format, kDestinationNames[dest], job.result, want.size());
                status = 1;
            }
        }
    }
    if (all.bytes < nonf.bytes) all = nonf;
    zqtest::child_report(report,
                         "stack use (the signal frame's %zu bytes included): "
                         "%zu bytes at most without f/F (row \"%s\" through %s), "
                         "%zu bytes at most with them (row \"%s\" through %s)",
                         baseline, nonf.bytes, nonf.format, kDestinationNames[nonf.destination],
                         all.bytes, all.format, kDestinationNames[all.destination]);
    if (nonf_limit != 0 && nonf.bytes > nonf_limit) {
        zqtest::child_report(report, "FAIL conversions other than f/F use %zu bytes, above %zu",
                             nonf.bytes, nonf_limit);
        status = 1;
    }
    if (all_limit != 0 && all.bytes > all_limit) {
        zqtest::child_report(report, "FAIL the conversions use %zu bytes, above %zu", all.bytes,
                             all_limit);
        status = 1;
    }
    return status;
}

std::string figures(const zqtest::ChildOutcome &o) {
    size_t at = o.report.find("stack use");
    return at == std::string::npos ? "" : o.report.substr(at, o.report.find('\n', at) - at);
}

// The kernel puts the signal frame, with the CPU's extended register state,
// on the alternate stack too: about 3.4 KiB with AVX-512. Where the frame
// alone is much larger (AMX), 8 KiB cannot hold a handler of any kind.
size_t signal_frame_size() {
#ifdef AT_MINSIGSTKSZ
    return static_cast<size_t>(getauxval(AT_MINSIGSTKSZ));
#else
    return 0;
#endif
}
constexpr size_t kLargestFrameForSmallStack = 4096;

// Under qemu-user the signal frame is the emulator's, not the kernel's (3616
// bytes for i386, as the painted test measures it), and the emulator gives no
// AT_MINSIGSTKSZ to size it by: the 8 KiB target is checked natively only.
#ifdef ZQ_TESTS_EMULATED
constexpr bool kEmulatedFrame = true;
#else
constexpr bool kEmulatedFrame = false;
#endif

TEST(AltStack, EightKiBHoldsEveryConversionButF) {
    if (signal_frame_size() > kLargestFrameForSmallStack)
        GTEST_SKIP() << "this CPU's signal frame alone needs " << signal_frame_size()
                     << " bytes of the alternate stack";
#ifdef ZQ_UNDER_ASAN
    GTEST_SKIP() << "the sanitizer build's unoptimised frames and redzones need more than "
                    "8 KiB (about 12 KiB measured); the 8 KiB target is the optimised build's";
#endif
    if (!kSmallStackTarget)
        GTEST_SKIP() << "this architecture's signal frame is larger than x86's; the 8 KiB "
                        "target is x86's";
    if (kEmulatedFrame)
        GTEST_SKIP() << "under qemu-user the signal frame is the emulator's (3616 bytes for "
                        "i386); the 8 KiB target is checked natively";
    auto o = zqtest::run_guarded_child(
        [](int report) { return run_rows_on_alt_stack(report, kSmallStack, false, 0, 0); }, 120);
    EXPECT_TRUE(o.clean()) << o.describe();
    RecordProperty("stack", figures(o));
}

TEST(AltStack, ThirtyTwoKiBHoldsEveryConversion) {
    // Holds in the sanitizer build as well.
    auto o = zqtest::run_guarded_child(
        [](int report) { return run_rows_on_alt_stack(report, kLargeStack, true, 0, 0); }, 120);
    EXPECT_TRUE(o.clean()) << o.describe();
    RecordProperty("stack", figures(o));
}

TEST(AltStack, PaintedUseIsWithinTheTargets) {
    // A stack large enough for any call, so the measure holds past a target.
    // The sanitizer build's unoptimised frames and redzones need more than
    // 8 KiB; there, and under emulation, only the 32 KiB target is checked.
#ifdef ZQ_UNDER_ASAN
    constexpr size_t kNonFloatLimit = 0;
#else
    constexpr size_t kNonFloatLimit = kSmallStackTarget ? kSmallStack : 0;
#endif
    static size_t nonf_limit = 0;
    nonf_limit =
        signal_frame_size() > kLargestFrameForSmallStack || kEmulatedFrame ? 0 : kNonFloatLimit;
    auto o = zqtest::run_guarded_child(
        [](int report) {
            return run_rows_on_alt_stack(report, 256 * 1024, true, nonf_limit, kLargeStack);
        },
        120);
    EXPECT_TRUE(o.clean()) << o.describe();
    std::printf("%s\n", figures(o).c_str());
    RecordProperty("stack", figures(o));
}

} // namespace
