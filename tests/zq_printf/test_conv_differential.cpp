// SPDX-License-Identifier: MIT
// Differential test of the c, s, p, d, i, u, o, x and X conversions against
// the platform's snprintf: seeded random directives (conv_random.hpp) with
// random values, printed by zq_printf and compared byte for byte together
// with the result. The directives where zq_printf differs on purpose are
// listed in ONE place (documented_difference in conv_random.hpp); they still
// run, so a crash or a wrong count among them fails the test too.
//
// The seed is fixed so that every run checks the same directives; set
// ZQ_DIFF_SEED to explore others.
#include "capture.hpp"
#include "conv_random.hpp"
#include "zq_printf.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

using zqtest::Arg;
using zqtest::describe;
using zqtest::Directive;
using zqtest::documented_difference;
using zqtest::Generator;
using zqtest::is_known_letter;
using zqtest::oracle;
using zqtest::seed_from_environment;

namespace {

// ---------------------------------------------------------------------------
// Batching. A zq_printf call costs a record of its own, which dominates under
// the sanitizers, so directives that take arguments of the same shape (the same number of "*" and
// the same value type) are printed kGroup at a time in one call. Each argument still goes in its
// own C type.
// ---------------------------------------------------------------------------

constexpr size_t kGroup = 16;

template <class T> T as(const Arg &a);
template <> int as<int>(const Arg &a) {
    return static_cast<int>(a.i);
}
template <> unsigned as<unsigned>(const Arg &a) {
    return static_cast<unsigned>(a.u);
}
template <> long as<long>(const Arg &a) {
    return static_cast<long>(a.i);
}
template <> unsigned long as<unsigned long>(const Arg &a) {
    return static_cast<unsigned long>(a.u);
}
template <> long long as<long long>(const Arg &a) {
    return a.i;
}
template <> unsigned long long as<unsigned long long>(const Arg &a) {
    return a.u;
}
template <> const void *as<const void *>(const Arg &a) {
    return a.p;
}
template <> const char *as<const char *>(const Arg &a) {
    return a.s;
}
template <> const wchar_t *as<const wchar_t *>(const Arg &a) {
    return a.ws;
}
static_assert(std::is_same_v<wint_t, unsigned>, "a wide character is read as an unsigned");

// The arguments of one directive as a tuple of the types Ts.
template <class... Ts, size_t... K>
std::tuple<Ts...> args_of(const Directive &d, std::index_sequence<K...>) {
    return std::tuple<Ts...>(as<Ts>(d.args[K])...);
}

template <class... Ts, size_t... K, size_t... M>
int print_group(const char *fmt, const Directive *const *ds, std::index_sequence<K...> k,
                std::index_sequence<M...>) {
    auto args = std::tuple_cat(args_of<Ts...>(*ds[M], k)...);
    return std::apply([fmt](auto... v) { return zq_printf(fmt, v...); }, args);
}

template <class... Stars>
int print_group_with_value(const char *fmt, const Directive *const *ds, bool has_value,
                           Arg::Kind kind) {
    auto run = [&]<class... Ts>() {
        return print_group<Ts...>(fmt, ds, std::index_sequence_for<Ts...>{},
                                  std::make_index_sequence<kGroup>{});
    };
    if (!has_value) return run.template operator()<Stars...>();
    switch (kind) {
    case Arg::Int:
        return run.template operator()<Stars..., int>();
    case Arg::UInt:
        return run.template operator()<Stars..., unsigned>();
    case Arg::Long:
        return run.template operator()<Stars..., long>();
    case Arg::ULong:
        return run.template operator()<Stars..., unsigned long>();
    case Arg::LLong:
        return run.template operator()<Stars..., long long>();
    case Arg::ULLong:
        return run.template operator()<Stars..., unsigned long long>();
    case Arg::Ptr:
        return run.template operator()<Stars..., const void *>();
    case Arg::Str:
        return run.template operator()<Stars..., const char *>();
    case Arg::WStr:
        return run.template operator()<Stars..., const wchar_t *>();
    case Arg::WInt:
        return run.template operator()<Stars..., wint_t>();
    }
    return -1;
}

struct Shape {
    int stars;
    bool has_value;
    Arg::Kind kind;
    int key() const { return stars * 16 + (has_value ? 1 + kind : 0); }
};

Shape shape_of(const Directive &d) {
    bool has_value = is_known_letter(d.letter);
    int stars = static_cast<int>(d.nargs) - (has_value ? 1 : 0);
    return {stars, has_value, has_value ? d.args[d.nargs - 1].kind : Arg::Int};
}

// kGroup directives of one shape in one call; returns its result.
int print_grouped(const std::vector<const Directive *> &ds) {
    std::string fmt;
    for (const Directive *d : ds)
        fmt += d->format;
    Shape s = shape_of(*ds[0]);
    switch (s.stars) {
    case 0:
        return print_group_with_value<>(fmt.c_str(), ds.data(), s.has_value, s.kind);
    case 1:
        return print_group_with_value<int>(fmt.c_str(), ds.data(), s.has_value, s.kind);
    default:
        return print_group_with_value<int, int>(fmt.c_str(), ds.data(), s.has_value, s.kind);
    }
}

int print_one(const Directive &d) {
    auto zq = [](const char *f, auto... v) { return zq_printf(f, v...); };
    return zqtest::apply_args(zq, d.format.c_str(), d.args.data(), d.nargs);
}

constexpr int kDirectives = 120000;
constexpr int kBatch = 4000; // directives per capture of descriptor 1

// One zq_printf call of the batch: a group of directives of one shape, all
// compared or all excused, or a single directive left over.
struct Call {
    std::vector<const Directive *> members;
    bool compared = true;
};

TEST(Differential, MatchesTheCLibraryOutsideTheDocumentedDifferences) {
    const uint64_t seed = seed_from_environment();
    Generator gen(seed);
    int compared = 0, excused = 0, failures = 0;

    for (int done = 0; done < kDirectives && failures < 20; done += kBatch) {
        std::vector<Directive> batch;
        batch.reserve(kBatch);
        for (int k = 0; k < kBatch; ++k)
            batch.push_back(gen.next());

        std::vector<Call> calls;
        std::map<int, std::vector<const Directive *>> pending;
        for (const Directive &d : batch) {
            const bool compare = documented_difference(d) == nullptr;
            ++(compare ? compared : excused);
            auto &bucket = pending[shape_of(d).key() * 2 + (compare ? 1 : 0)];
            bucket.push_back(&d);
            if (bucket.size() == kGroup) {
                calls.push_back({bucket, compare});
                bucket.clear();
            }
        }
        for (auto &[key, bucket] : pending)
            for (const Directive *d : bucket)
                calls.push_back({{d}, (key & 1) != 0});

        std::vector<int> results;
        auto captured = zqtest::capture_stdout([&] {
            for (const Call &c : calls)
                results.push_back(c.members.size() == 1 ? print_one(*c.members[0])
                                                        : print_grouped(c.members));
            return 0;
        });

        size_t offset = 0;
        for (size_t k = 0; k < calls.size() && failures < 20; ++k) {
            const Call &call = calls[k];
            const int got_result = results[k];
            ASSERT_GE(got_result, 0) << describe(*call.members[0]) << " seed " << seed;
            ASSERT_LE(offset + static_cast<size_t>(got_result), captured.out.size());
            std::string got = captured.out.substr(offset, static_cast<size_t>(got_result));
            offset += static_cast<size_t>(got_result);
            if (!call.compared) continue;

            std::string want;
            int want_result = 0;
            for (const Directive *d : call.members) {
                auto [text, n] = oracle(*d);
                want += text;
                want_result += n;
            }
            if (got == want && got_result == want_result) continue;
            // Name the directives that differ, each printed on its own.
            for (const Directive *d : call.members) {
                auto alone = zqtest::capture_stdout([&] { return print_one(*d); });
                auto [text, n] = oracle(*d);
                if (alone.out == text && alone.result == n) continue;
                ++failures;
                ADD_FAILURE() << describe(*d) << " seed " << seed << "\n  zq_printf: \""
                              << alone.out << "\" (" << alone.result << ")\n  snprintf:  \"" << text
                              << "\" (" << n << ")";
            }
            if (call.members.size() > 1 && failures == 0)
                ADD_FAILURE() << "a group of " << call.members.size()
                              << " directives differs although each alone agrees";
        }
        EXPECT_EQ(offset, captured.out.size()) << "results do not add up to the output";
    }
    EXPECT_GE(compared + excused, kDirectives);
    // The documented differences must stay a small part of the draw.
    EXPECT_GE(compared, kDirectives * 3 / 4);
    RecordProperty("compared", compared);
    RecordProperty("excused", excused);
}

} // namespace
