// Inline constructs the CommonMark parser reads as plain text: wiki links
// ("[[Page]]", "[[Page|label]]"), superscript ("^x^") and subscript ("~x~").

#include "md_import/md_tree.hpp"
#include "md_import/text_util.hpp"

namespace md_import {
namespace {

// "[[target]]" or "[[target|label]]" at `pos`; the end offset, or 0. On a
// miss, `resume` tells where the next opening can be (no rescans).
std::size_t match_wiki_link(std::string_view text, std::size_t pos, MdNode& link, std::size_t& resume) {
    if (text.compare(pos, 2, "[[") != 0) return 0;
    const std::size_t close = text.find("]]", pos + 2);
    if (close == std::string_view::npos) {
        resume = text.size();
        return 0;
    }
    const std::string_view inner = text.substr(pos + 2, close - pos - 2);
    const std::size_t stop = inner.find_first_of("[]\n");
    if (stop != std::string_view::npos) {
        // Only an opening that starts right before that "[" can still match.
        resume = pos + 2 + stop - (inner[stop] == '[' ? 1 : 0);
        return 0;
    }
    const std::size_t bar = inner.find('|');
    const std::string_view target = trim(inner.substr(0, bar));
    if (target.empty()) return 0;
    const std::string_view label = bar == std::string_view::npos ? target : trim(inner.substr(bar + 1));
    link = make_node(NodeKind::Link, std::string(target));
    link.wiki = true;
    link.children.push_back(make_node(NodeKind::Text, std::string(label.empty() ? target : label)));
    return close + 2;
}

bool is_ascii_punctuation(char c) {
    return (c >= '!' && c <= '/') || (c >= ':' && c <= '@') || (c >= '[' && c <= '`') || (c >= '{' && c <= '~');
}

// The delimiter-run rule of emphasis, for a one-character run at `pos`; the
// ends of the text count as blanks.
struct Flanking {
    bool left = false;
    bool right = false;
};

Flanking flanking(std::string_view text, std::size_t pos) {
    const char before = pos > 0 ? text[pos - 1] : ' ';
    const char after = pos + 1 < text.size() ? text[pos + 1] : ' ';
    Flanking result;
    result.left = !is_space(after) &&
                  (!is_ascii_punctuation(after) || is_space(before) || is_ascii_punctuation(before));
    result.right = !is_space(before) &&
                   (!is_ascii_punctuation(before) || is_space(after) || is_ascii_punctuation(after));
    return result;
}

// "^x^" or "~x~" opening at `pos`; the end offset, or 0. `no_closer_from`
// remembers where a search for a closing marker already failed.
std::size_t match_script(std::string_view text, std::size_t pos, MdNode& script, std::size_t& no_closer_from) {
    const char marker = text[pos];
    if (pos + 1 >= text.size() || text[pos + 1] == marker || (pos > 0 && text[pos - 1] == marker)) return 0;
    if (!flanking(text, pos).left || pos >= no_closer_from) return 0;
    std::size_t close = pos + 1;
    while (true) {
        close = text.find(marker, close + 1);
        if (close == std::string_view::npos) {
            no_closer_from = pos;
            return 0;
        }
        if (flanking(text, close).right && (close + 1 >= text.size() || text[close + 1] != marker)) break;
    }
    script = make_node(marker == '^' ? NodeKind::Superscript : NodeKind::Subscript);
    script.children.push_back(make_node(NodeKind::Text, std::string(text.substr(pos + 1, close - pos - 1))));
    return close + 1;
}

void split_text(MdNode& text_node, bool in_link, NodeList& into) {
    const std::string_view text = text_node.text;
    std::size_t plain_from = 0;
    std::size_t wiki_from = in_link ? text.size() : 0;
    std::size_t no_superscript_from = text.size();
    std::size_t no_subscript_from = text.size();
    for (std::size_t pos = 0; pos < text.size();) {
        MdNode found;
        std::size_t end = pos >= wiki_from ? match_wiki_link(text, pos, found, wiki_from) : 0;
        if (end == 0 && text[pos] == '^') end = match_script(text, pos, found, no_superscript_from);
        if (end == 0 && text[pos] == '~') end = match_script(text, pos, found, no_subscript_from);
        if (end == 0) {
            ++pos;
            continue;
        }
        if (pos > plain_from) into.push_back(make_node(NodeKind::Text, std::string(text.substr(plain_from, pos - plain_from))));
        into.push_back(std::move(found));
        pos = plain_from = end;
    }
    if (plain_from == 0) {
        into.push_back(std::move(text_node));
    } else if (plain_from < text.size()) {
        into.push_back(make_node(NodeKind::Text, std::string(text.substr(plain_from))));
    }
}

// Every construct of this pass starts with one of these; a text without any
// stays as it is.
bool may_hold_extras(const MdNode& text) { return text.text.find_first_of("[^~") != std::string::npos; }

void apply(MdNode& node, bool in_link) {
    if (node.kind == NodeKind::CodeBlock) return;
    const bool link_inside = in_link || node.kind == NodeKind::Link || node.kind == NodeKind::Image;
    bool rebuild = false;
    for (const MdNode& child : node.children) rebuild = rebuild || (child.kind == NodeKind::Text && may_hold_extras(child));
    if (!rebuild) {
        for (MdNode& child : node.children)
            if (child.kind != NodeKind::Text) apply(child, link_inside);
        return;
    }
    NodeList children;
    children.reserve(node.children.size());
    for (MdNode& child : node.children) {
        if (child.kind == NodeKind::Text) {
            split_text(child, link_inside, children);
        } else {
            apply(child, link_inside);
            children.push_back(std::move(child));
        }
    }
    node.children = std::move(children);
}

}  // namespace

void apply_inline_extras(MdNode& document) { apply(document, false); }

}  // namespace md_import
