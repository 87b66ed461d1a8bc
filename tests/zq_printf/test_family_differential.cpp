// SPDX-License-Identifier: MIT
// The printf family against the C library's snprintf, destination by
// destination. zq_snprintf is called at every size from 0 to the full length
// plus one into a buffer with guard bytes on both sides: the stored prefix,
// the NUL, the untouched bytes after it and the result (the whole length)
// are checked each time. The directives are the table of every conversion
// (family_rows.hpp) and the random directives of the conversion differential
// test (conv_random.hpp), with the same documented differences. The other
// destinations (a new heap text, a pipe, a file, a packet socket that shows
// each write, a sink that records or refuses chunks, a stdio stream) must
// produce the same bytes and result.
#include "capture.hpp"
#include "conv_random.hpp"
#include "conv_table.hpp"
#include "family_rows.hpp"
#include "float_cases.hpp"
#include "printf_family.hpp"
#include "zq_printf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#ifndef ZQ_DIFFERENTIAL_PERCENT
#define ZQ_DIFFERENTIAL_PERCENT 100
#endif

namespace {

// An emulated cross build, many times slower, draws this share of the cases
// from the same generators and tries every size of shorter outputs only.
constexpr size_t scaled(size_t count) {
    return std::max<size_t>(1, count * ZQ_DIFFERENTIAL_PERCENT / 100);
}
constexpr size_t kEverySizeUpTo = scaled(6000);

using zqtest::Buffer;
using zqtest::FamilyRow;
using zqtest::kFamilyRows;
using zqtest::printable;
using namespace std::string_view_literals;

constexpr unsigned char kGuard = 0xA5;
constexpr size_t kFront = 16; // guard bytes before the buffer
constexpr size_t kBack = 64;  // guard bytes after it

// The sizes to try for an output of `len` bytes: all of them up to `every`
// (a few call buffers for the table); for longer outputs (the subnormal's
// 16445 digits) the edges, every buffer boundary and a stride between.
std::vector<size_t> sizes_for(size_t len, size_t every = kEverySizeUpTo, size_t edge = 300) {
    std::vector<size_t> sizes;
    if (len <= every) {
        for (size_t s = 0; s <= len + 1; ++s)
            sizes.push_back(s);
        return sizes;
    }
    for (size_t s = 0; s <= edge; ++s)
        sizes.push_back(s);
    for (size_t s = edge + 1; s + edge < len; s += 61)
        sizes.push_back(s);
    for (size_t b = 4096; b < len; b += 4096)
        for (size_t s = b - 2; s <= b + 2; ++s)
            sizes.push_back(s);
    for (size_t s = len - edge; s <= len + 1; ++s)
        sizes.push_back(s);
    std::sort(sizes.begin(), sizes.end());
    sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
    return sizes;
}

// Calls `print` (which takes a Printer) into a guarded buffer of `size`
// bytes and checks everything the C99 contract says; returns false (after
// reporting) at the first broken rule.
template <class Print>
bool check_size(const Print &print, size_t size, const std::string &want, const std::string &what) {
    std::vector<unsigned char> area(kFront + size + kBack, kGuard);
    char *buf = reinterpret_cast<char *>(area.data() + kFront);
    Buffer b{buf, size};
    int r = print(zqtest::to_buffer(b));
    EXPECT_EQ(r, static_cast<int>(want.size())) << what << " size " << size;
    if (r != static_cast<int>(want.size())) return false;
    size_t stored = size == 0 ? 0 : std::min(size - 1, want.size());
    if (std::memcmp(buf, want.data(), stored) != 0) {
        ADD_FAILURE() << what << " size " << size << ": stored \""
                      << printable(std::string(buf, stored)) << "\"\n  want \""
                      << printable(want.substr(0, stored)) << '"';
        return false;
    }
    if (size > 0 && buf[stored] != '\0') {
        ADD_FAILURE() << what << " size " << size << ": no NUL at " << stored;
        return false;
    }
    for (size_t k = 0; k < area.size(); ++k) {
        bool inside = k >= kFront && k < kFront + stored + (size > 0 ? 1 : 0);
        if (!inside && area[k] != kGuard) {
            ADD_FAILURE() << what << " size " << size << ": byte "
                          << static_cast<long>(k) - static_cast<long>(kFront)
                          << " of the buffer was written";
            return false;
        }
    }
    return true;
}

template <class Print>
void check_every_size(const Print &print, const std::string &want, const std::string &what,
                      size_t every = kEverySizeUpTo, size_t edge = 300) {
    // size 0 with a null buffer measures
    Buffer none{nullptr, 0};
    EXPECT_EQ(print(zqtest::to_buffer(none)), static_cast<int>(want.size())) << what;
    for (size_t size : sizes_for(want.size(), every, edge))
        if (!check_size(print, size, want, what)) return;
}

std::string row_name(const FamilyRow &row) {
    return std::string("row \"") + row.format + '"';
}

class FamilyRows : public ::testing::TestWithParam<size_t> {
  protected:
    const FamilyRow &row() const { return kFamilyRows[GetParam()]; }
};

TEST_P(FamilyRows, SnprintfAtEverySize) {
    const FamilyRow &r = row();
    std::string want = zqtest::expected_text(r);
    check_every_size([&](const zqtest::Printer &p) { return r.call(p, r.format); }, want,
                     row_name(r));
}

TEST_P(FamilyRows, EveryDestinationPrintsTheSame) {
    const FamilyRow &r = row();
    std::string want = zqtest::expected_text(r);
    const std::string name = row_name(r);

    zqtest::Heap heap;
    heap.text = reinterpret_cast<char *>(&heap); // must be replaced
    int n = r.call(zqtest::to_heap(heap), r.format);
    EXPECT_EQ(n, static_cast<int>(want.size())) << name << " zq_asprintf";
    ASSERT_NE(heap.text, nullptr) << name;
    ASSERT_NE(heap.text, reinterpret_cast<char *>(&heap)) << name;
    if (n >= 0) {
        EXPECT_EQ(printable(std::string(heap.text, static_cast<size_t>(n))), printable(want))
            << name << " zq_asprintf";
        EXPECT_EQ(heap.text[n], '\0') << name << " zq_asprintf";
    }
    std::free(heap.text);

    auto out = zqtest::capture_stdout([&] { return r.call(zqtest::to_stdout(), r.format); });
    EXPECT_EQ(out.result, static_cast<int>(want.size())) << name << " zq_vprintf";
    EXPECT_EQ(printable(out.out), printable(want)) << name << " zq_vprintf";

    auto fd = zqtest::capture_stdout([&] {
        zqtest::Descriptor d{1};
        return r.call(zqtest::to_descriptor(d), r.format);
    });
    EXPECT_EQ(fd.result, static_cast<int>(want.size())) << name << " zq_vdprintf";
    EXPECT_EQ(printable(fd.out), printable(want)) << name << " zq_vdprintf";

    // A stdio stream, fully buffered (the output lands in the stream's
    // buffer and crosses it) and unbuffered (each chunk goes straight out).
    for (int mode : {_IOFBF, _IONBF}) {
        const char *how = mode == _IOFBF ? " zq_vfprintf buffered" : " zq_vfprintf unbuffered";
        FILE *f = std::tmpfile();
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(std::setvbuf(f, nullptr, mode, mode == _IOFBF ? 1024 : 0), 0);
        zqtest::Stream st{f};
        int got = r.call(zqtest::to_stream(st), r.format);
        EXPECT_EQ(got, static_cast<int>(want.size())) << name << how;
        EXPECT_EQ(std::ftell(f), static_cast<long>(want.size())) << name << how;
        std::rewind(f);
        std::string text(want.size() + 1, '\0');
        text.resize(std::fread(text.data(), 1, text.size(), f));
        EXPECT_EQ(printable(text), printable(want)) << name << how;
        std::fclose(f);
    }
}

// A sink that keeps every chunk and refuses the one with index fail_at.
struct Recorder {
    std::vector<std::string> chunks;
    long fail_at = -1;
    int refusal = -1;

