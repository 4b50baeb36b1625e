/*
 * Builds the filtered list of key bindings and keeps the last result until the file's stamp or the
 * filter changes. A lookup stamps the file first, reads the merged bindings again only if that
 * stamp differs or no snapshot is held, and then filters a copy of them.
 */
#include "settings_panel/keymap_snapshot.hpp"

#include <filesystem>
#include <system_error>

#include "platform/unicode.hpp"

namespace quorvel {

namespace {

// Only the text is lower-cased here; a filter holding capitals would miss rows it should match.
bool contains_lower(std::string_view text, std::string_view lower_filter) {
    return platform::unicode::to_lower(text).find(lower_filter) != std::string::npos;
}

}  // namespace

bool binding_matches(const keymap_utils::DisplayBinding& row, std::string_view lower_filter) {
    return contains_lower(row.keystroke, lower_filter) || contains_lower(row.action, lower_filter) ||
           contains_lower(row.description, lower_filter) || contains_lower(row.category, lower_filter) ||
           contains_lower(keymap_utils::format_key_display(row.keystroke), lower_filter);
}

std::string keybinding_count_text(std::size_t n) {
    return std::to_string(n) + " keybinding" + (n == 1 ? "" : "s");
}

std::shared_ptr<const KeymapSnapshot> make_keymap_snapshot(std::vector<keymap_utils::DisplayBinding> all,
                                                           std::string_view filter) {
    auto s = std::make_shared<KeymapSnapshot>();
    // The list must be in its final place before row pointers are taken, and must not change
    // afterwards, since `rows` points into it.
    s->all = std::move(all);
    std::string lower = platform::unicode::to_lower(filter);
    for (const auto& row : s->all) {
        // Counted before filtering, so a user binding hidden by the filter still sets the flag.
        s->has_user_bindings = s->has_user_bindings || row.is_user;
        if (lower.empty() || binding_matches(row, lower)) s->rows.push_back(&row);
    }
    return s;
}

std::optional<KeymapFileStamp> keymap_file_stamp() {
    auto path = keymap_utils::keymap_path();
    if (!path) return std::nullopt;
    KeymapFileStamp stamp;
    stamp.path = *path;
    std::error_code ec;
    auto size = std::filesystem::file_size(*path, ec);
    auto modified = platform::fs::modified_time(*path);
    // If either query fails, the stamp keeps its defaults, so two looks at a missing file compare
    // equal and cause no new read.
    if (!ec && modified) {
        stamp.exists = true;
        stamp.size = size;
        stamp.modified = *modified;
    }
    return stamp;
}

std::shared_ptr<const KeymapSnapshot> KeymapSnapshotCache::get(std::string_view filter) {
    auto stamp = keymap_file_stamp();
    // An empty `snapshot_`, as at the start or after `invalidate`, forces a read even when the
    // stamps are equal.
    bool file_same = snapshot_ && stamp_ == stamp;
    if (file_same && filter_ == filter) return snapshot_;
    if (!file_same) {
        // Stamped before reading: a change during the read is seen next time.
        stamp_ = std::move(stamp);
        all_ = keymap_utils::build_display_bindings();
        ++reads_;
    }
    filter_ = std::string(filter);
    // `all_` is copied, so a new filter needs no file read and snapshots handed out earlier stay
    // intact.
    snapshot_ = make_keymap_snapshot(all_, filter_);
    return snapshot_;
}

}  // namespace quorvel
