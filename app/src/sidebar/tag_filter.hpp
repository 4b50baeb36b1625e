#pragma once
// Which rows of the folder pane show, and the tags of a notes folder. Free
// functions over the scanned tree. The filter reads no file: it compares the
// text with each file's search key (its name and summary, lower-cased once
// when the folder was read) and takes the files whose content matched from
// the caller (a search of the contents on the pool). The tag scans read
// through the caller's content cache; only regular files are read,
// unreadable ones are skipped. Any thread, one cache per thread.
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <string_view>
#include <vector>

#include "file_tree/content_cache.hpp"
#include "file_tree/file_entry.hpp"
#include "org_core/tags.hpp"

namespace quorvel {

// Without a filter: the entries in order, leaving out what lies inside a
// folder not in `expanded`. With filter tags and/or a text: the files whose
// tags (`#+FILETAGS` and those of their headings, the tags the sidebar lists)
// hold every filter tag (ASCII case ignored) and whose search key (by entry
// id; the lower-cased name without one) holds the trimmed, lower-cased text or
// whose id is among `content_hits`, with every folder above a match, shown
// open whatever `expanded` says.
using SearchKeys = std::unordered_map<std::size_t, std::string>;
std::vector<FileEntry> filter_rows(const std::vector<FileEntry>& entries, const std::set<std::size_t>& expanded,
                                   const std::vector<std::string>& filter_tags, std::string_view filter_text,
                                   const std::vector<tags::FileTagEntry>& file_tags, const SearchKeys& search_keys,
                                   const std::unordered_set<std::size_t>& content_hits);
// The search key of a file: its name and summary, lower-cased.
std::string search_key(const FileEntry& entry);
// The trimmed, lower-cased filter text.
std::string filter_needle(std::string_view filter_text);
// Whether the file at `path` (a regular file, valid UTF-8) holds the
// lower-cased `needle`, letter case ignored.
bool content_holds(const platform::fs::Path& path, std::string_view needle);

// Every tag on headings and in `#+FILETAGS` of the Org files below `dir`
// (dot-folders skipped, each folder entered once), added to `out`.
void collect_tags_from_dir(const platform::fs::Path& dir, std::set<std::string>& out, ContentCache& cache);

// The `#+FILETAGS` of every Org file below `folder`, read through the cache.
std::vector<tags::FileTagEntry> scan_file_tags(const platform::fs::Path& folder, ContentCache& cache);

// `tag` among `tags`, ASCII case ignored.
bool contains_tag(const std::vector<std::string>& tags, std::string_view tag);

}  // namespace quorvel
