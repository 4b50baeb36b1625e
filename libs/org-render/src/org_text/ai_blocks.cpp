#include "org_text_passes.hpp"

#include "platform/unicode.hpp"
#include "text_lines.hpp"

namespace preview {

namespace {

// Blanks and tabs, the keyword in any letter case, blanks and tabs: nothing else.
bool is_keyword_line(std::string_view line, std::string_view keyword) {
    std::size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (!lines::starts_with_ci(line.substr(i), keyword)) return false;
    i += keyword.size();
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    return i == line.size();
}

}  // namespace

std::string mark_ai_blocks(std::string_view text) {
    // The opening line must end in a line feed and the closing line sits on a
    // later line; lines inside code blocks open and close nothing.
    if (text.find("#+") == std::string_view::npos) return std::string(text);
    std::vector<std::string_view> all;
    std::vector<bool> has_newline;
    {
        std::size_t pos = 0;
        while (pos < text.size()) {
            const std::size_t nl = text.find('\n', pos);
            const std::size_t end = nl == std::string_view::npos ? text.size() : nl;
            all.push_back(text.substr(pos, end - pos));
            has_newline.push_back(nl != std::string_view::npos);
            if (nl == std::string_view::npos) break;
            pos = nl + 1;
        }
    }
    std::vector<bool> verbatim(all.size());
    {
        lines::BlockTracker blocks;
        for (std::size_t i = 0; i < all.size(); ++i) verbatim[i] = blocks.verbatim(all[i]);
    }
    // next_end[i]: the first closing line at or after i.
    std::vector<std::size_t> next_end(all.size() + 1, all.size());
    for (std::size_t i = all.size(); i-- > 0;)
        next_end[i] = !verbatim[i] && is_keyword_line(all[i], "#+end_ai") ? i : next_end[i + 1];

    lines::Joined out(text.size() + 64);
    for (std::size_t i = 0; i < all.size(); ++i) {
        const std::size_t end = i + 1 < all.size() ? next_end[i + 1] : all.size();
        if (verbatim[i] || !has_newline[i] || end == all.size() || !is_keyword_line(all[i], "#+begin_ai")) {
            out.line(all[i]);
            continue;
        }
        // The body: the lines between, each with its line feed.
        std::string body;
        for (std::size_t k = i + 1; k < end; ++k) {
            body += all[k];
            body += '\n';
        }
        std::string& s = out.current();
        s += "@@html:<blockquote class=\"ai\">@@\n";
        std::size_t pos = 0;
        while (pos <= body.size()) {
            const std::size_t split = body.find("\n\n", pos);
            const std::size_t stop = split == std::string::npos ? body.size() : split;
            const std::string_view piece = lines::trim(std::string_view(body).substr(pos, stop - pos));
            if (!piece.empty()) {
                s += "@@html:<p>@@";
                s += piece;
                s += "@@html:</p>@@\n";
            }
            if (split == std::string::npos) break;
            pos = split + 2;
        }
        s += "@@html:</blockquote>@@";
        i = end;
    }
    std::string result = out.finish(false);
    // Lines were cut without dropping anything, so the input's ending is the last line's.
    if (!all.empty() && has_newline.back()) result += '\n';
    return result;
}

}  // namespace preview
