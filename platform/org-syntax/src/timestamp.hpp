#pragma once
// Recognising timestamps: <2024-01-15 Mon 10:00 +1w>, [2024-01-15], ranges
// joined by "--", and diary forms <%%(...)>. Bounded scans only.

#include <cstdint>
#include <string_view>

namespace org_syntax::detail {

// End of the timestamp starting at `pos` (before `limit`), or 0 when there is none.
std::uint32_t match_timestamp(std::string_view text, std::uint32_t pos, std::uint32_t limit);

}  // namespace org_syntax::detail
