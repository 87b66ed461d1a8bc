// SPDX-License-Identifier: MIT
// libzq memory utilities: the bytes each one writes (and leaves alone), its
// result, and the null cases.
#include "zq_printf.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

TEST(Memset, StoresTheLowByteIntoExactlyNBytes) {
    struct Row {
        int c;
        size_t n;
        unsigned char stored;
    };
    const Row rows[] = {{'a', 3, 'a'}, {0, 8, 0}, {0x141, 5, 0x41}, {-1, 2, 0xff}, {'z', 0, 'z'}};
    for (const Row &row : rows) {
        unsigned char buf[8];
        std::memset(buf, 'X', sizeof buf);
        EXPECT_EQ(zq_memset(buf, row.c, row.n), buf);
        for (size_t k = 0; k < sizeof buf; ++k)
            EXPECT_EQ(buf[k], k < row.n ? row.stored : 'X') << row.c << " byte " << k;
    }
}

TEST(Bzero, ZeroesExactlyCountBytes) {
    char buf[6];
    std::memset(buf, 'X', sizeof buf);
    zq_bzero(buf, 4);
    EXPECT_EQ(std::string(buf, 6), std::string("\0\0\0\0XX", 6));
    zq_bzero(buf + 4, 0);
    EXPECT_EQ(buf[4], 'X');
}

TEST(Memccpy, StopsJustAfterTheStopByte) {
    struct Row {
        std::string src;
        int32_t c;
        uint64_t n;
        long stop; // offset of the result in the destination; -1: null
        size_t copied;
    };
    const Row rows[] = {
        {"abcdef", 'c', 6, 3, 3},
        {"abcdef", 'z', 6, -1, 6},
        {"abcdef", 'a', 6, 1, 1},
        {"abcdef", 'f', 6, 6, 6},
        {"abcdef", 'f', 5, -1, 5}, // the count runs out first
        {"abcdef", 'a', 0, -1, 0}, // a count of 0 copies nothing
        {std::string("ab\0cd", 5), 0, 5, 3, 3},
        // both sides taken as unsigned bytes
        {"a\xff"
         "b",
         -1, 3, 2, 2},
        {"a\xff"
         "b",
         0x1ff, 3, 2, 2},
        {"a\x80"
         "b",
         0x80, 3, 2, 2},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.src + " " + std::to_string(row.c) + " " + std::to_string(row.n));
        char dst[16];
        std::memset(dst, 'X', sizeof dst);
        void *got = zq_memccpy(dst, row.src.data(), row.c, row.n);
        EXPECT_EQ(got, row.stop < 0 ? nullptr : dst + row.stop);
        EXPECT_EQ(std::string(dst, row.copied), row.src.substr(0, row.copied));
        EXPECT_EQ(dst[row.copied], 'X');
        // The platform's memccpy agrees.
        char ref[16];
        void *want = memccpy(ref, row.src.data(), row.c, row.n);
        EXPECT_EQ(got == nullptr, want == nullptr);
    }
}

TEST(Memalloc, GivesZeroedBlocks) {
    for (uint64_t size : {1u, 64u, 5000u}) {
        auto *block = static_cast<unsigned char *>(zq_memalloc(size));
        ASSERT_NE(block, nullptr);
        for (uint64_t k = 0; k < size; ++k)
            ASSERT_EQ(block[k], 0) << size << " at " << k;
        std::free(block);
    }
    // A size of 0 is a real, freeable block, so null can only mean failure.
    void *empty = zq_memalloc(0);
    EXPECT_NE(empty, nullptr);
    std::free(empty);
}

TEST(Memdel, FreesAndForgets) {
    void *block = std::malloc(16);
    zq_memdel(&block);
    EXPECT_EQ(block, nullptr);
    zq_memdel(&block); // already null: nothing is freed twice
    EXPECT_EQ(block, nullptr);
    zq_memdel(nullptr);
}

} // namespace
