#include "file_tree/content_cache.hpp"

#include <sys/stat.h>

#include "file_tree/file_tree.hpp"
#include "platform/unicode.hpp"

namespace quorvel {

const std::string& ContentCache::Text::lowered() const {
    if (!lower) lower = platform::unicode::to_lower(bytes);
    return *lower;
}

std::size_t ContentCache::cost_of(const Text& text) const {
    // The lower-cased copy is made on demand; count room for it from the start.
    return text.bytes.size() * 2 + 64;
}

void ContentCache::drop(std::unordered_map<std::string, Entry>::iterator it) {
    held_ -= it->second.cost;
    lru_.erase(it->second.lru);
    entries_.erase(it);
}

std::shared_ptr<const ContentCache::Text> ContentCache::get(const platform::fs::Path& path) {
    struct stat info {};
    auto found = entries_.find(path.native());
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        if (found != entries_.end()) drop(found);
        return nullptr;
    }
    Stamp stamp{static_cast<std::int64_t>(info.st_size), static_cast<std::int64_t>(info.st_mtim.tv_sec),
                static_cast<std::int64_t>(info.st_mtim.tv_nsec)};
    if (found != entries_.end()) {
        if (found->second.stamp == stamp) {
            lru_.splice(lru_.begin(), lru_, found->second.lru);
            return found->second.text;
        }
        drop(found);
    }
    ++disk_reads_;
    // The size from the stat bounds the read; a file that grew since is read
    // again at the next look-up, its stamp no longer matching.
    auto bytes = read_regular_file_prefix(path, static_cast<std::size_t>(info.st_size));
    if (!bytes) return nullptr;
    auto text = std::make_shared<Text>();
    text->bytes = std::move(*bytes);
    text->valid_utf8 = platform::unicode::is_valid_utf8(text->bytes);
    std::size_t cost = cost_of(*text);
    if (cost > budget_) return text;
    while (held_ + cost > budget_ && !lru_.empty()) drop(entries_.find(lru_.back()));
    lru_.push_front(path.native());
    entries_.emplace(path.native(), Entry{stamp, text, cost, lru_.begin()});
    held_ += cost;
    return text;
}

}  // namespace quorvel
