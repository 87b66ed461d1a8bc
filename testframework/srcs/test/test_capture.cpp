// SPDX-License-Identifier: MIT
// new_capture_stream: the tests' `stdout`, a stream whose every write goes
// straight to the capture, and past the output limit is only counted.
//
// Line buffering kept what a test printed before a crash or a hang, at a
// system call a line: 50 MB of lines cost six times a plain program's run.
// This stream is unbuffered over a writer that sends each call's bytes to
// descriptor 1 at once (nothing waits in memory for a crash or a timeout to
// lose, not even a line without its end), one system call per printf or
// fputs, and only while the test's bytes are below the output limit. Past
// the limit nothing is copied: the bytes are added to the channel's count,
// which the runner reports with what the file holds past the limit (the
// test's direct writes). Every process of the test counts in its channel.
//
// The writer sends to descriptor 1 whatever it points at: a test that points
// it elsewhere (dup2) has its printed bytes there. At the limit, and after
// each further limit's worth of dropped bytes, the writer checks that
// descriptor 1 is still the capture and sends everything there if it is
// not; so at most a limit's worth is dropped from a descriptor the test
// pointed elsewhere after the limit. The stream answers fileno() with 1, as
// the stream it stands in for did, and freopen works on it. It is byte
// oriented, as every cookie stream is: wide output to it (wprintf) fails.
// C++'s std::cout keeps the C library's own stdout stream (line-buffered for
// the run).
//
// The runner makes the stream once, before its first fork: a stream made in
// each test's process would cost it an allocation in pages it shares with
// the runner. Each test's process only sets `stdout` to it. Where the C
// library has no fopencookie, `stdout` stays the C library's own.
#include "test/test_run.hpp"

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <sys/syscall.h>

namespace qk {

#if defined(__GLIBC__)
namespace {

bool still_the_capture(int out_fd) {
    struct stat one {};
    struct stat capture {};
    return fstat(1, &one) == 0 && fstat(out_fd, &capture) == 0 && one.st_dev == capture.st_dev &&
           one.st_ino == capture.st_ino;
}

// Writes bytes[0..n) to descriptor 1; the count written, or -1.
ssize_t send_all(Channel *channel, const char *bytes, size_t n) {
    size_t done = 0;
    while (done < n) {
        long w = sys(SYS_write, 1, bytes + done, n - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) break;
        done += static_cast<size_t>(w);
        __atomic_add_fetch(&channel->stdout_written, static_cast<uint64_t>(w), __ATOMIC_RELAXED);
    }
    return done > 0 || n == 0 ? static_cast<ssize_t>(done) : -1;
}

ssize_t write_captured(void *cookie, const char *bytes, size_t n) {
    const auto *capture = static_cast<const Capture *>(cookie);
    Channel *channel = capture->channel;
    if (channel == nullptr || __atomic_load_n(&channel->stdout_through, __ATOMIC_RELAXED) != 0)
        return send_all(channel, bytes, n);
    uint64_t written = __atomic_load_n(&channel->stdout_written, __ATOMIC_RELAXED);
    size_t room = written < capture->limit ? capture->limit - static_cast<size_t>(written) : 0;
    size_t send = std::min(n, room);
    if (send > 0) {
        ssize_t sent = send_all(channel, bytes, send);
        if (sent < static_cast<ssize_t>(send)) return sent;
    }
    size_t dropped = n - send;
    if (dropped == 0) return static_cast<ssize_t>(n);
    // At the limit, and after each further limit's worth: is descriptor 1
    // still the capture? If not, the bytes go there from now on.
    uint64_t unchecked = __atomic_load_n(&channel->stdout_unchecked, __ATOMIC_RELAXED);
    if (unchecked == 0 || unchecked >= capture->limit) {
        __atomic_store_n(&channel->stdout_unchecked, 0, __ATOMIC_RELAXED);
        if (!still_the_capture(capture->out_fd)) {
            __atomic_store_n(&channel->stdout_through, 1, __ATOMIC_RELAXED);
            ssize_t rest = send_all(channel, bytes + send, dropped);
            return static_cast<ssize_t>(send) + (rest > 0 ? rest : 0);
        }
    }
    __atomic_add_fetch(&channel->stdout_unchecked, static_cast<uint64_t>(dropped),
                       __ATOMIC_RELAXED);
    __atomic_add_fetch(&channel->stdout_dropped, static_cast<uint64_t>(dropped),
                       __ATOMIC_RELAXED);
    return static_cast<ssize_t>(n);
}

} // namespace

std::FILE *new_capture_stream(Capture *capture) {
    cookie_io_functions_t io{};
    io.write = write_captured;
    std::FILE *stream = fopencookie(capture, "w", io);
    if (stream == nullptr) return nullptr; // the tests keep the line-buffered stdout
    setvbuf(stream, nullptr, _IONBF, 0);
    // The C library's own fields, as its public FILE declares them:
    // fileno(stdout) stays 1 (the cookie's functions never read it); and
    // freopen on the stream, which gives it wide data if it has any, finds
    // it has none (a cookie stream's is a marker freopen would follow).
    stream->_fileno = 1;
    stream->_wide_data = nullptr;
    return stream;
}
#else
std::FILE *new_capture_stream(Capture *) { return nullptr; }
#endif

} // namespace qk
