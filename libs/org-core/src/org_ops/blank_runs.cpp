/*
 * Shortens long runs of line feeds in one pass over the text while leaving verbatim blocks alone.
 * A first scan by lines records the byte ranges inside those blocks, and the copying loop then
 * looks up the start of each long run in them. Both work on offsets into the unchanged input,
 * which is replaced only at the end.
 */
#include "blank_runs.hpp"

#include "markup_context.hpp"
#include "text_util.hpp"

#include <string_view>
#include <vector>

namespace org_ops::detail {

namespace {

constexpr std::string_view kVerbatimBlocks[] = {"src", "example", "export", "comment"};

// The name of a verbatim block opened (begin) or closed (end) by this line.
std::string_view block_marker(std::string_view line, std::string_view prefix) {
    std::string_view t = trim_start(line);
    if (!starts_with_folded(t, prefix)) return {};
    std::string_view rest = t.substr(prefix.size());
    for (std::string_view name : kVerbatimBlocks) {
        // The name must end the word: "#+begin_src c" gives "src", "#+begin_srcs" gives nothing.
        // The view returned comes from the table, so markers in different letter case compare
        // equal.
        if (starts_with_folded(rest, name) &&
            (rest.size() == name.size() || white_space_at(rest, name.size()) > 0)) {
            return name;
        }
    }
    return {};
}

// [end of the begin line, start of the end line) of every verbatim block.
std::vector<Interval> verbatim_interiors(std::string_view text) {
    std::vector<Interval> out;
    std::string_view open;
    std::size_t open_at = 0;
    std::size_t start = 0;
    for (;;) {
        std::size_t nl = text.find('\n', start);
        std::size_t end = nl == std::string_view::npos ? text.size() : nl;
        std::string_view line = text.substr(start, end - start);
        if (open.empty()) {
            open = block_marker(line, "#+begin_");
            open_at = end;
        } else if (block_marker(line, "#+end_") == open) {
            // Only an end line with the same name closes the block, so "#+end_example" inside a
            // src block is plain content.
            out.push_back({open_at, start});
            open = {};
        }
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    // The extra 1 keeps the range non-empty when the begin line is the last line.
    if (!open.empty()) out.push_back({open_at, text.size() + 1});
    return out;
}

}  // namespace

void collapse_blank_runs(std::string& text, std::size_t* cursor) {
    if (text.find("\n\n\n") == std::string::npos) return;
    IntervalSet kept(verbatim_interiors(text));
    std::string out;
    out.reserve(text.size());
    std::size_t removed_before_cursor = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '\n') {
            out += text[i++];
            continue;
        }
        std::size_t run_end = text.find_first_not_of('\n', i);
        if (run_end == std::string::npos) run_end = text.size();
        std::size_t len = run_end - i;
        if (len >= 3 && !kept.contains(i)) {
            out.append(2, '\n');
            // For "a\n\n\n\nb" with the cursor at 5, the run is 1 to 5 and 5 - 3 = 2 is
            // subtracted, giving 3, again before "b". A cursor within the removed part lands just
            // after the two kept line feeds.
            if (cursor && *cursor > i + 2) removed_before_cursor += std::min(*cursor, run_end) - (i + 2);
        } else {
            out.append(len, '\n');
        }
        i = run_end;
    }
    if (cursor) *cursor -= removed_before_cursor;
    text = std::move(out);
}

}  // namespace org_ops::detail
