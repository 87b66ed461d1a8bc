// The child's side of the report pipe: one record per write, texts cut at
// kTextMax (the report shows 80 characters of them anyway).
#include "test/test_run.hpp"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

// A null text and an empty one both give 0. The cast cannot lose bits, since the assertion in
// send_record keeps kTextMax below 2048.
uint16_t capped_len(const char *text) {
    if (text == nullptr) return 0;
    size_t n = strnlen(text, qk::kTextMax);
    return static_cast<uint16_t>(n);
}

} // namespace

namespace qk {

void send_record(int fd, RecordKind kind, const t_test *test) {
    static_assert(sizeof(RecordHead) + 2 * kTextMax <= 4096, "one atomic pipe write");
    char buf[sizeof(RecordHead) + 2 * kTextMax];
    RecordHead head{};
    head.magic = kMagic;
    head.kind = kind;
    // The flags tell a null text from an empty one: with msg "" kHasMsg is set and msg_len is 0,
    // with a null msg both are 0.
    head.flags = static_cast<uint8_t>((test->last_assert_cond != nullptr ? kHasCond : 0) |
                                      (test->msg != nullptr ? kHasMsg : 0));
    head.is_fail = test->is_fail != 0 ? 1 : 0;
    head.expected_signum = test->expected_signum;
    head.cond_len = capped_len(test->last_assert_cond);
    head.msg_len = capped_len(test->msg);
    size_t used = 0;
    // Copied only once both lengths are set; the texts follow without a terminator, so the lengths
    // alone mark where each ends.
    std::memcpy(buf, &head, sizeof head);
    used += sizeof head;
    if (head.cond_len != 0) std::memcpy(buf + used, test->last_assert_cond, head.cond_len);
    used += head.cond_len;
    if (head.msg_len != 0) std::memcpy(buf + used, test->msg, head.msg_len);
    used += head.msg_len;

    size_t sent = 0;
    while (sent < used) {
        ssize_t n = write(fd, buf + sent, used - sent);
        if (n < 0 && errno == EINTR) continue;
        // Any error but EINTR drops the rest of the record, and the caller is not told.
        if (n <= 0) return;
        sent += static_cast<size_t>(n);
    }
}

} // namespace qk
