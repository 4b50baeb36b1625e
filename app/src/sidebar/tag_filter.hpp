#pragma once
// Which rows of the folder pane show, and the tags of a notes folder. Free
// functions over the scanned tree; the file contents they need come from the
// caller's content cache, so only files changed since the last look are read.
// Only regular files are read; unreadable ones are skipped. UI thread (the
// cache has one owner).
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "file_tree/content_cache.hpp"
#include "file_tree/file_entry.hpp"
#include "org_core/tags.hpp"

namespace quorvel {

// Without a filter: the entries in order, leaving out what lies inside a
// folder not in `expanded`. With filter tags and/or a text: the files whose
// tags (`#+FILETAGS` and those of their headings, the tags the sidebar lists)
// hold every filter tag (ASCII case ignored) and whose name,
// summary or content (lower-cased) holds the trimmed, lower-cased text, with
// every folder above a match, shown open whatever `expanded` says.
std::vector<FileEntry> filter_rows(const std::vector<FileEntry>& entries, const std::set<std::size_t>& expanded,
                                   const std::vector<std::string>& filter_tags, std::string_view filter_text,
                                   const std::vector<tags::FileTagEntry>& file_tags, ContentCache& cache);

// Every tag on headings and in `#+FILETAGS` of the Org files below `dir`
// (dot-folders skipped, each folder entered once), added to `out`.
void collect_tags_from_dir(const platform::fs::Path& dir, std::set<std::string>& out, ContentCache& cache);

// The `#+FILETAGS` of every Org file below `folder`, read through the cache.
std::vector<tags::FileTagEntry> scan_file_tags(const platform::fs::Path& folder, ContentCache& cache);

// `tag` among `tags`, ASCII case ignored.
bool contains_tag(const std::vector<std::string>& tags, std::string_view tag);

}  // namespace quorvel
