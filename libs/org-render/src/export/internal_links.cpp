/*
 * Resolves a note's bracket links to node ids in two steps. One walk over the nodes fills lookup
 * tables for titles, CUSTOM_ID values and targets and collects the links; only then are the links
 * looked up, so one may point to a place further down. The tables end with the constructor and
 * node ids alone are kept, so later queries need the tree the object was built from.
 */
#include "internal_links.hpp"

#include <vector>

#include "org_core/link_resolver.hpp"
#include "org_syntax/accessors.hpp"
#include "platform/unicode.hpp"

namespace preview::export_walk {

namespace {

using org_syntax::Kind;
using org_syntax::NodeId;
using org_syntax::Tree;
namespace unicode = platform::unicode;

std::string lower_trimmed(std::string_view s) { return unicode::to_lower(unicode::trim(s)); }

// The headline's line after its stars, decorations taken off.
std::string plain_title(const Tree& tree, NodeId headline) {
    std::string_view line = tree.source(headline);
    line = line.substr(0, line.find('\n'));
    // A line of stars alone gives npos here; the min turns that into the whole length, since
    // removing more than the view holds is undefined.
    line.remove_prefix(std::min(line.find_first_not_of('*'), line.size()));
    return link_resolver::strip_heading_decorations(unicode::trim_start(line));
}

// "info:page", "gh:repo": a link of some type, to no place in the note.
bool has_link_type(std::string_view path) {
    // "file.org::*T" has a type, as "file.org" before the first colon passes; "see also: x" has
    // none, because of the blank, and "#a:b" none, because it starts with no letter.
    const std::size_t colon = path.find(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    for (std::size_t i = 0; i < colon; ++i) {
        const char c = path[i];
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!letter && (i == 0 || !((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == '_'))) return false;
    }
    return true;
}

}  // namespace

InternalLinks::InternalLinks(const Tree& tree) {
    std::unordered_map<std::string, NodeId> by_title;
    std::unordered_map<std::string, NodeId> by_custom_id;
    std::unordered_map<std::string, NodeId> by_target;
    std::vector<NodeId> links;
    NodeId headline = org_syntax::no_node;  // the one whose section is being read
    for (NodeId n = 0; n < tree.size(); ++n) {
        switch (tree.kind(n)) {
            case Kind::headline:
                headline = n;
                // emplace leaves an existing key alone, which is what makes the first of two equal
                // titles win.
                by_title.emplace(unicode::to_lower(plain_title(tree, n)), n);
                break;
            case Kind::node_property:
                // A property ahead of the first headline has no owner and is dropped. The value is
                // trimmed but keeps its letter case, so ids match case-sensitively, unlike titles
                // and targets.
                if (headline != org_syntax::no_node && unicode::ascii_iequals(org_syntax::property_name(tree, n), "CUSTOM_ID"))
                    by_custom_id.emplace(std::string(unicode::trim(org_syntax::property_value(tree, n))), headline);
                break;
            case Kind::target: by_target.emplace(lower_trimmed(org_syntax::target_value(tree, n)), n); break;
            case Kind::link:
                if (org_syntax::link_form(tree, n) == org_syntax::LinkForm::bracket) links.push_back(n);
                break;
            default: break;
        }
    }
    const auto find = [](const std::unordered_map<std::string, NodeId>& in, const std::string& key) -> std::optional<NodeId> {
        const auto found = in.find(key);
        if (found == in.end()) return std::nullopt;
        return found->second;
    };
    for (const NodeId link : links) {
        const std::string path = link_resolver::unescape_link_target(org_syntax::link_path_joined(tree, link));
        if (has_link_type(path)) continue;
        const link_resolver::InternalLinkKind kind = link_resolver::classify_internal_link(path);
        std::optional<NodeId> to;
        switch (kind.kind) {
            // Continues the loop over links, so the link never enters internal_.
            case link_resolver::InternalLinkKind::External: continue;
            case link_resolver::InternalLinkKind::Heading: to = find(by_title, lower_trimmed(kind.payload)); break;
            case link_resolver::InternalLinkKind::CustomId: to = find(by_custom_id, kind.payload); break;
            case link_resolver::InternalLinkKind::Plain:
                to = find(by_target, lower_trimmed(kind.payload));
                if (!to) to = find(by_title, lower_trimmed(kind.payload));
                break;
        }
        // Recorded before the lookup result is tested: a link to a missing place is still
        // internal, with no destination, and the Markdown export then writes its text unlinked.
        internal_.insert(link);
        if (!to) continue;
        destinations_.emplace(link, *to);
        linked_.insert(*to);
    }
}

std::optional<NodeId> InternalLinks::destination(NodeId link) const {
    const auto found = destinations_.find(link);
    if (found == destinations_.end()) return std::nullopt;
    return found->second;
}

std::string InternalLinks::place_text(const Tree& tree, NodeId destination) const {
    // Keeps the letter case, unlike the lookup keys.
    if (tree.kind(destination) == Kind::headline) return plain_title(tree, destination);
    return std::string(unicode::trim(org_syntax::target_value(tree, destination)));
}

}  // namespace preview::export_walk
