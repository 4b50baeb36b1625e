// The index of ID properties across a notes folder, and "~" expansion.
#include "org_core/link_resolver.hpp"

#include "link_resolver/patterns.hpp"
#include "platform/fs.hpp"
#include "platform/regex.hpp"
#include "platform/unicode.hpp"

namespace link_resolver {

namespace fs = platform::fs;
using platform::regex::Captures;

namespace {

bool is_hidden_folder(const fs::DirEntry& entry) {
    const std::string name = entry.path.filename().native();
    return !name.empty() && name.front() == '.' && platform::unicode::is_valid_utf8(name);
}

}  // namespace

std::vector<std::string> find_ids(std::string_view text) {
    // Line by line rather than with the pattern: this runs on every keystroke
    // in a note with ID links. Only lines that hold ":ID:" are looked at.
    std::vector<std::string> ids;
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; };
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        std::size_t i = 0;
        while (i < line.size() && blank(line[i])) ++i;
        if (line.size() - i < 5 || line[i] != ':' || (line[i + 1] | 0x20) != 'i' || (line[i + 2] | 0x20) != 'd' ||
            line[i + 3] != ':' || !blank(line[i + 4]))
            continue;
        i += 4;
        while (i < line.size() && blank(line[i])) ++i;
        std::size_t value_end = i;
        while (value_end < line.size() && !blank(line[value_end])) ++value_end;
        std::size_t rest = value_end;
        while (rest < line.size() && blank(line[rest])) ++rest;
        if (value_end > i && rest == line.size()) ids.emplace_back(line.substr(i, value_end - i));
    }
    return ids;
}

std::vector<std::pair<std::string, std::string>> OrgIdIndex::extract_ids_from_text(std::string_view text) {
    std::vector<std::pair<std::string, std::string>> ids;
    patterns::id_line().for_each(text, [&](const Captures& m) {
        std::string heading;
        std::optional<std::string_view> last;
        patterns::heading().for_each(text.substr(0, m.start()), [&](const Captures& h) {
            last = h.str();
            return true;
        });
        if (last) {
            std::string_view line = *last;
            line.remove_prefix(std::min(line.find_first_not_of('*'), line.size()));
            heading = std::string(platform::unicode::trim(line));
        }
        ids.emplace_back(std::string(m.get(1)), std::move(heading));
        return true;
    });
    return ids;
}

std::vector<std::pair<std::string, std::string>> OrgIdIndex::scan_file(const std::filesystem::path& file) {
    auto text = fs::read_to_string(file);
    if (!text.ok()) return {};
    return extract_ids_from_text(*text);
}

OrgIdIndex OrgIdIndex::scan_directory(const std::filesystem::path& folder) {
    OrgIdIndex index;
    // The walk enters every folder once, so links that lead back up end there.
    fs::walk(folder, [&](const fs::DirEntry& entry) {
        if (entry.is_dir) return is_hidden_folder(entry) ? fs::WalkAction::SkipDir : fs::WalkAction::Continue;
        // Only regular files are read: opening a pipe named "x.org" would block.
        if (!entry.is_file || entry.path.extension().native() != ".org") return fs::WalkAction::Continue;
        for (auto& [id, heading] : scan_file(entry.path)) {
            index.ids.insert_or_assign(std::move(id), OrgIdEntry{entry.path, std::move(heading)});
        }
        return fs::WalkAction::Continue;
    });
    return index;
}

std::optional<OrgIdEntry> OrgIdIndex::resolve_id(std::string_view id) const {
    const auto found = ids.find(std::string(id));
    if (found == ids.end()) return std::nullopt;
    return found->second;
}

Path expand_tilde(std::string_view path) {
    const auto home = [] { return fs::home_dir().value_or(Path(".")); };
    if (path == "~") return home();
    if (path.substr(0, 2) == "~/") {
        // "~//x" still means a file in the home folder, not "/x".
        std::string_view rest = path.substr(2);
        rest.remove_prefix(std::min(rest.find_first_not_of('/'), rest.size()));
        return home() / rest;
    }
    return Path(path);
}

}  // namespace link_resolver
