// SPDX-License-Identifier: MIT
// The record's output, over the engine's sink.
//
// A record (t_data) carries a buffer, a count, the first error and a
// descriptor: the state of an engine sink that drains to the descriptor.
// The named steps write through record_sink, which lends that state to an
// engine sink for the span of one step and hands it back after, so every
// byte a step writes goes through the engine's one field writer.
#pragma once

#include "zq_conversions.h"
#include "zq_float.h"
#include "zq_printf.h"
#include "zq_steps.h"

#include "engine/convert.hpp"
#include "engine/directive.hpp"
#include "engine/sink.hpp"

#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace zq {

class record_sink {
  public:
    explicit record_sink(t_data *list) : list_(list) {
        s_.buf = list->buf;
        s_.cap = ZQ_BUF_SIZE;
        s_.used = list->used;
        s_.count = list->ret;
        s_.error = list->error;
        s_.drain = engine::drain_fd;
        s_.ctx = &list->fd;
    }
    record_sink(const record_sink &) = delete;
    record_sink &operator=(const record_sink &) = delete;
    ~record_sink() {
        list_->used = s_.used;
        list_->ret = s_.count;
        list_->error = s_.error;
    }
    engine::sink &get() { return s_; }
    operator engine::sink &() { return s_; }

  private:
    t_data *list_;
    engine::sink s_;
};

// The record's "-" / "0" flag field as the engine's justification.
constexpr engine::justify justify_of(char minus_null) {
    return minus_null == '-'   ? engine::justify::left
           : minus_null == '0' ? engine::justify::zeros
                               : engine::justify::right;
}

// The record's directive fields as the engine's parse state, and back: the
// two crossings of this layer's edge. The layer keeps its char-coded record
// (the named steps' contract); the rules live in the engine.
engine::parse_state state_of(const t_data *list);
void store_state(const engine::parse_state &st, t_data *list);

// Runs one engine parser step on the record: the one place a named parser
// step crosses into the engine and back. Returns what the step returns.
template <class Step> auto parse_step(t_data *list, Step step) {
    engine::parse_state st = state_of(list);
    auto result = step(st);
    store_state(st, list);
    return result;
}

// The directive a conversion of this record prints with.
inline engine::directive directive_of(const t_data *list) {
    return engine::finish(state_of(list));
}

// A star's int, through the engine's argument layer.
inline int star_arg(va_list *arg) {
    return static_cast<int>(engine::fetch(engine::arg_kind::int_, arg).i);
}

// Records the first failure of the call; later ones do not replace it.
inline void fail(t_data *list, int err) {
    if (list->error == 0) list->error = err;
}

inline bool failed(const t_data *list) {
    return list->error != 0;
}

// Writes the waiting bytes to the descriptor, retrying partial writes and
// EINTR. Returns false (and records the failure) when a write fails.
inline bool flush(t_data *list) {
    record_sink s(list);
    return engine::flush(s);
}

// A field whose fill the named steps have counted themselves: `fill` fill
// characters placed by `where` around prefix, `zeros` zeros and body,
// through the engine's width writer (a width of 0 adds none of its own).
inline void put_counted_fill(engine::sink &s, int64_t fill, engine::pad where,
                             std::string_view prefix, int64_t zeros, std::string_view body) {
    engine::field f{prefix, zeros > 0 ? static_cast<uint64_t>(zeros) : 0};
    if (fill > 0) engine::add_fill(f, where, static_cast<uint64_t>(fill));
    engine::write_to_width<engine::road::any>(s, 0, where, f, engine::text_body{body});
}

// Appends n bytes and counts them into `ret`.
inline bool out_bytes(t_data *list, const char *p, size_t n) {
    record_sink s(list);
    engine::put_bytes(s, p, n);
    return !engine::failed(s);
}

inline bool out_char(t_data *list, char c) {
    return out_bytes(list, &c, 1);
}

} // namespace zq
