// The merged binding list of the keymap page and its conflict check.
#include "org_core/keymap_utils.hpp"

#include <algorithm>

namespace keymap_utils {

std::vector<DisplayBinding> merge_display_bindings(const std::vector<KeymapSection>& sections) {
    std::vector<DisplayBinding> rows = display_table();
    for (const KeymapSection& section : sections) {
        for (const auto& binding : section.bindings) {
            // Named references, not a structured binding: clang 14 cannot capture those.
            const auto& keystroke = binding.first;
            const auto& action = binding.second;
            // Rows added by earlier bindings take part in the search too.
            auto row = std::find_if(rows.begin(), rows.end(), [&](const DisplayBinding& r) {
                return r.keystroke == keystroke && r.context == section.context;
            });
            if (row != rows.end()) {
                row->is_user = true;
                if (action) row->action = *action;
                else row->disabled = true;
                continue;
            }
            DisplayBinding added;
            added.keystroke = keystroke;
            added.action = action ? *action : "(disabled)";
            added.category = "User";
            added.description = action ? "User-defined binding" : "Disabled by user";
            added.context = section.context;
            added.is_user = true;
            added.disabled = !action;
            rows.push_back(std::move(added));
        }
    }
    return rows;
}

std::vector<DisplayBinding> build_display_bindings() {
    auto sections = read_sections_from_file();
    if (!sections.ok()) return display_table();
    return merge_display_bindings(*sections);
}

std::vector<DisplayBinding> find_conflicts_in(const std::string& keystroke, const std::optional<std::string>& context,
                                              const std::optional<std::string>& action,
                                              const std::vector<DisplayBinding>& rows) {
    std::vector<DisplayBinding> conflicts;
    // "shift-alt-left" and "alt-shift-left" are one key: compared as the keys pressed.
    const std::string keys = format_key_display(keystroke);
    for (const DisplayBinding& row : rows) {
        if (row.context != context || row.disabled) continue;
        if (row.keystroke != keystroke && format_key_display(row.keystroke) != keys) continue;
        if (action && row.action == *action) continue;
        conflicts.push_back(row);
    }
    return conflicts;
}

}  // namespace keymap_utils
