/*
 * Answers capture and fold queries for a text by picking, from a short list of section caches, the
 * one whose text is closest to it, and bringing that cache up to date before asking it. The list
 * runs from the most to the least recently used, so its front answers the query and its back is
 * dropped when room is needed. Even a read can parse and reorder the list, which is why each query
 * takes the mutex first.
 */
#include "org_editor/syntax_provider.hpp"

#include <algorithm>

#include "section_cache.hpp"

namespace org_highlight {

OrgSyntaxProvider::OrgSyntaxProvider() = default;
OrgSyntaxProvider::~OrgSyntaxProvider() = default;

// Call with the mutex held; the reference points into the list.
SectionCache& OrgSyntaxProvider::cache_for(const platform::Rope& text) const {
    // An edited version of a kept text shares most of its bytes with it; a text
    // that shares less than half is another text and gets a cache of its own.
    auto chosen = caches_.end();
    std::optional<SectionCache::Diff> chosen_diff;
    for (auto it = caches_.begin(); it != caches_.end(); ++it) {
        if (it->text() == text) {
            chosen = it;
            // With the whole text as prefix, update returns without parsing.
            chosen_diff = SectionCache::Diff{text.len(), 0};
            break;
        }
        const SectionCache::Diff d = it->diff(text);
        // Lengths 1000 and 1100 with 600 shared bytes match (1200 >= 1100); with 500 they do not.
        if (d.shared() * 2 >= std::max(it->text().len(), text.len()) &&
            (!chosen_diff || d.shared() > chosen_diff->shared())) {
            chosen = it;
            chosen_diff = d;
        }
    }
    if (chosen == caches_.end()) {
        if (caches_.size() >= kept_texts) caches_.pop_back();
        caches_.emplace_front();
    } else {
        caches_.splice(caches_.begin(), caches_, chosen);
    }
    SectionCache& cache = caches_.front();
    cache.update(text, chosen_diff);
    return cache;
}

std::vector<highlighter::NamedCapture> OrgSyntaxProvider::captures(const platform::Rope& text, std::size_t start,
                                                                   std::size_t end) const {
    std::lock_guard lock(mutex_);
    return cache_for(text).captures(start, end);
}

std::vector<std::pair<std::size_t, std::size_t>> OrgSyntaxProvider::fold_ranges(const platform::Rope& text) const {
    std::lock_guard lock(mutex_);
    // The list is copied out before the lock is released.
    return cache_for(text).fold_ranges();
}

std::vector<std::pair<std::size_t, std::size_t>> OrgSyntaxProvider::fold_ranges_meeting(const platform::Rope& text,
                                                                                        std::size_t first_line,
                                                                                        std::size_t last_line) const {
    std::lock_guard lock(mutex_);
    return cache_for(text).fold_ranges_meeting(first_line, last_line);
}

}  // namespace org_highlight
