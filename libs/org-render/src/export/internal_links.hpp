#pragma once
// Where the internal links of a note lead, for the exports that make them
// jump within the document: "[[*Title]]" to the headline of that title,
// "[[#id]]" to the headline whose CUSTOM_ID it is, "[[name]]" to the target
// "<<name>>", else to the headline of that title. Titles and names compare as
// the editor compares them when it follows a link: trimmed, in any letter
// case, a headline's keyword, priority, statistics cookie and tags left out;
// the first headline or target of a name counts. A web address, a file, an
// ID or any other scheme is no internal link.
//
// Built once per tree (one pass over its nodes); read-only afterwards.

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "org_syntax/tree.hpp"

namespace preview::export_walk {

class InternalLinks {
public:
    explicit InternalLinks(const org_syntax::Tree& tree);

    // A bracket link that names a place in this note, found or not.
    bool is_internal(org_syntax::NodeId link) const { return internal_.contains(link); }
    // The headline or target the link leads to; none for a link that is not
    // internal or whose place the note does not have.
    std::optional<org_syntax::NodeId> destination(org_syntax::NodeId link) const;
    // Whether an internal link leads to the headline or target.
    bool is_linked(org_syntax::NodeId node) const { return linked_.contains(node); }
    // What a link without a description shows: the headline's title as the
    // note writes it (without keyword, priority, cookie and tags), or the
    // target's name.
    std::string place_text(const org_syntax::Tree& tree, org_syntax::NodeId destination) const;

private:
    std::unordered_set<org_syntax::NodeId> internal_;
    std::unordered_map<org_syntax::NodeId, org_syntax::NodeId> destinations_;  // link -> headline or target
    std::unordered_set<org_syntax::NodeId> linked_;
};

}  // namespace preview::export_walk
