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
        if (j < text.size()) {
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
    if (start < text.size()) pieces.push_back(Piece{text.substr(start), 0, Arg::none, 0, false, false});
    return pieces;
}

} // namespace zqfuzz
