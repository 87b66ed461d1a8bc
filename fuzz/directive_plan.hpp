// SPDX-License-Identifier: MIT
// Which arguments a format takes, so the fuzzer can call zq_printf with
// exactly the arguments the format asks for.
//
// The format is cut into pieces that each hold ordinary text and at most one
// directive; each piece is printed by its own call. The model is the
// library's own: the engine's parser reads each directive and the argument
// layer's table (kind_of) says what it takes, so the harness cannot drift
// from the library ("%zLf" reads a long double in both).
#pragma once

#include "engine/args.hpp"
#include "engine/directive.hpp"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zqfuzz {

using Arg = zq::engine::arg_kind;

struct Piece {
    std::string text; // the piece of the format, NUL-free
    int stars = 0;    // "*" arguments, taken before the value
    Arg value = Arg::none;
    int longest_digits = 0;  // longest digit run (to keep output bounded)
    bool positional = false; // a "%n$" or "*m$": printed by whole formats only
    bool wide = false;       // lc or ls: a wide character or string
    int pos = 0;             // the value's "n$" (0: none; -1: "0$"; clamped at 65)
    std::vector<int> star_pos; // each star's "m$", as pos
    bool closed = false;     // by a letter or "%" (one cut off by the end prints nothing)
    size_t directive_at = 0; // where the directive starts in text
};

inline std::vector<Piece> plan(std::string_view f) {
    std::vector<Piece> pieces;
    std::string text(f); // NUL-terminated for the parser
    size_t start = 0, i = 0;
    while (i < text.size()) {
        if (text[i] != '%') {
            ++i;
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '%') {
            i += 2;
            continue;
        }
        Piece p;
        zq::engine::parse_state st;
        size_t end = zq::engine::parse_whole(st, text.c_str() + i + 1, 0,
                                             [&](zq::engine::parse_state &star) {
                                                 ++p.stars;
                                                 p.star_pos.push_back(star.star_pos);
                                                 zq::engine::parse_star(star, 0);
                                                 return true;
                                             });
        size_t j = end == SIZE_MAX ? text.size() : i + 1 + end;
        for (size_t k = i + 1; k < j;) { // digit runs, for the output bound
            size_t run = 0;
            while (k + run < j && text[k + run] >= '0' && text[k + run] <= '9')
                ++run;
            p.longest_digits = std::max(p.longest_digits, static_cast<int>(run));
            k += run + 1;
        }
        p.positional = st.positional;
        p.pos = st.pos;
        p.directive_at = i - start;
        if (j < text.size()) {
            p.closed = true;
            const zq::engine::directive &d = zq::engine::settle(st);
            p.value = zq::engine::kind_of(d);
            p.wide = d.len == zq::engine::length::l && std::string_view("cCsS").find(d.conv) !=
                                                           std::string_view::npos;
            ++j; // the closing letter or "%"
        }
        p.text = text.substr(start, j - start);
        pieces.push_back(std::move(p));
        start = i = j;
    }
    if (start < text.size()) pieces.push_back(Piece{text.substr(start), 0, Arg::none, 0, false, false, 0, {}, false, 0});
    return pieces;
}

// The whole format's arguments by position, as POSIX rules them: all the
// directives that take an argument have positions or none has; positions
// 1..kMaxPosition, each used, each with one kind. `valid` is false for a
// format the library must refuse.
struct Positions {
    bool valid = true;
    std::vector<Arg> kinds; // kinds[k - 1] for position k
};

inline Positions positions_of(const std::vector<Piece> &pieces) {
    Positions r;
    bool plain = false, positional = false;
    auto use = [&](int pos, Arg k) {
        if (pos == 0) {
            plain = true;
            return;
        }
        positional = true;
        if (pos < 0 || pos > zq::engine::kMaxPosition) {
            r.valid = false;
            return;
        }
        if (r.kinds.size() < static_cast<size_t>(pos)) r.kinds.resize(pos, Arg::none);
        Arg &slot = r.kinds[pos - 1];
        if (slot != Arg::none && slot != k) r.valid = false;
        slot = k;
    };
    for (const Piece &p : pieces) {
        for (int sp : p.star_pos) // a directive cut off by the end still takes its stars
            use(sp, Arg::int_);
        if (!p.closed) continue;
        if (p.pos != 0) positional = true; // even on a directive that takes nothing
        if (p.pos < 0 || p.pos > zq::engine::kMaxPosition) r.valid = false;
        if (p.value != Arg::none) use(p.pos, p.value);
    }
    if (plain && positional) r.valid = false;
    for (Arg k : r.kinds)
        if (k == Arg::none) r.valid = false;
    return r;
}

} // namespace zqfuzz
