#include "platform/line_feeds.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace platform::text {

std::size_t count_line_feeds(std::string_view text) {
    using Bytes = unsigned char __attribute__((vector_size(16)));
    using Words = std::uint64_t __attribute__((vector_size(16)));
    const std::size_t end = text.size();
    std::size_t count = 0;
    std::size_t i = 0;
    while (i + 16 <= end) {
        // Per byte lane, one for each line feed; a lane holds at most 255.
        Bytes lanes{};
        const std::size_t stop = std::min(end - 15, i + 255 * 16);
        for (; i < stop; i += 16) {
            Bytes chunk;
            std::memcpy(&chunk, text.data() + i, 16);
            lanes -= reinterpret_cast<Bytes>(chunk == static_cast<unsigned char>('\n'));  // a match is all ones: -1
        }
        Words words;
        std::memcpy(&words, &lanes, 16);
        // Sum the eight byte lanes of each half.
        for (int h = 0; h < 2; ++h) {
            const std::uint64_t w = words[h];
            const std::uint64_t pairs = (w & 0x00FF00FF00FF00FFull) + ((w >> 8) & 0x00FF00FF00FF00FFull);
            count += static_cast<std::size_t>((pairs * 0x0001000100010001ull) >> 48);
        }
    }
    for (; i < end; ++i) count += text[i] == '\n';
    return count;
}

}  // namespace platform::text
