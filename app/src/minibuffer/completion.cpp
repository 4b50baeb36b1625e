// Tab completion of the minibuffer: file paths and the caller's candidates.
#include <algorithm>
#include <filesystem>
#include <tuple>

#include "minibuffer/minibuffer.hpp"
#include "platform/fs.hpp"
#include "platform/unicode.hpp"

namespace quorvel {

namespace {

// The longest common prefix of the names, whole characters compared, from the first name.
std::string common_prefix(const std::vector<std::string>& names) {
    std::string_view first = names.front();
    std::size_t end = first.size();
    for (const std::string& n : names) {
        std::size_t i = 0;
        while (i < end && i < n.size()) {
            std::size_t next = platform::unicode::next_char(first, i);
            if (next > n.size() || first.substr(i, next - i) != std::string_view(n).substr(i, next - i)) break;
            i = next;
        }
        end = std::min(end, i);
    }
    return std::string(first.substr(0, end));
}

// Stable sort by the lower-cased name: equal keys keep the listing order.
void sort_without_case(std::vector<Completion>& entries) {
    std::vector<std::pair<std::string, Completion>> keyed;
    keyed.reserve(entries.size());
    for (Completion& c : entries) keyed.emplace_back(platform::unicode::to_lower(c.name), std::move(c));
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    entries.clear();
    for (auto& [key, c] : keyed) entries.push_back(std::move(c));
}

// The folder part and the last component of a path, trailing slashes not
// counting as a component ("a/b/" → "a", "b"); a bare name has an empty folder.
std::pair<Path, std::string> split_last_component(const Path& path) {
    std::string text = path.string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    Path trimmed(text);
    return {trimmed.parent_path(), platform::fs::lossy(trimmed.filename())};
}

}  // namespace

bool Minibuffer::replace_completion(std::string text, platform::Window&, Cx& cx) {
    completions_.clear();
    set_input_text(text, cx);
    cx.notify();
    return true;
}

bool Minibuffer::complete_path(const ExpandPath& expand, platform::Window& window, Cx& cx) {
    if (!active_ || !mode_.is_text()) return false;
    std::string text = input_text(cx.app());
    if (text.empty()) return false;
    Path expanded = expand(text);

    Path folder;
    std::string prefix;
    std::error_code ec;
    if (text.back() == '/' && std::filesystem::is_directory(expanded, ec)) {
        folder = expanded;
    } else {
        std::tie(folder, prefix) = split_last_component(expanded);
        // A bare name has no folder to list.
        if (folder.empty()) return false;
    }

    auto listed = platform::fs::list_dir(folder);
    if (!listed) return false;
    std::vector<Completion> matches;
    for (const platform::fs::DirEntry& e : *listed)
        if (e.name.starts_with(prefix))
            matches.push_back({e.name, e.is_dir && !e.is_symlink});  // a link to a folder is no folder
    if (matches.empty()) return false;

    if (matches.size() == 1) {
        std::string completed = collapse_home_path(folder / matches[0].name);
        if (matches[0].is_folder) completed += "/";
        return replace_completion(std::move(completed), window, cx);
    }
    std::vector<std::string> names;
    for (const Completion& c : matches) names.push_back(c.name);
    std::string common = common_prefix(names);
    if (common.size() > prefix.size()) return replace_completion(collapse_home_path(folder / common), window, cx);
    sort_without_case(matches);
    completions_ = std::move(matches);
    cx.notify();
    return false;
}

bool Minibuffer::complete_custom(platform::Window& window, Cx& cx) {
    if (!active_ || !mode_.is_text() || !custom_completions_) return false;
    std::string typed = input_text(cx.app());
    std::string typed_lower = platform::unicode::to_lower(typed);
    std::vector<std::string> matches;
    for (const std::string& c : *custom_completions_)
        if (platform::unicode::to_lower(c).starts_with(typed_lower)) matches.push_back(c);
    if (matches.empty()) return false;
    if (matches.size() == 1) return replace_completion(matches[0], window, cx);
    std::string common = common_prefix(matches);
    if (common.size() > typed.size()) return replace_completion(std::move(common), window, cx);
    std::vector<Completion> listed;
    for (std::string& m : matches) listed.push_back({std::move(m), false});
    sort_without_case(listed);
    completions_ = std::move(listed);
    cx.notify();
    return false;
}

}  // namespace quorvel
