/*
 * Finds the bracketed timestamp that covers a byte offset and swaps its date text for another. The
 * search scans a single line and adds the line's start to turn match positions into offsets of the
 * whole text. The replacement relies on those offsets, so the stamp must come from the same,
 * unchanged text.
 */
#include "org_core/org_ops/timestamps.hpp"

#include "platform/regex.hpp"

#include <algorithm>

namespace org_ops {

namespace {

const platform::regex::Regex& timestamp_re() {
    // The date, a day name of letters in any language, then anything up to
    // the closing bracket on the same line.
    static const platform::regex::Regex re(
        R"([<\[](\d{4})-(\d{2})-(\d{2})(?: +[^\s\d>\]+-]+)?(?:[^\n<>\[\]]*)[>\]])");
    return re;
}

unsigned two_digits(std::string_view s) { return static_cast<unsigned>((s[0] - '0') * 10 + (s[1] - '0')); }

}  // namespace

std::optional<OrgTimestamp> timestamp_at(std::string_view text, std::size_t offset) {
    offset = std::min(offset, text.size());
    const LineSpan line = line_span_at(text, offset);
    const std::string_view content = line_text(text, line);
    std::optional<OrgTimestamp> found;
    timestamp_re().for_each(content, [&](const platform::regex::Captures& m) {
        const std::size_t start = line.start + m.start();
        const std::size_t end = line.start + m.end();
        // Matches come from left to right, so one that starts past the offset ends the scan.
        if (start > offset) return false;
        const char open = content[m.start()];
        const char close = content[m.end() - 1];
        // The pattern also accepts mixed brackets such as `<...]`, which are passed over here. The
        // end is exclusive.
        if ((open == '<') != (close == '>') || offset >= end) return true;
        OrgTimestamp stamp;
        stamp.range = {start, end};
        const std::string_view year = m.get(1);
        stamp.year = (year[0] - '0') * 1000 + (year[1] - '0') * 100 + (year[2] - '0') * 10 + (year[3] - '0');
        stamp.month = two_digits(m.get(2));
        stamp.day = two_digits(m.get(3));
        stamp.active = open == '<';
        // The date part ends after the day name, when there is one.
        std::size_t date_end = line.start + m.span(3)->end;
        while (date_end < end - 1 && text[date_end] == ' ') ++date_end;
        std::size_t name_end = date_end;
        while (name_end < end - 1 && text[name_end] != ' ' && (text[name_end] < '0' || text[name_end] > '9') &&
               text[name_end] != '+' && text[name_end] != '-')
            ++name_end;
        // In `<2024-05-06 Mon 10:00>` the date covers `2024-05-06 Mon`; in `<2024-05-06 10:00>` it
        // stops at the day digits, leaving the blank out.
        stamp.date = {start + 1, name_end > date_end ? name_end : line.start + m.span(3)->end};
        found = stamp;
        return false;
    });
    return found;
}

EditResult replace_timestamp_date(std::string_view text, const OrgTimestamp& stamp, std::string_view date) {
    std::string out(text);
    out.replace(stamp.date.start, stamp.date.end - stamp.date.start, date);
    // The stamp's new end: `<2024-05-06 Mon>` ending at 16, with its 14-byte date replaced by 10
    // bytes, now ends at 12.
    const std::size_t end = stamp.range.end - (stamp.date.end - stamp.date.start) + date.size();
    return {std::move(out), end};
}

}  // namespace org_ops
