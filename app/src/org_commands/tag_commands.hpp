#pragma once
// The tag commands of the main window. Set tags asks "Tags (:a:b:):
// toggle/add:" (or "Set tags:" on a heading without tags) with one row per
// available tag ("[x] work (w)", "[ ] home") and toggles the one tag the
// answer names (a row, a tag, or a shortcut key of the "#+TAGS:" lines),
// keeping exclusive groups, with the tags aligned for column 77. The heading
// line is the one at the cursor when the command starts; when it no longer
// stands where it stood, nothing changes and the minibuffer says "Buffer
// changed; command cancelled". The tag sparse tree asks "Match tag: " and
// folds the outline to the headings with the tag ("2 matches for tag :work:").
#include "org_commands/org_command_context.hpp"

namespace quorvel {

// The column set tags aligns to, whatever the `tags_column` setting says.
inline constexpr std::size_t set_tags_column = 77;

void handle_set_tags(const OrgCommandContext& context, platform::App& app);
void handle_sparse_tree_tags(const OrgCommandContext& context, platform::App& app);

}  // namespace quorvel
