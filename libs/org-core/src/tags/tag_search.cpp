// Tag inheritance, group-aware matching and the tag sparse tree.
#include "org_core/tags.hpp"
#include "platform/regex.hpp"
#include "tags/tag_lines.hpp"

#include <algorithm>
#include <set>

namespace tags {

namespace {

using platform::regex::Limits;
using platform::regex::Regex;

bool has_tag(const std::vector<std::string>& list, std::string_view tag) {
    return std::find(list.begin(), list.end(), tag) != list.end();
}

void append_new(std::vector<std::string>& list, const std::vector<std::string>& tags) {
    for (const std::string& t : tags) {
        if (!has_tag(list, t)) list.push_back(t);
    }
}

// What a search for one tag accepts: the tag itself, the members of the groups
// it names, and tags the patterns of those groups match in full.
class TagMatcher {
public:
    TagMatcher(std::string_view tag, const std::vector<TagGroup>& groups) : tag_(tag) {
        for (const TagGroup& g : groups) {
            if (!g.name || *g.name != tag) continue;
            for (const TagDefinition& m : g.members) members_.push_back(m.name);
            for (const std::string& p : g.patterns) {
                // Patterns come from the document: limited, and checked alone
                // first so that a stray ")" cannot escape the anchoring group.
                if (!Regex::compile(p, Limits::Limited).ok()) continue;
                auto anchored = Regex::compile("^(?:" + p + ")$", Limits::Limited);
                if (anchored.ok()) patterns_.push_back(std::move(anchored).value());
            }
        }
    }

    bool matches(const std::vector<std::string>& tags) const {
        if (has_tag(tags, tag_)) return true;
        for (const std::string& m : members_) {
            if (has_tag(tags, m)) return true;
        }
        for (const Regex& re : patterns_) {
            for (const std::string& t : tags) {
                if (re.is_match(t)) return true;
            }
        }
        return false;
    }

private:
    std::string tag_;
    std::vector<std::string> members_;
    std::vector<Regex> patterns_;
};

}  // namespace

std::optional<HeadingLineRef> find_heading_at_offset(std::string_view text, std::size_t offset) {
    const auto lines = detail::split_tag_lines(text);
    if (lines.empty()) return std::nullopt;
    // The last line starting at or before the offset: the same line as the
    // first one whose range holds it, and an offset past the end falls to the
    // last line.
    std::size_t i = lines.size() - 1;
    while (i > 0 && lines[i].start > offset) --i;
    for (std::size_t k = i + 1; k-- > 0;) {
        if (detail::heading_level(detail::line_content(text, lines[k])) > 0) {
            return HeadingLineRef{k, lines[k].start, lines[k].end};
        }
    }
    return std::nullopt;
}

HeadingTags effective_tags_for_heading(std::string_view text, std::size_t line_index) {
    HeadingTags out;
    out.effective = parse_filetags(text);
    const auto lines = detail::split_tag_lines(text);
    if (line_index >= lines.size()) return out;
    const std::string_view line = detail::line_content(text, lines[line_index]);
    std::size_t level = detail::heading_level(line);
    if (level == 0) return out;
    out.own = extract_tags(line);
    for (std::size_t k = line_index; k-- > 0 && level >= 2;) {
        const std::string_view above = detail::line_content(text, lines[k]);
        const std::size_t l = detail::heading_level(above);
        if (l == 0 || l >= level) continue;
        append_new(out.effective, extract_tags(above));
        level = l;
    }
    append_new(out.effective, out.own);
    return out;
}

bool is_tag_match(std::string_view tag, const std::vector<std::string>& tags, const std::vector<TagGroup>& groups) {
    return TagMatcher(tag, groups).matches(tags);
}

SparseTree sparse_tree_tag_search(std::string_view text, std::string_view tag) {
    const TagMatcher matcher(tag, parse_tag_definitions(text));
    const std::vector<std::string> file_tags = parse_filetags(text);
    struct Open {
        std::size_t level;
        std::size_t line_index;
        std::vector<std::string> tags;
    };
    // The chain of headings open above the current line, outermost first: the
    // same ancestors a walk upwards finds, without rescanning the text.
    std::vector<Open> chain;
    SparseTree tree;
    std::set<std::size_t> ancestors;
    const auto lines = detail::split_tag_lines(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = detail::line_content(text, lines[i]);
        const std::size_t level = detail::heading_level(line);
        if (level == 0) continue;
        while (!chain.empty() && chain.back().level >= level) chain.pop_back();
        std::vector<std::string> own = extract_tags(line);
        std::vector<std::string> effective = file_tags;
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) append_new(effective, it->tags);
        append_new(effective, own);
        if (matcher.matches(effective)) {
            for (const Open& a : chain) ancestors.insert(a.line_index);
            tree.matches.push_back(TagSearchMatch{std::string(line), std::move(effective), i, level, lines[i].start});
        }
        chain.push_back(Open{level, i, std::move(own)});
    }
    tree.ancestor_lines.assign(ancestors.begin(), ancestors.end());
    return tree;
}

}  // namespace tags
