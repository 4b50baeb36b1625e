// "#+FILETAGS:" lines and the file tags of a notes folder.
#include "org_core/tags.hpp"
#include "platform/regex.hpp"
#include "platform/unicode.hpp"

#include <algorithm>

namespace tags {

std::vector<std::string> parse_filetags(std::string_view text) {
    // The tags stay on the keyword's line.
    static const platform::regex::Regex re(R"((?mi)^#\+FILETAGS:[^\S\n]*:?([\w@#%:]+):?\s*$)");
    std::vector<std::string> out;
    re.for_each(text, [&](const platform::regex::Captures& m) {
        const std::string_view tags = m.get(1);
        std::size_t start = 0;
        while (start <= tags.size()) {
            std::size_t colon = tags.find(':', start);
            if (colon == std::string_view::npos) colon = tags.size();
            const std::string_view piece = platform::unicode::trim(tags.substr(start, colon - start));
            if (!piece.empty() && std::find(out.begin(), out.end(), piece) == out.end()) out.emplace_back(piece);
            start = colon + 1;
        }
        return true;
    });
    return out;
}

FileTagEntry file_tag_entry(const platform::fs::Path& path, std::string_view text) {
    FileTagEntry entry;
    entry.path = path;
    entry.filetags = parse_filetags(text);
    entry.tags = entry.filetags;
    for (const std::string& tag : collect_all_tags(text)) {
        const bool present = std::any_of(entry.tags.begin(), entry.tags.end(), [&](const std::string& t) {
            return platform::unicode::ascii_iequals(t, tag);
        });
        if (!present) entry.tags.push_back(tag);
    }
    return entry;
}

std::optional<FileTagEntry> scan_file_filetags(const platform::fs::Path& path) {
    auto text = platform::fs::read_to_string(path);
    if (!text.ok()) return std::nullopt;
    return file_tag_entry(path, *text);
}

void scan_directory_filetags_recursive(const platform::fs::Path& folder, std::vector<FileTagEntry>& out) {
    // The walk follows links to folders but enters each folder once, so a
    // link loop ends.
    platform::fs::walk(folder, [&](const platform::fs::DirEntry& entry) {
        if (entry.is_dir) {
            return entry.name.starts_with(".") ? platform::fs::WalkAction::SkipDir : platform::fs::WalkAction::Continue;
        }
        // Regular files only: reading a pipe or device named "x.org" could block.
        if (entry.is_file && entry.path.extension() == ".org") {
            if (auto found = scan_file_filetags(entry.path)) out.push_back(std::move(*found));
        }
        return platform::fs::WalkAction::Continue;
    });
}

std::vector<FileTagEntry> scan_directory_filetags(const platform::fs::Path& folder) {
    std::vector<FileTagEntry> out;
    scan_directory_filetags_recursive(folder, out);
    return out;
}

}  // namespace tags
