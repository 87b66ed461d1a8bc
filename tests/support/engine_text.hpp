// SPDX-License-Identifier: MIT
// What one of the engine's writers prints for a directive, caught in a
// string: the tests of the float writers call a writer directly, through a
// small sink that drains into the text, and compare the text.
#pragma once

#include "engine/directive.hpp"
#include "engine/sink.hpp"

#include <cstddef>
#include <cstdint>
#include <string>

namespace zqtest {

struct engine_text {
    std::string text;
    int error = 0;     // the sink's error when the writer was done
    int64_t count = 0; // the characters the writer counted
};

// Runs print(sink, d) through a sink of `cap` bytes (at most 256), so that a
// field longer than that drains on the way.
template <class Print>
engine_text print_through_engine(Print print, const zq::engine::directive &d, size_t cap = 256) {
    engine_text out;
    char buf[256];
    zq::engine::sink s;
    s.buf = buf;
    s.cap = cap < sizeof buf ? cap : sizeof buf;
    s.drain = [](zq::engine::sink &k) {
        static_cast<std::string *>(k.ctx)->append(k.buf, k.used);
        k.used = 0;
        return 0;
    };
    s.ctx = &out.text;
    print(s, d);
    if (s.used > 0) s.drain(s);
    out.error = s.error;
    out.count = static_cast<int64_t>(s.count);
    return out;
}

} // namespace zqtest
