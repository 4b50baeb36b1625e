// Keyword lines that must not reach the writer, and lines read for side tables.
#include "org_text_passes.hpp"

#include "org_core/org_ops/line_analysers.hpp"
#include "platform/regex.hpp"
#include "platform/unicode.hpp"
#include "org_core/tags.hpp"
#include "text_lines.hpp"

namespace preview {

// A removed line leaves an empty one in its place. The tracker is given every line, also those
// that are no keyword, because it has to see blocks open and close.
std::string remove_property_lines(std::string_view text) {
    // "#+PROPERTY:", blanks or tabs, then a value on the same line. An empty
    // "#+PROPERTY:" line never takes the next line with it.
    lines::Joined out(text.size());
    lines::BlockTracker blocks;
    lines::for_each(text, [&](std::string_view line) {
        const bool verbatim = blocks.verbatim(line);
        if (!verbatim && lines::starts_with_ci(line, "#+property:")) {
            const std::string_view rest = line.substr(11);
            // The 11 skipped characters are "#+property:". At least a blank and one more character
            // must follow, so "#+PROPERTY:" with a single blank after it stays.
            if (rest.size() >= 2 && (rest[0] == ' ' || rest[0] == '\t')) {
                out.line({});
                return;
            }
        }
        out.line(line);
    });
    return out.finish(lines::ends_with_newline(text));
}

std::vector<HeadingTagRecord> collect_heading_tag_records(std::string_view text, const org_ops::TodoKeywords& keywords) {
    static const platform::regex::Regex tags_re(R"(\s+:([\w@#%:]+):\s*$)");
    static const platform::regex::Regex keyword_re(
        R"(^(?:(?:TODO|DONE|NEXT|WAITING|CANCELLED|HOLD)\s+)?(?:\[#[A-Z]\]\s*)?)");
    static const platform::regex::Regex cookie_re(R"(\s*(?:\[\d*/\d*\]|\[\d+%\])\s*$)");
    const auto remove_first = [](const platform::regex::Regex& re, std::string s) {
        // Erases the first match only; keyword_re can match the empty string, and then nothing is
        // erased.
        if (const auto m = re.find(s)) s.erase(m->start, m->end - m->start);
        return s;
    };
    std::vector<HeadingTagRecord> out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t nl = text.find('\n', pos);
        const std::size_t end = nl == std::string_view::npos ? text.size() : nl;
        const std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        std::size_t stars = 0;
        while (stars < line.size() && line[stars] == '*') ++stars;
        // A heading needs a blank right after its stars and some text after that, so "*bold*" and
        // a lone "* " are passed over.
        if (stars == 0 || stars + 1 >= line.size() || line[stars] != ' ') continue;
        const std::string_view title = line.substr(stars + 1);
        std::vector<std::string> tag_list = tags::extract_tags(title);
        if (tag_list.empty()) continue;
        // The tags go first because cookie_re is tied to the end of the string and would not see a
        // cookie with tags behind it.
        std::string clean = remove_first(tags_re, std::string(title));
        const std::size_t space = clean.find(' ');
        // The caller's own keywords are tried before the fixed list in keyword_re, and only when a
        // blank follows the first word.
        if (space != std::string::npos && keywords.is_keyword(std::string_view(clean).substr(0, space)))
            clean.erase(0, space + 1);
        clean = remove_first(keyword_re, std::move(clean));
        clean = remove_first(cookie_re, std::move(clean));
        const std::string_view trimmed = lines::trim(clean);
        if (trimmed.empty()) continue;
        out.push_back({std::string(trimmed), stars, std::move(tag_list)});
    }
    return out;
}

// Each opening line adds an entry whatever its line_numbers holds, so the nth entry belongs to the
// nth src or example opening line in the text.
std::vector<std::optional<std::uint64_t>> collect_code_line_starts(std::string_view text) {
    std::vector<std::optional<std::uint64_t>> out;
    lines::for_each(text, [&](std::string_view line) {
        const std::string_view t = lines::trim(line);
        if (lines::starts_with_ci(t, "#+begin_src") || lines::starts_with_ci(t, "#+begin_example"))
            out.push_back(org_ops::parse_code_block_meta(t).line_numbers);
    });
    return out;
}

}  // namespace preview
