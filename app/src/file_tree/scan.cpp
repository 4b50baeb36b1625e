// The notes folder pane's tree: the scan and the sort.
#include "file_tree/file_tree.hpp"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "paths/paths.hpp"
#include "platform/unicode.hpp"

namespace quorvel {

namespace {

using platform::fs::DirEntry;
using platform::fs::Path;
using Children = std::unordered_map<std::string, std::vector<DirEntry>>;

bool skipped_name(const std::string& raw) {
    return raw.empty() || raw.front() == '.' || raw.front() == '#' || raw.back() == '~' ||
           !platform::unicode::is_valid_utf8(raw);
}

FileEntry file_entry(const DirEntry& e, std::size_t depth, std::size_t id, const KnownHead& known) {
    FileEntry f;
    f.path = e.path;
    f.name = e.name;
    f.id = id;
    f.depth = depth;
    // Only a regular file is opened (its time comes from the open file); a
    // FIFO or device node stays a plain row, its time from a stat.
    std::optional<std::int64_t> seconds;
    if (e.is_file) {
        std::int64_t t = -1;
        std::optional<NoteHead> kept = known ? known(e.path, &t) : std::nullopt;
        NoteHead head = kept ? std::move(*kept) : read_note_head(e.path, &t);
        f.title = std::move(head.title);
        f.summary = std::move(head.summary);
        if (t != -1) seconds = t;
    }
    if (!seconds)
        if (auto t = platform::fs::modified_time(e.path); t.ok()) seconds = t->seconds;
    if (seconds && *seconds >= 0) {
        f.modified = static_cast<std::uint64_t>(*seconds);
        f.date_label = date_label(*f.modified);
    }
    return f;
}

void emit(const Path& dir, std::size_t depth, const Children& children, std::vector<FileEntry>& out,
          std::size_t& next_id, const KnownHead& known) {
    auto found = children.find(dir.native());
    if (found == children.end()) return;
    using Keyed = std::pair<std::string, const DirEntry*>;
    std::vector<Keyed> dirs, files;
    for (const DirEntry& e : found->second)
        (e.is_dir ? dirs : files).emplace_back(platform::unicode::ascii_lower(e.name), &e);
    auto by_key = [](const Keyed& a, const Keyed& b) { return a.first < b.first; };
    std::stable_sort(dirs.begin(), dirs.end(), by_key);
    std::stable_sort(files.begin(), files.end(), by_key);
    for (auto [key, d] : dirs) {
        FileEntry f;
        f.path = d->path;
        f.name = d->name;
        f.id = next_id++;
        f.depth = depth;
        f.is_dir = true;
        out.push_back(std::move(f));
        emit(d->path, depth + 1, children, out, next_id, known);
    }
    for (auto [key, e] : files) out.push_back(file_entry(*e, depth, next_id++, known));
}

}  // namespace

void scan_directory(const Path& folder, std::size_t depth, std::vector<FileEntry>& entries, std::size_t& next_id,
                    const KnownHead& known) {
    // Written "notes/", the folder would match no entry's parent path.
    const Path dir = without_trailing_separators(folder);
    // The walk enters every folder once by device and inode, so a link back to
    // an ancestor ends; a folder reached again shows as an empty folder.
    Children children;
    platform::fs::walk(dir, [&](const DirEntry& e) {
        // A copy: `filename()` makes a temporary whose text would not outlive the line.
        const std::string raw = e.path.filename().native();
        if (skipped_name(raw)) return platform::fs::WalkAction::SkipDir;
        bool top = e.path.parent_path() == dir;
        if (e.is_dir || !top || (depth > 0) || e.path.extension().native() == ".org")
            children[e.path.parent_path().native()].push_back(e);
        return platform::fs::WalkAction::Continue;
    });
    emit(dir, depth, children, entries, next_id, known);
}

const std::string& shown_name(const FileEntry& entry) {
    return entry.title && !entry.is_dir && entry.path.extension() == ".org" ? *entry.title : entry.name;
}

namespace {

struct Group {
    std::size_t head;
    std::size_t end;  // one past the subtree
    std::string key;  // the head's name, ASCII lower-cased
};

void sort_level(const std::vector<FileEntry>& in, std::size_t begin, std::size_t end, std::size_t level, SortMode mode,
                std::vector<FileEntry>& out) {
    std::vector<Group> folders, files;
    for (std::size_t i = begin; i < end;) {
        std::size_t j = i + 1;
        while (j < end && in[j].depth > level) ++j;
        // Files go by what their rows show: a note's title, in any script's case.
        (in[i].is_dir ? folders : files)
            .push_back({i, j, in[i].is_dir ? platform::unicode::ascii_lower(in[i].name) : platform::unicode::to_lower(shown_name(in[i]))});
        i = j;
    }
    auto by_name = [](const Group& a, const Group& b) { return a.key < b.key; };
    std::stable_sort(folders.begin(), folders.end(), by_name);
    if (mode == SortMode::Alphabetical) {
        std::stable_sort(files.begin(), files.end(), by_name);
    } else {
        std::stable_sort(files.begin(), files.end(), [&](const Group& a, const Group& b) {
            return in[a.head].modified.value_or(0) > in[b.head].modified.value_or(0);
        });
    }
    for (const Group& g : folders) {
        out.push_back(in[g.head]);
        sort_level(in, g.head + 1, g.end, level + 1, mode, out);
    }
    // A file group's trailing entries (none after a scan) keep their order.
    for (const Group& g : files)
        for (std::size_t k = g.head; k < g.end; ++k) out.push_back(in[k]);
}

}  // namespace

std::vector<FileEntry> sort_tree(const std::vector<FileEntry>& entries, SortMode mode) {
    std::vector<FileEntry> out;
    out.reserve(entries.size());
    std::size_t base = entries.empty() ? 0 : entries.front().depth;
    sort_level(entries, 0, entries.size(), base, mode, out);
    return out;
}

}  // namespace quorvel
