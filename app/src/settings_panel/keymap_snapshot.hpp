#pragma once
// What the Keymap page draws from: the merged bindings of keymap.json, the
// rows the filter keeps, and whether any binding is the user's. The merged
// list is read again only when keymap.json changes its size or modification
// time (or the page wrote it), so drawing a frame costs no file read.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "org_core/keymap_utils.hpp"
#include "platform/fs.hpp"

namespace quorvel {

// The categories the page groups its rows under, in page order.
inline constexpr std::array<std::string_view, 11> keymap_categories{
    "File", "View", "Navigation", "Editing", "Headings", "Fold", "Tables", "Links", "Tags", "Properties", "User"};

// Whether a row matches an already lower-cased filter: a substring of its
// keystroke, action, description, category or key display text, in any case.
bool binding_matches(const keymap_utils::DisplayBinding& row, std::string_view lower_filter);

// "{n} keybinding" with an "s" unless there is exactly one.
std::string keybinding_count_text(std::size_t n);

struct KeymapSnapshot {
    std::vector<keymap_utils::DisplayBinding> all;
    std::vector<const keymap_utils::DisplayBinding*> rows;  // into `all`, in its order
    bool has_user_bindings = false;
};

// Builds the snapshot of `all` under a filter as typed (it is lower-cased here).
std::shared_ptr<const KeymapSnapshot> make_keymap_snapshot(std::vector<keymap_utils::DisplayBinding> all,
                                                           std::string_view filter);

// What identifies one state of keymap.json on disk.
struct KeymapFileStamp {
    platform::fs::Path path;
    bool exists = false;
    std::uintmax_t size = 0;
    platform::fs::FileTime modified;
    bool operator==(const KeymapFileStamp&) const = default;
};
// None when there is no home folder.
std::optional<KeymapFileStamp> keymap_file_stamp();

// The last snapshot, kept while the file's stamp and the filter stay the same.
class KeymapSnapshotCache {
public:
    std::shared_ptr<const KeymapSnapshot> get(std::string_view filter);
    // After the page wrote the file: the next `get` reads it again even if
    // the write left the same size within the clock's resolution.
    void invalidate() { snapshot_.reset(); }
    // How many times the merged list was read from the file.
    std::size_t reads() const { return reads_; }

private:
    std::optional<KeymapFileStamp> stamp_;
    std::string filter_;
    std::vector<keymap_utils::DisplayBinding> all_;
    std::shared_ptr<const KeymapSnapshot> snapshot_;
    std::size_t reads_ = 0;
};

}  // namespace quorvel
