/*
 * Toggles emphasis markers around a selection or at the cursor, and puts a fresh date stamp on a
 * text's last-modified line. The edits build a new string and leave the input alone; a toggle also
 * returns the cursor's offset in that string. A selection that is not empty is handled first;
 * otherwise the cursor decides between unwrapping a span and inserting an empty pair.
 */
#include "org_core/org_ops/emphasis.hpp"

#include "platform/regex.hpp"

#include <algorithm>
#include <cstdio>

namespace org_ops {

EditResult toggle_emphasis(std::string_view text, std::size_t cursor, std::optional<Selection> selection,
                           EmphasisKind kind) {
    const char m = emphasis_marker(kind);
    cursor = std::min(cursor, text.size());
    std::string out(text);
    if (selection) {
        std::size_t s = std::min(selection->start, text.size());
        std::size_t e = std::min(selection->end, text.size());
        if (s > e) std::swap(s, e);
        if (s < e) {
            // The size test keeps a single selected marker from counting as both ends. The later
            // byte is erased first, so that the earlier offset still holds.
            if (e - s >= 2 && text[s] == m && text[e - 1] == m) {
                out.erase(e - 1, 1);
                out.erase(s, 1);
                return {std::move(out), e - 2};
            }
            if (s > 0 && e < text.size() && text[s - 1] == m && text[e] == m) {
                out.erase(e, 1);
                out.erase(s - 1, 1);
                return {std::move(out), e - 1};
            }
            out.insert(e, 1, m);
            out.insert(s, 1, m);
            return {std::move(out), e + 2};
        }
    }
    for (const EmphasisSpan& span : compute_inline_emphasis_ranges(text)) {
        // Both ends count as inside, so a cursor right after the closing marker still unwraps the
        // span.
        if (span.kind != kind || cursor < span.start || cursor > span.end) continue;
        out.erase(span.end - 1, 1);
        out.erase(span.start, 1);
        std::size_t c;
        // With a span from 3 to 8, cursor 5 becomes 4 and cursor 8 becomes 6, the end of the bare
        // text.
        if (cursor <= span.start + 1) {
            c = span.start;
        } else if (cursor >= span.end - 1) {
            c = span.end - 2;
        } else {
            c = cursor - 1;
        }
        return {std::move(out), c};
    }
    out.insert(cursor, 2, m);
    return {std::move(out), cursor + 1};
}

std::string last_modified_stamp(const std::tm& t) {
    static constexpr const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    const char* day = t.tm_wday >= 0 && t.tm_wday < 7 ? days[t.tm_wday] : "Sun";
    char buf[64];
    std::snprintf(buf, sizeof buf, "<%04d-%02d-%02d %s>", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, day);
    return buf;
}

std::optional<std::string> update_last_modified(std::string_view text, const std::tm& local_time) {
    // The white space kept after the colon stays on the keyword's line.
    static const platform::regex::Regex re(R"((?im)^(#\+LAST_MODIFIED:[^\S\r\n]*)(.*)$)");
    // Only the first matching line is stamped.
    auto m = re.captures(text);
    if (!m) return std::nullopt;
    auto prefix = *m->span(1);
    std::string out;
    out.reserve(text.size() + 20);
    out.append(text.substr(0, prefix.end)).append(last_modified_stamp(local_time)).append(text.substr(m->end()));
    return out;
}

std::optional<std::string> update_last_modified(std::string_view text) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return update_last_modified(text, local);
}

}  // namespace org_ops
