#pragma once
// SipHash over a byte stream: the keyed 64-bit hash our content digests and
// cache keys are built on. The default is SipHash-1-3 with both keys zero; the
// round counts are parameters so the published SipHash-2-4 vectors check the
// same code.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

class SipHasher {
public:
    explicit SipHasher(std::uint64_t key0 = 0, std::uint64_t key1 = 0, int compression_rounds = 1,
                       int finalization_rounds = 3);

    // Raw bytes, fed in any split: writing "ab" then "c" equals writing "abc".
    void write(std::string_view bytes);
    void write_u8(std::uint8_t value);
    void write_u32_le(std::uint32_t value);
    void write_u64_le(std::uint64_t value);
    // A text as a key field: its bytes, then 0xFF, a byte UTF-8 never holds, so
    // ("ab", "c") and ("a", "bc") differ.
    void write_str(std::string_view text);

    // The digest of everything written so far; the hasher can go on.
    std::uint64_t finish() const;

private:
    void compress(std::uint64_t block);

    std::uint64_t v0_, v1_, v2_, v3_;
    std::uint64_t tail_ = 0;      // pending bytes, little-endian
    std::size_t tail_length_ = 0;  // 0..7
    std::uint64_t length_ = 0;     // all bytes written
    int c_rounds_;
    int d_rounds_;
};

// A digest as 16 lower-case hexadecimal digits, zero-padded.
std::string hex_digest(std::uint64_t digest);

}  // namespace platform
