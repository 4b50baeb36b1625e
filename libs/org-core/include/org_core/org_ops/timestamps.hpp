#pragma once
// Org timestamps in running text: "<2026-12-18 Fri>", "[2026-12-18 Fri 10:00]",
// with an optional time, repeater or warning after the date. Found on the line
// of an offset; nothing here fails on any text.

#include "org_core/org_ops/lines.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace org_ops {

struct OrgTimestamp {
    TextRange range;  // from the "<" or "[" to just after the ">" or "]"
    TextRange date;   // "2026-12-18 Fri": the date and the day name after it, if any
    int year = 0;
    unsigned month = 0;
    unsigned day = 0;
    bool active = true;  // "<...>"; "[...]" is inactive
    bool operator==(const OrgTimestamp&) const = default;
};

// The timestamp holding the offset: from its opening bracket up to, not
// including, the offset just after its closing one.
std::optional<OrgTimestamp> timestamp_at(std::string_view text, std::size_t offset);

// The timestamp's date part written as `date` ("2026-12-19 Sat"), the rest of
// it (brackets, time, repeater) as it was; the cursor goes just after it.
EditResult replace_timestamp_date(std::string_view text, const OrgTimestamp& stamp, std::string_view date);

}  // namespace org_ops
