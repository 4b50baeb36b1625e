/*
 * Computes SipHash, a keyed 64-bit hash, with round counts chosen by the caller. Input gathers
 * into little-endian 64-bit words; each full word is mixed into the four state words, while up to
 * seven leftover bytes wait in tail_. How the input is split between writes does not change the
 * digest. finish works on copies of the state, so more can be written after it.
 */
#include "platform/siphash.hpp"

#include <fmt/format.h>

namespace platform {

namespace {

// `b` must be 1 to 63, because shifting a 64-bit value by 64 is undefined.
constexpr std::uint64_t rotl(std::uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

void sip_round(std::uint64_t& v0, std::uint64_t& v1, std::uint64_t& v2, std::uint64_t& v3) {
    v0 += v1;
    v1 = rotl(v1, 13);
    v1 ^= v0;
    v0 = rotl(v0, 32);
    v2 += v3;
    v3 = rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = rotl(v1, 17);
    v1 ^= v2;
    v2 = rotl(v2, 32);
}

}  // namespace

SipHasher::SipHasher(std::uint64_t key0, std::uint64_t key1, int compression_rounds, int finalization_rounds)
    : v0_(key0 ^ 0x736f6d6570736575ULL),
      v1_(key1 ^ 0x646f72616e646f6dULL),
      v2_(key0 ^ 0x6c7967656e657261ULL),
      v3_(key1 ^ 0x7465646279746573ULL),
      c_rounds_(compression_rounds),
      d_rounds_(finalization_rounds) {}

void SipHasher::compress(std::uint64_t block) {
    v3_ ^= block;
    for (int i = 0; i < c_rounds_; ++i) sip_round(v0_, v1_, v2_, v3_);
    v0_ ^= block;
}

void SipHasher::write(std::string_view bytes) {
    length_ += bytes.size();
    std::size_t i = 0;
    // Fill the pending word first, then whole words, then keep the rest.
    while (i < bytes.size() && tail_length_ != 0) {
        // OR is enough because the unused bytes of tail_ are zero; with two bytes pending, the
        // next lands in bits 16 to 23.
        tail_ |= std::uint64_t(static_cast<unsigned char>(bytes[i++])) << (8 * tail_length_);
        if (++tail_length_ == 8) {
            compress(tail_);
            tail_ = 0;
            tail_length_ = 0;
        }
    }
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t block = 0;
        for (int b = 0; b < 8; ++b) block |= std::uint64_t(static_cast<unsigned char>(bytes[i + b])) << (8 * b);
        compress(block);
    }
    // Bytes left at this point number at most seven and meet an empty tail, so the shift stays
    // below 64.
    for (; i < bytes.size(); ++i) {
        tail_ |= std::uint64_t(static_cast<unsigned char>(bytes[i])) << (8 * tail_length_);
        ++tail_length_;
    }
}

void SipHasher::write_u8(std::uint8_t value) { write(std::string_view(reinterpret_cast<const char*>(&value), 1)); }

void SipHasher::write_u32_le(std::uint32_t value) {
    char bytes[4];
    for (int b = 0; b < 4; ++b) bytes[b] = static_cast<char>((value >> (8 * b)) & 0xFF);
    write(std::string_view(bytes, 4));
}

void SipHasher::write_u64_le(std::uint64_t value) {
    char bytes[8];
    for (int b = 0; b < 8; ++b) bytes[b] = static_cast<char>((value >> (8 * b)) & 0xFF);
    write(std::string_view(bytes, 8));
}

// The byte 0xFF does not occur in UTF-8, so it marks the end: "ab", "c" and "a", "bc" feed
// different bytes.
void SipHasher::write_str(std::string_view text) {
    write(text);
    write_u8(0xFF);
}

std::uint64_t SipHasher::finish() const {
    std::uint64_t v0 = v0_, v1 = v1_, v2 = v2_, v3 = v3_;
    // The tail fills at most bits 0 to 55, leaving the top byte for the length modulo 256: after
    // 11 bytes, three are in the tail and the top byte is 0x0B.
    const std::uint64_t block = tail_ | ((length_ & 0xFF) << 56);
    v3 ^= block;
    for (int i = 0; i < c_rounds_; ++i) sip_round(v0, v1, v2, v3);
    v0 ^= block;
    v2 ^= 0xFF;
    for (int i = 0; i < d_rounds_; ++i) sip_round(v0, v1, v2, v3);
    return v0 ^ v1 ^ v2 ^ v3;
}

std::string hex_digest(std::uint64_t digest) { return fmt::format("{:016x}", digest); }

}  // namespace platform
