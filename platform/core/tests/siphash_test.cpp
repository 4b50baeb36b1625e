/*
 * Checks a keyed streaming hash by feeding it bytes and comparing the value from finish(). Fixed
 * digests pin the algorithm itself, while the other cases compare two hashers with each other, so
 * they hold whatever the digest is. Those comparisons cover input split across writes, separated
 * string fields and fixed-width integers.
 */
#include "platform/siphash.hpp"

#include <gtest/gtest.h>

#include <string>

namespace siphash_test {

namespace {

// Yields the bytes 00, 01, 02 and so on, so n = 3 gives 00 01 02. The leading zero byte means the
// result must travel with its length, not as a C string.
std::string counting_bytes(std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += static_cast<char>(i);
    return s;
}

// Key 00 01 .. 0f, as the reference paper's test vectors use it.
constexpr std::uint64_t paper_k0 = 0x0706050403020100ULL;
constexpr std::uint64_t paper_k1 = 0x0f0e0d0c0b0a0908ULL;

TEST(SipHash, PublishedTwoFourVectors) {
    struct Case {
        std::size_t length;
        std::uint64_t digest;
    };
    const Case cases[] = {
        {0, 0x726fdb47dd0e0e31ULL},  {1, 0x74f839c593dc67fdULL},  {2, 0x0d6c8009d9a94f5aULL},
        {3, 0x85676696d7fb7e2dULL},  {7, 0xab0200f58b01d137ULL},  {8, 0x93f5f5799a932462ULL},
        {15, 0xa129ca6149be45e5ULL}, {63, 0x958a324ceb064572ULL},
    };
    for (const Case& c : cases) {
        platform::SipHasher h(paper_k0, paper_k1, 2, 4);
        h.write(counting_bytes(c.length));
        EXPECT_EQ(h.finish(), c.digest) << "length " << c.length;
    }
}

TEST(SipHash, DefaultIsOneThreeWithZeroKeys) {
    platform::SipHasher h;
    h.write("abc");
    EXPECT_EQ(h.finish(), 0xc03bc3a0042630f2ULL);
}

TEST(SipHash, SplitWritesEqualOneWrite) {
    const std::string text = counting_bytes(40);
    platform::SipHasher whole;
    whole.write(text);
    // SipHash absorbs eight-byte words, so cuts at 7, 8 and 9 end just before, on and just after a
    // word boundary; 0 makes the first write empty.
    for (std::size_t cut : {0u, 1u, 3u, 7u, 8u, 9u, 17u, 39u}) {
        platform::SipHasher parts;
        parts.write(std::string_view(text).substr(0, cut));
        parts.write(std::string_view(text).substr(cut));
        EXPECT_EQ(parts.finish(), whole.finish()) << "cut at " << cut;
    }
}

TEST(SipHash, FieldsAndDigestText) {
    platform::SipHasher a, b;
    a.write_str("ab");
    a.write_str("c");
    b.write_str("a");
    b.write_str("bc");
    // Both hashers receive the letters abc, so only the field boundaries can make the digests
    // differ.
    EXPECT_NE(a.finish(), b.finish());

    platform::SipHasher fixed, raw;
    // Little-endian order puts the low byte first: 0x04030201 goes in as 01 02 03 04, matching the
    // start of the raw string.
    fixed.write_u32_le(0x04030201u);
    fixed.write_u64_le(0x0c0b0a0908070605ULL);
    fixed.write_u8(0xFF);
    raw.write(std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\xff", 13));
    EXPECT_EQ(fixed.finish(), raw.finish());

    EXPECT_EQ(platform::hex_digest(0x1fULL), "000000000000001f");
    EXPECT_EQ(platform::hex_digest(0xfedcba9876543210ULL), "fedcba9876543210");
}

}  // namespace

}  // namespace siphash_test