    static int sink(void *ctx, const char *data, size_t len) {
        auto *r = static_cast<Recorder *>(ctx);
        r->chunks.emplace_back(data, len);
        return static_cast<long>(r->chunks.size()) - 1 == r->fail_at ? r->refusal : 0;
    }
};

TEST_P(FamilyRows, SinkReceivesTheOutputInChunks) {
    const FamilyRow &r = row();
    std::string want = zqtest::expected_text(r);
    Recorder rec;
    zqtest::Sink s{&Recorder::sink, &rec};
    int n = r.call(zqtest::to_sink(s), r.format);
    EXPECT_EQ(n, static_cast<int>(want.size())) << row_name(r);
    std::string joined;
    for (const std::string &c : rec.chunks) {
        EXPECT_GE(c.size(), 1u) << row_name(r) << ": an empty chunk";
        EXPECT_LE(c.size(), static_cast<size_t>(ZQ_BUF_SIZE)) << row_name(r);
        joined += c;
    }
    EXPECT_EQ(printable(joined), printable(want)) << row_name(r);
}

TEST_P(FamilyRows, SinkRefusingAnyChunkStopsTheCall) {
    const FamilyRow &r = row();
    Recorder all;
    zqtest::Sink s{&Recorder::sink, &all};
    ASSERT_GE(r.call(zqtest::to_sink(s), r.format), 0);
    // A negative refusal is ECANCELED; a positive one is the errno reported.
    for (int refusal : {-1, EPIPE}) {
        for (long k = 0; k < static_cast<long>(all.chunks.size()); ++k) {
            Recorder rec;
            rec.fail_at = k;
            rec.refusal = refusal;
            zqtest::Sink f{&Recorder::sink, &rec};
            errno = 0;
            int n = r.call(zqtest::to_sink(f), r.format);
            int err = errno;
            EXPECT_EQ(n, -1) << row_name(r) << " refused at chunk " << k;
            EXPECT_EQ(err, refusal < 0 ? ECANCELED : refusal)
                << row_name(r) << " refused at chunk " << k;
            // Nothing after the refused chunk, and the same chunks before it.
            ASSERT_EQ(rec.chunks.size(), static_cast<size_t>(k) + 1)
                << row_name(r) << " refused at chunk " << k;
            for (long c = 0; c <= k; ++c)
                EXPECT_EQ(rec.chunks[c], all.chunks[c]) << row_name(r) << " chunk " << c;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, FamilyRows, ::testing::Range<size_t>(0, zqtest::kFamilyRowCount),
                         [](const auto &info) {
                             std::string name = std::to_string(info.param) + "_";
                             for (const char *p = kFamilyRows[info.param].format;
                                  *p != '\0' && name.size() < 40; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

// The random directives of the conversion differential test, each at every
// size; the documented differences are compared with zq_printf's own text.
TEST(FamilyRandom, SnprintfAtEverySizeOfRandomDirectives) {
    zqtest::Generator gen(zqtest::seed_from_environment() ^ 0x5a);
    constexpr int kCount = 20000;
    int compared = 0;
    for (int i = 0; i < kCount && !HasFailure(); ++i) {
        zqtest::Directive d = gen.next();
        std::string want;
        if (zqtest::documented_difference(d) == nullptr) {
            auto [text, n] = zqtest::oracle(d);
            ASSERT_EQ(static_cast<size_t>(n), text.size()) << zqtest::describe(d);
            want = text;
            ++compared;
        } else {
            auto own = zqtest::capture_stdout([&] {
                auto zq = [](const char *f, auto... v) { return zq_printf(f, v...); };
                return zqtest::apply_args(zq, d.format.c_str(), d.args.data(), d.nargs);
            });
            ASSERT_GE(own.result, 0) << zqtest::describe(d);
            want = own.out;
        }
        check_every_size(
            [&](const zqtest::Printer &p) {
                auto call = [&p](const char *f, auto... v) { return p(f, v...); };
                return zqtest::apply_args(call, d.format.c_str(), d.args.data(), d.nargs);
            },
            want, zqtest::describe(d));
    }
    EXPECT_GE(compared, kCount * 3 / 4);
}

// The random cases of the float differential test (float_cases.hpp), with
// the expected text of its independent model. Outputs of up to 400
// characters are tried at every size, longer ones (wide fields, precisions
// up to 1100) at their edges and a stride.
TEST(FamilyRandom, SnprintfAtEverySizeOfRandomFloats) {
    zqtest::FloatGenerator gen(0x5eed0004);
    std::vector<zqtest::FloatCase> cases;
    for (size_t i = 0; i < scaled(4000); ++i) {
        int tie = -1;
        double d = gen.next_double(tie);
        cases.push_back(zqtest::make_case(d, false, gen.precision(tie), gen.flags(), gen.width()));
    }
#if LDBL_MANT_DIG == 64 // the generator builds x87 encodings
    for (size_t i = 0; i < scaled(800); ++i) {
        long double v = gen.next_long(16383 - 1100, 16383 + 1100);
        cases.push_back(zqtest::make_case(v, true, gen.precision(-1), gen.flags(), gen.width()));
    }
#endif
    for (const zqtest::FloatCase &c : cases) {
        check_every_size(
            [&c](const zqtest::Printer &p) {
                return c.is_long ? p(c.format.c_str(), c.value)
                                 : p(c.format.c_str(), static_cast<double>(c.value));
            },
            c.expected, "format \"" + c.format + "\"", 400, 40);
        if (HasFailure()) return;
    }
}

// ---- the forms with "..." ----

TEST(FamilyDirect, EachVariadicForm) {
    char buf[32];
    EXPECT_EQ(zq_snprintf(buf, sizeof buf, "%s=%05.1f|%zu", "pi", 3.14159, size_t{7}), 10);
    EXPECT_STREQ(buf, "pi=003.1|7");
    EXPECT_EQ(zq_snprintf(buf, 4, "%d", 123456), 6);
    EXPECT_STREQ(buf, "123");
    EXPECT_EQ(zq_snprintf(nullptr, 0, "%jd", INTMAX_MIN), 20);

    char *text = nullptr;
    ASSERT_EQ(zq_asprintf(&text, "%-4s|%tx", "ab", ptrdiff_t{255}), 7);
    EXPECT_STREQ(text, "ab  |ff");
    std::free(text);

    auto out = zqtest::capture_stdout([] { return zq_dprintf(1, "%c%%%d", 'x', -1); });
    EXPECT_EQ(out.result, 4);
    EXPECT_EQ(out.out, "x%-1");

    std::string got;
    auto sink = [](void *ctx, const char *data, size_t len) {
        static_cast<std::string *>(ctx)->append(data, len);
        return 0;
    };
    EXPECT_EQ(zq_cbprintf(sink, &got, "[%5.2Lf]", 2.5L), 7);
    EXPECT_EQ(got, "[ 2.50]");
}

// A short float into a large buffer: the writers that lay their text out
// in the caller's buffer (more room than the text, so that they need not
// measure it first) must leave every byte after the NUL as it was, also
// where g drops zeros that were made or a point moves digits.
TEST(FamilyDirect, ALargeBufferKeepsItsBytesAfterAFloat) {
    struct Case {
        const char *format;
        double value;
    };
    const Case cases[] = {
        {"%g", 1e-5},    {"%g", 100000.0},  {"%g", 0.5},       {"%g", 120.0},      {"%g", 1.5e300},
        {"%g", 1e-300},  {"%.17g", 0.25},   {"%.17g", 4096.0}, {"%.3g", 0.000125}, {"%.12g", 1e20},
        {"%#g", 2.0},    {"%#.0g", 3.0},    {"% g", 123.0},    {"%+G", 1e-10},     {"%e", 1.0},
        {"%.0e", 7.0},   {"%#.0e", 7.0},    {"%.20e", 0.1},    {"%.39g", 1.0 / 3}, {"%.40g", 0.5},
        {"%g", -0.0001}, {"%.9g", 1e9 + 1}, {"%f", 0.5},       {"%.0f", 2.5},      {"%f", 1e-7},
        {"%.19f", 0.1},  {"%#.0f", 3.0},    {"%.0f", 1e19},    {"%+.3f", 9.9996},  {"% f", 123.0},
    };
    for (const Case &c : cases) {
        char want[128];
        const int n = std::snprintf(want, sizeof want, c.format, c.value);
        ASSERT_GT(n, 0);
        unsigned char area[256];
        std::memset(area, kGuard, sizeof area);
        char *buf = reinterpret_cast<char *>(area);
        EXPECT_EQ(zq_snprintf(buf, sizeof area, c.format, c.value), n) << c.format;
        EXPECT_STREQ(buf, want) << c.format;
        for (size_t k = static_cast<size_t>(n) + 1; k < sizeof area; ++k)
            if (area[k] != kGuard) {
                ADD_FAILURE() << c.format << " of " << c.value << ": byte " << k
                              << " after the text was written";
                break;
            }
    }
}

TEST(FamilyDirect, SnprintfCutsInsideADirective) {
    // The cut falls inside a field, a sign, a prefix and a fraction.
    struct Row {
        const char *format;
        size_t size;
        std::string_view stored; // the NUL included
        int (*call)(char *buf, size_t size, const char *format);
    };
    const Row rows[] = {
        {"%+08.3f", 3, "+0\0"sv,
         [](char *b, size_t n, const char *f) { return zq_snprintf(b, n, f, 1.0); }},
        {"%.3f", 2, "1\0"sv,
         [](char *b, size_t n, const char *f) { return zq_snprintf(b, n, f, 1.0); }},
        {"%#x", 2, "0\0"sv,
         [](char *b, size_t n, const char *f) { return zq_snprintf(b, n, f, 255u); }},
        {"%-6s|", 4, "abc\0"sv,
         [](char *b, size_t n, const char *f) { return zq_snprintf(b, n, f, "abc"); }},
        {"%lld", 3, "-9\0"sv,
         [](char *b, size_t n, const char *f) { return zq_snprintf(b, n, f, -99LL); }},
        {"%5%", 1, "\0"sv, [](char *b, size_t n, const char *f) { return zq_snprintf(b, n, f); }},
        {"ab%cd", 4, "ab\0\0"sv,
         [](char *b, size_t n, const char *f) { return zq_snprintf(b, n, f, 0); }},
        {"%p", 2, "0\0"sv,
         [](char *b, size_t n, const char *f) {
             return zq_snprintf(b, n, f, reinterpret_cast<void *>(0x10));
         }},
    };
    for (const Row &row : rows) {
        char buf[16];
        std::memset(buf, '#', sizeof buf);
        int n = row.call(buf, row.size, row.format);
        EXPECT_GE(n, static_cast<int>(row.size)) << row.format;
        EXPECT_EQ(printable(std::string(buf, row.size)), printable(std::string(row.stored)))
            << row.format;
        EXPECT_EQ(buf[row.size], '#') << row.format;
    }
}

// ---- descriptors ----

// Reads everything from `fd` until end of file, on a thread of its own.
struct Drain {
    std::string got;
    std::thread thread;
    explicit Drain(int fd)
        : thread([this, fd] {
              char chunk[4096];
              ssize_t n;
              while ((n = read(fd, chunk, sizeof chunk)) > 0)
                  got.append(chunk, static_cast<size_t>(n));
          }) {}
    std::string finish() {
        thread.join();
        return got;
    }
};

TEST(FamilyDescriptor, EveryRowThroughAPipe) {
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    Drain drain(p[0]);
    std::string want;
    long total = 0;
    for (const FamilyRow &row : kFamilyRows) {
        zqtest::Descriptor d{p[1]};
        int n = row.call(zqtest::to_descriptor(d), row.format);
        std::string text = zqtest::expected_text(row);
        EXPECT_EQ(n, static_cast<int>(text.size())) << row_name(row);
        want += text;
        total += n;
    }
    close(p[1]);
    std::string got = drain.finish();
    close(p[0]);
    EXPECT_EQ(static_cast<long>(got.size()), total);
    EXPECT_TRUE(got == want) << "the pipe's bytes differ from the rows' texts";
}

TEST(FamilyDescriptor, EveryRowIntoAFileAfterItsContent) {
    char path[] = "/tmp/zq-family-XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    unlink(path);
    ASSERT_EQ(write(fd, "head\n", 5), 5);
    std::string want = "head\n";
    for (const FamilyRow &row : kFamilyRows) {
        int n = zq_dprintf(fd, "%s:", row.format);
        EXPECT_EQ(n, static_cast<int>(std::strlen(row.format)) + 1);
        want += std::string(row.format) + ":";
        zqtest::Descriptor d{fd};
        std::string text = zqtest::expected_text(row);
        EXPECT_EQ(row.call(zqtest::to_descriptor(d), row.format), static_cast<int>(text.size()))
            << row_name(row);
        want += text;
    }
    std::string got(want.size() + 1, '\0');
    ssize_t n = pread(fd, got.data(), got.size(), 0);
    close(fd);
    ASSERT_EQ(n, static_cast<ssize_t>(want.size()));
    got.resize(static_cast<size_t>(n));
    EXPECT_TRUE(got == want) << "the file's bytes differ from the rows' texts";
}

TEST(FamilyDescriptor, OutputUpToTheBufferIsOneWrite) {
    // Each write on a packet socket is one message, so the messages show
    // the writes. Output of up to ZQ_BUF_SIZE (4096, PIPE_BUF) bytes must
    // arrive whole, also when it is made of several directives and ends in
    // a long field.
    static_assert(ZQ_BUF_SIZE >= 4096);
    int sv[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, sv), 0);
    int size = 1 << 20;
    setsockopt(sv[0], SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
    setsockopt(sv[1], SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    struct Row {
        const char *name;
        int (*call)(int fd);
    };
    const Row rows[] = {
        {"one field", [](int fd) { return zq_dprintf(fd, "%4095d\n", 1); }},
        {"text and fields",
         [](int fd) { return zq_dprintf(fd, "head %-2000s|%2084d %.*s\n", "x", 7, 4, "tail"); }},
        {"a long string",
         [](int fd) { return zq_dprintf(fd, "%s", zqtest::kLongText.text + 904); }},
        {"a long fraction", [](int fd) { return zq_dprintf(fd, "%.4094f", 0.5); }},
        {"a long long double", [](int fd) { return zq_dprintf(fd, "%.4093Lf\n", 0.25L); }},
        {"padded percent", [](int fd) { return zq_dprintf(fd, "%4096%"); }},
        {"to descriptor 1",
         [](int fd) {
             return zqtest::with_stdout_fd(fd, [] { return zq_printf("%-4095c\n", 'z'); }).first;
         }},
    };
    for (const Row &row : rows) {
        ASSERT_EQ(row.call(sv[0]), 4096) << row.name;
        std::vector<char> msg(8192);
        ssize_t got = recv(sv[1], msg.data(), msg.size(), MSG_DONTWAIT);
        EXPECT_EQ(got, 4096) << row.name << ": the output came in more than one write";
        while (recv(sv[1], msg.data(), msg.size(), MSG_DONTWAIT) > 0) {
        }
    }
    close(sv[0]);
    close(sv[1]);
}

TEST(FamilyDescriptor, FailuresAreReported) {
    errno = 0;
    EXPECT_EQ(zq_dprintf(-1, "abc"), -1);
    EXPECT_EQ(errno, EBADF);

    int full = open("/dev/full", O_WRONLY);
    ASSERT_GE(full, 0);
    errno = 0;
    EXPECT_EQ(zq_dprintf(full, "%5000d", 1), -1);
    EXPECT_EQ(errno, ENOSPC);
    close(full);

    auto [result, err] = zqtest::with_pipe_without_reader([](int fd) {
        errno = 0;
        int r = zq_dprintf(fd, "%s", "abc");
        return std::pair<int, int>{r, errno};
    });
    EXPECT_EQ(result, -1);
    EXPECT_EQ(err, EPIPE);
}

// ---- the length limit ----

TEST(FamilyOverflow, EveryDestinationRefusesAnOutputPastIntMax) {
    char buf[16];
    std::memset(buf, '#', sizeof buf);
    // Refused before the field that passes INT_MAX is produced.
    errno = 0;
    EXPECT_EQ(zq_snprintf(buf, 8, "abc%2147483647d", 1), -1);
    EXPECT_EQ(errno, EOVERFLOW);
    EXPECT_STREQ(buf, "abc") << "the output up to the failure, terminated";
    EXPECT_EQ(buf[8], '#');

    errno = 0;
    EXPECT_EQ(zq_snprintf(nullptr, 0, "%*d", INT_MIN, 1), -1);
    EXPECT_EQ(errno, EOVERFLOW);

    char *text = reinterpret_cast<char *>(buf);
    errno = 0;
    EXPECT_EQ(zq_asprintf(&text, "x%2147483647%"), -1);
    EXPECT_EQ(errno, EOVERFLOW);
    EXPECT_EQ(text, nullptr);

    long handed = 0;
    auto count = [](void *ctx, const char *, size_t len) {
        *static_cast<long *>(ctx) += static_cast<long>(len);
        return 0;
    };
    errno = 0;
    EXPECT_EQ(zq_cbprintf(count, &handed, "ab%2147483647s", "x"), -1);
    EXPECT_EQ(errno, EOVERFLOW);
    EXPECT_EQ(handed, 2) << "the text before the refused field, as zq_snprintf stores it";

    int p[2];
    ASSERT_EQ(pipe(p), 0);
    errno = 0;
    EXPECT_EQ(zq_dprintf(p[1], "abc%.*f", INT_MAX - 1, 1.0), -1);
    EXPECT_EQ(errno, EOVERFLOW);
    close(p[1]);
    char got[8] = {};
    EXPECT_EQ(read(p[0], got, sizeof got), 3) << "the text before the refused field";
    EXPECT_STREQ(got, "abc");
    close(p[0]);
}

TEST(FamilyOverflow, ExactlyIntMaxThenMore) {
    // A field of exactly INT_MAX fits; the next character passes the limit.
    char buf[16];
    std::memset(buf, '#', sizeof buf);
    EXPECT_EQ(zq_snprintf(nullptr, 0, "%2147483647d", 7), INT_MAX);
    errno = 0;
    EXPECT_EQ(zq_snprintf(buf, 8, "%2147483647d%d", 7, 8), -1);
    EXPECT_EQ(errno, EOVERFLOW);
    EXPECT_STREQ(buf, "       ") << "the stored part of the first field, terminated";
    EXPECT_EQ(buf[8], '#');

    long handed = 0;
    auto count = [](void *ctx, const char *, size_t len) {
        *static_cast<long *>(ctx) += static_cast<long>(len);
        return 0;
    };
    errno = 0;
    EXPECT_EQ(zq_cbprintf(count, &handed, "%*d%c", INT_MAX, 1, 'x'), -1);
    EXPECT_EQ(errno, EOVERFLOW);
    EXPECT_EQ(handed, INT_MAX) << "the first field whole, nothing of the second";
}

// ---- bad arguments ----

TEST(FamilyArguments, NullPointersAreEinval) {
    char buf[4];
    errno = 0;
    EXPECT_EQ(zq_snprintf(nullptr, 4, "abc"), -1);
    EXPECT_EQ(errno, EINVAL);
    errno = 0;
    EXPECT_EQ(zq_snprintf(buf, sizeof buf, nullptr), -1);
    EXPECT_EQ(errno, EINVAL);
    errno = 0;
    EXPECT_EQ(zq_asprintf(nullptr, "abc"), -1);
    EXPECT_EQ(errno, EINVAL);
    char *text = buf;
    errno = 0;
    EXPECT_EQ(zq_asprintf(&text, nullptr), -1);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(text, nullptr);
    errno = 0;
    EXPECT_EQ(zq_cbprintf(nullptr, nullptr, "abc"), -1);
    EXPECT_EQ(errno, EINVAL);
    errno = 0;
    EXPECT_EQ(zq_dprintf(1, nullptr), -1);
    EXPECT_EQ(errno, EINVAL);
}

} // namespace
