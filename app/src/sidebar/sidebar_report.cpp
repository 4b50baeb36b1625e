/*
 * Flattens the sidebar's state and the drawn places of its elements into one map of strings. State
 * is read from the `Sidebar` fields, while places are asked of the window by element id, so an id
 * here must match the one given when the element is built, such as "rp-entry" with the row's
 * position. Elements without bounds either leave their part of the value empty or get no key.
 */
#include "sidebar/sidebar_report.hpp"

#include "file_tree/file_tree.hpp"
#include "platform/fs.hpp"
#include "platform/window.hpp"
#include "report/test_report.hpp"

namespace quorvel {

std::map<std::string, std::string> sidebar_report(const Sidebar& s, const platform::Window& window) {
    std::map<std::string, std::string> out;
    out["sidebar_rows"] = std::to_string(s.visible_entries.size());
    out["sidebar_sort"] = std::string(sort_mode_label(s.sort_mode));
    std::string selected;
    for (std::size_t i = 0; i < s.visible_entries.size(); ++i) {
        const FileEntry& e = s.visible_entries[i];
        // An index, not an id: it stays empty when the selected entry is not among the visible
        // rows.
        if (s.selected_id && *s.selected_id == e.id) selected = std::to_string(i);
        auto b = window.bounds_of(platform::ElementId("rp-entry", i));
        out["sidebar_row." + std::to_string(i)] = e.name + "|" + (b ? bounds_text(*b, window) : "");
        out["sidebar_row_shown." + std::to_string(i)] = shown_name(e) + "|" + e.summary.value_or("");
    }
    out["sidebar_selected"] = selected;
    std::string chosen;
    // The tags "a" and "b" give "a,b".
    for (const std::string& tag : s.filter_tags) chosen += (chosen.empty() ? "" : ",") + tag;
    out["sidebar_filter_tags"] = chosen;
    // Unlike a row, a tag without bounds gets no key at all. Two tags of the same name would share
    // one key, and the later bounds win.
    for (std::size_t i = 0; i < s.tags.size(); ++i)
        if (auto b = window.bounds_of(platform::ElementId("tag-" + std::to_string(i))))
            out["sidebar_tag." + s.tags[i].name] = bounds_text(*b, window);
    if (auto b = window.bounds_of(platform::ElementId("filter-input"))) out["sidebar_filter"] = bounds_text(*b, window);
    out["sidebar_empty"] = s.empty_filter_text().value_or("");
    out["sidebar_filter_focused"] = s.filter_focused ? "1" : "0";
    if (auto b = window.bounds_of(platform::ElementId("sort-btn"))) out["sidebar_sort_button"] = bounds_text(*b, window);
    if (auto b = window.bounds_of(platform::ElementId("sort-alpha"))) out["sidebar_sort_alpha"] = bounds_text(*b, window);
    if (auto b = window.bounds_of(platform::ElementId("new-entry-chevron"))) out["sidebar_new_entry"] = bounds_text(*b, window);
    // The open popup menu (the chevron's, or a row's context menu).
    if (auto b = window.bounds_of(platform::ElementId("popup-menu"))) out["sidebar_menu"] = bounds_text(*b, window);
    for (std::size_t i = 0; i < s.favorite_folders.size(); ++i) {
        auto b = window.bounds_of(platform::ElementId("fav", i));
        out["sidebar_fav." + std::to_string(i)] =
            platform::fs::lossy(s.favorite_folders[i].filename()) + "|" + (b ? bounds_text(*b, window) : "");
    }
    return out;
}

}  // namespace quorvel
