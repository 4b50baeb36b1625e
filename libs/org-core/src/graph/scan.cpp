// Reading a notes folder into nodes and per-file records.
#include "org_core/graph.hpp"
#include "org_core/file_form.hpp"
#include "org_core/link_resolver.hpp"

#include "graph/org_walk.hpp"

#include "platform/fs.hpp"
#include "platform/regex.hpp"
#include "platform/unicode.hpp"

#include <algorithm>

namespace graph {

namespace {

namespace fs = platform::fs;
namespace unicode = platform::unicode;
using platform::regex::Captures;
using platform::regex::Regex;

// Bytes after a heading line in which its drawer must both open and close. A drawer whose ":END:"
// lies beyond them yields no properties.
constexpr std::size_t kDrawerWindow = 500;

void remove_first(std::string& s, const Regex& re) {
    if (auto hit = re.find(s)) s.erase(hit->start, hit->end - hit->start);
}

// Splits at colons and drops empty pieces, so "work::home:" gives "work" and "home". When no colon
// is left, the end of the list stands in for one, which puts pos past the size and ends the loop.
void append_pieces(std::string_view list, std::vector<std::string>& out, bool trim) {
    std::size_t pos = 0;
    while (pos <= list.size()) {
        std::size_t colon = list.find(':', pos);
        if (colon == std::string_view::npos) colon = list.size();
        std::string_view piece = list.substr(pos, colon - pos);
        if (trim) piece = unicode::trim(piece);
        if (!piece.empty()) out.emplace_back(piece);
        pos = colon + 1;
    }
}

// Name → value of every property line of a drawer's body; a later name wins.
std::unordered_map<std::string, std::string> property_lines(std::string_view body) {
    // Names consist of word characters only, so a name with a hyphen is not picked up. The lazy
    // value leaves trailing blanks, and the CR of a CR LF line end, to the closing pattern.
    static const Regex property(R"((?m)^\s*:(\w+):\s+(.+?)\s*$)");
    std::unordered_map<std::string, std::string> properties;
    property.for_each(body, [&](const Captures& m) {
        properties.insert_or_assign(std::string(m.get(1)), std::string(m.get(2)));
        return true;
    });
    return properties;
}

std::unordered_map<std::string, std::string> drawer_after(std::string_view text, std::size_t from) {
    // Also accepts CR LF line ends, which the files of other editors may have.
    static const Regex drawer(R"((?msi):PROPERTIES:\r?\n(.*?):END:)");
    // The cut at the window's end may fall inside a multi-byte character; moving it back to a
    // boundary keeps the window valid UTF-8 for the regex.
    const std::size_t end = unicode::floor_char_boundary(text, std::min(text.size(), from + kDrawerWindow));
    const std::string_view window = text.substr(from, end - from);
    const auto body = drawer.captures(window);
    if (!body) return {};
    return property_lines(body->get(1));
}

// The note's own drawer, the one above its first heading.
std::unordered_map<std::string, std::string> file_properties(std::string_view text) {
    const auto drawer = link_resolver::file_property_drawer(text);
    if (!drawer) return {};
    const std::string_view whole = text.substr(drawer->start, drawer->end - drawer->start);
    const std::size_t body_start = std::min(whole.find('\n'), whole.size());
    const std::size_t body_end = whole.rfind('\n');
    // The body lies between the first and the last line break of the span. For ":PROPERTIES:\n:ID:
    // x\n:END:" these are at 12 and 19, so the 7 bytes from 13 on, ":ID: x\n", are read. A span
    // with one line break or none has no body.
    if (body_end == std::string_view::npos || body_end <= body_start) return {};
    return property_lines(whole.substr(body_start + 1, body_end - body_start));
}

// Case matters: "a.ORG" is not taken, and a file named just ".org" has no extension at all.
bool has_org_extension(const Path& path) { return path.extension().native() == ".org"; }

bool is_hidden_folder(const Path& path) {
    const std::string name = path.filename().native();
    // A name that is not valid UTF-8 does not count as hidden, even with a leading dot, so the
    // walk enters that folder.
    return !name.empty() && name.front() == '.' && unicode::is_valid_utf8(name);
}

}  // namespace

// The one place where a path becomes an id. Scanned nodes, link sources and node_index_for_file
// all go through it, and they match only while they share this form.
std::string file_node_id(const Path& path) { return fs::lossy(path); }

std::vector<HeadingInfo> extract_headings(std::string_view text) {
    static const Regex heading(R"((?m)^(\*+)\s+(.*)$)");
    static const Regex heading_tags(R"(\s+:([\w@#%:]+):\s*$)");
    static const Regex todo(R"(^(TODO|DONE|NEXT|WAITING|CANCELLED|HOLD)\s+)");
    static const Regex priority(R"(^\[#[A-Z]\]\s*)");
    static const Regex statistics(R"(\s*\[\d*/\d*\]\s*$|\s*\[\d+%\]\s*$)");

    std::vector<HeadingInfo> headings;
    heading.for_each(text, [&](const Captures& m) {
        HeadingInfo info;
        info.level = static_cast<unsigned>(m.get(1).size());
        info.offset = m.start();
        const std::string_view rest = m.get(2);
        // Tags are read from the untouched rest of the line, before remove_first cuts them from
        // the title.
        if (auto tags = heading_tags.captures(rest)) append_pieces(tags->get(1), info.tags, false);
        std::string title(rest);
        remove_first(title, todo);
        remove_first(title, priority);
        remove_first(title, heading_tags);
        remove_first(title, statistics);
        info.title = std::string(unicode::trim(title));
        info.properties = drawer_after(text, m.end());
        headings.push_back(std::move(info));
        return true;
    });
    return headings;
}

// Keeps each tag once, in order of first appearance.
std::vector<std::string> heading_tags(const std::vector<HeadingInfo>& headings) {
    std::vector<std::string> tags;
    for (const HeadingInfo& heading : headings)
        for (const std::string& tag : heading.tags)
            if (std::find(tags.begin(), tags.end(), tag) == tags.end()) tags.push_back(tag);
    return tags;
}

std::optional<ScannedFile> scan_file(const Path& path) {
    auto text = fs::read_to_string(path);
    if (!text.ok()) return std::nullopt;
    // Must come before the scan: heading and link offsets count bytes of the converted text, not
    // of the file on disk.
    document::to_text_in_place(*text);
    return scan_text(path, *text);
}

ScannedFile scan_text(const Path& path, std::string_view text) {
    // Group 1 is the target, group 2 the optional description: "[[id:x][Note]]" stores "id:x". A
    // backslash takes the next character with it, so an escaped bracket does not end the target,
    // and the backslash stays in the stored text.
    static const Regex link(R"(\[\[((?:[^\[\]\\]|\\.)*?)(?:\]\[((?:[^\[\]\\]|\\.)*))?\]\])");
    // The greedy group also swallows a closing colon; append_pieces drops the empty piece this
    // leaves. Every such line adds its tags, while only the first title line counts.
    static const Regex file_tags(R"((?mi)^#\+FILETAGS:\s+:?([\w@#%:]+):?\s*$)");
    static const Regex title(R"((?mi)^#\+TITLE:\s+(.+?)\s*$)");

    ScannedFile scanned;
    scanned.headings = extract_headings(text);
    GraphNode& node = scanned.node;
    node.id = file_node_id(path);
    node.path = path;
    node.properties = file_properties(text);
    for (const auto& heading : scanned.headings) node.headings.push_back(heading.title);
    node.heading_tags = heading_tags(scanned.headings);
    link.for_each(text, [&](const Captures& m) {
        scanned.links.push_back(RawLink{std::string(m.get(1)), m.start()});
        return true;
    });
    file_tags.for_each(text, [&](const Captures& m) {
        append_pieces(m.get(1), node.tags, true);
        return true;
    });
    if (auto t = title.captures(text)) {
        node.title = std::string(t->get(1));
    } else if (const std::string stem = path.stem().native(); unicode::is_valid_utf8(stem)) {
        node.title = stem;
    } else {
        node.title = "untitled";
    }
    return scanned;
}

void walk_org_files(const Path& folder, const std::function<void(const Path& listed)>& visit) {
    // The walk enters every folder once, so links that lead back up end there.
    fs::walk(folder, [&](const fs::DirEntry& entry) {
        if (entry.is_dir) return is_hidden_folder(entry.path) ? fs::WalkAction::SkipDir : fs::WalkAction::Continue;
        // Only regular files are read: opening a pipe named "x.org" would block.
        if (entry.is_file && has_org_extension(entry.path)) visit(entry.path);
        return fs::WalkAction::Continue;
    });
}

void scan_dir_recursive(const Path& folder, std::vector<GraphNode>& nodes, std::vector<FileRecord>& records) {
    walk_org_files(folder, [&](const Path& listed) {
        // Made canonical before scanning, so that node ids and paths have the form in which
        // resolve_links and the per-file queries look them up.
        const Path path = fs::canonical_or_self(listed);
        auto scanned = scan_file(path);
        // An unreadable file adds neither a node nor a record, so the two lists grow in step.
        if (!scanned) return;
        nodes.push_back(std::move(scanned->node));
        records.push_back(FileRecord{path, std::move(scanned->headings), std::move(scanned->links)});
    });
}

GraphData scan_directory(const Path& folder) {
    GraphData graph;
    std::vector<FileRecord> records;
    scan_dir_recursive(folder, graph.nodes, records);
    // Links are resolved only after the whole folder is read, because a note may link to one
    // scanned later. The indices come last, since they store positions in the finished links.
    graph.links = resolve_links(graph.nodes, records);
    graph.rebuild_indices();
    return graph;
}

}  // namespace graph
