/*
 * Collects tags from the Org files of a folder and decides which rows of the scanned tree show.
 * The scans walk the disk and read through the caller's cache, while `filter_rows` works on its
 * arguments alone: the entries, the result of `scan_file_tags`, the search keys and the ids of
 * content matches. Text is compared in lower case throughout, so a needle must come from
 * `filter_needle` before it is given to `content_holds`, which lowers the file's text but not the
 * needle.
 */
#include "sidebar/tag_filter.hpp"

#include <algorithm>
#include <limits>

#include "file_tree/file_tree.hpp"

#include "platform/unicode.hpp"

namespace quorvel {

namespace {

// The Org files below `dir`: dot-folders skipped, each folder entered once.
template <class F>
void for_each_org_file(const platform::fs::Path& dir, F f) {
    platform::fs::walk(dir, [&](const platform::fs::DirEntry& e) {
        if (e.is_dir) return e.name.starts_with(".") ? platform::fs::WalkAction::SkipDir : platform::fs::WalkAction::Continue;
        // The dot rule above is for folders only, so `.notes.org` is read. The extension is
        // compared exactly: `notes.ORG` is not.
        if (e.is_file && e.path.extension() == ".org") f(e.path);
        return platform::fs::WalkAction::Continue;
    });
}

}  // namespace

bool contains_tag(const std::vector<std::string>& tags, std::string_view tag) {
    return std::any_of(tags.begin(), tags.end(), [&](const std::string& t) { return platform::unicode::ascii_iequals(t, tag); });
}

// Adds to `out` without clearing it, so several folders can be gathered into one set. Only exact
// duplicates merge: "Work" and "work" both stay, though `contains_tag` takes them as equal.
void collect_tags_from_dir(const platform::fs::Path& dir, std::set<std::string>& out, ContentCache& cache) {
    for_each_org_file(dir, [&](const platform::fs::Path& path) {
        auto text = cache.get(path);
        if (!text || !text->valid_utf8) return;
        // The file tags too: `collect_all_tags` reads heading lines only.
        for (std::string& tag : tags::file_tag_entry(path, text->bytes).tags) out.insert(std::move(tag));
    });
}

std::vector<tags::FileTagEntry> scan_file_tags(const platform::fs::Path& folder, ContentCache& cache) {
    std::vector<tags::FileTagEntry> out;
    for_each_org_file(folder, [&](const platform::fs::Path& path) {
        auto text = cache.get(path);
        if (!text || !text->valid_utf8) return;
        out.push_back(tags::file_tag_entry(path, text->bytes));
    });
    return out;
}

// The line break keeps name and summary apart: with "plan" and "ned", a search for "planned" finds
// nothing.
std::string search_key(const FileEntry& entry) {
    std::string key = platform::unicode::to_lower(entry.name);
    if (entry.summary) key += "\n" + platform::unicode::to_lower(*entry.summary);
    return key;
}

// Text of blanks alone becomes empty, which `filter_rows` takes as no text filter.
std::string filter_needle(std::string_view filter_text) {
    return platform::unicode::to_lower(platform::unicode::trim(filter_text));
}

bool content_holds(const platform::fs::Path& path, std::string_view needle) {
    auto text = read_regular_file_prefix(path, std::numeric_limits<std::size_t>::max());
    if (!text || !platform::unicode::is_valid_utf8(*text)) return false;
    // Most notes are ASCII: lower-cased in place, without a copy through ICU.
    const bool ascii = std::all_of(text->begin(), text->end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (!ascii) return platform::unicode::to_lower(*text).find(needle) != std::string::npos;
    for (char& c : *text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text->find(needle) != std::string::npos;
}

std::vector<FileEntry> filter_rows(const std::vector<FileEntry>& entries, const std::set<std::size_t>& expanded,
                                   const std::vector<std::string>& filter_tags, std::string_view filter_text,
                                   const std::vector<tags::FileTagEntry>& file_tags, const SearchKeys& search_keys,
                                   const std::unordered_set<std::size_t>& content_hits) {
    std::vector<FileEntry> rows;
    std::string text = filter_needle(filter_text);
    if (filter_tags.empty() && text.empty()) {
        // Depth of the closed folder being skipped. After a closed folder at depth 1, entries at
        // depths 2 and 3 are left out, and the next one at depth 1 ends the skip. This needs the
        // entries in tree order, each folder directly before its content.
        std::optional<std::size_t> hidden_below;
        for (const FileEntry& e : entries) {
            if (hidden_below && e.depth > *hidden_below) continue;
            hidden_below.reset();
            rows.push_back(e);
            if (e.is_dir && !expanded.count(e.id)) hidden_below = e.depth;
        }
        return rows;
    }
    std::set<std::string> by_tag;
    if (!filter_tags.empty()) {
        for (const tags::FileTagEntry& f : file_tags) {
            bool all = std::all_of(filter_tags.begin(), filter_tags.end(),
                                   [&](const std::string& t) { return contains_tag(f.tags, t); });
            // Tags are joined to entries by the path's native string, so both scans must spell a
            // path the same way.
            if (all) by_tag.insert(f.path.native());
        }
    }
    auto text_matches = [&](const FileEntry& e) {
        if (content_hits.count(e.id)) return true;
        auto key = search_keys.find(e.id);
        if (key != search_keys.end()) return key->second.find(text) != std::string::npos;
        return platform::unicode::to_lower(e.name).find(text) != std::string::npos;
    };
    // One pass in tree order: a matching file shows every folder still open
    // above it (the folders on the stack hold it by path, being its ancestors).
    std::vector<bool> shown(entries.size(), false);
    // Indexes of the folders around the current entry, outermost first.
    std::vector<std::size_t> open;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const FileEntry& e = entries[i];
        while (!open.empty() && entries[open.back()].depth >= e.depth) open.pop_back();
        // A folder is not matched by its own name; it shows only through a matching file below it.
        if (e.is_dir) {
            open.push_back(i);
            continue;
        }
        if (!filter_tags.empty() && !by_tag.count(e.path.native())) continue;
        if (!text.empty() && !text_matches(e)) continue;
        shown[i] = true;
        // The climb stops at the first folder already shown, since the ones above it were marked
        // along with it.
        for (auto k = open.rbegin(); k != open.rend() && !shown[*k]; ++k) shown[*k] = true;
    }
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (shown[i]) rows.push_back(entries[i]);
    return rows;
}

}  // namespace quorvel
