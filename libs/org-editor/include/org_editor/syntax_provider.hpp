#pragma once
// Serves the "org" language to the syntax highlighter without a grammar: the
// captures of the Org highlight query and the fold ranges of sections, blocks,
// drawers and dynamic blocks, both read from `org_syntax` parses.
//
// Parses are cached by text and reused by sections (see the section cache):
// after an edit only the sections from the heading line before the change to
// the one after it are parsed again. For the whole text only plain ranges are
// kept (sections and fold lines); syntax trees only for the sections parsed
// last, up to `kept_tree_bytes` of their text, so captures elsewhere parse
// their sections again. A few texts are kept at once, so an
// editor and the preview's Org code blocks do not evict each other. Any thread
// may call; one mutex guards the caches.

#include <cstddef>
#include <list>
#include <mutex>
#include <utility>
#include <vector>

#include "component/highlighter/syntax_provider.hpp"

namespace org_highlight {

class SectionCache;

class OrgSyntaxProvider final : public highlighter::SyntaxProvider {
public:
    OrgSyntaxProvider();
    ~OrgSyntaxProvider() override;

    std::vector<highlighter::NamedCapture> captures(const platform::Rope& text, std::size_t start,
                                                    std::size_t end) const override;
    // Fold ranges in the highlighter's line convention: a range ends on the line
    // after its node's last line (the line the node ends on when it ends at a
    // line start). Only the four foldable kinds, sorted by start line.
    std::vector<std::pair<std::size_t, std::size_t>> fold_ranges(const platform::Rope& text) const override;
    // Found from the sections around the lines, without the whole list.
    std::vector<std::pair<std::size_t, std::size_t>> fold_ranges_meeting(const platform::Rope& text,
                                                                         std::size_t first_line,
                                                                         std::size_t last_line) const override;

    static constexpr std::size_t kept_texts = 4;
    // Per text: the text of the sections whose trees are kept between calls.
    static constexpr std::size_t kept_tree_bytes = 256 * 1024;

private:
    // The cache brought to `text`: the one sharing the most bytes with it, most
    // recently used first. Called with the mutex held.
    SectionCache& cache_for(const platform::Rope& text) const;

    mutable std::mutex mutex_;
    mutable std::list<SectionCache> caches_;  // most recently used first
};

}  // namespace org_highlight
