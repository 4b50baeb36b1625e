#pragma once
// The property commands of the main window, each a chain of minibuffer
// prompts: set a property of the heading at the cursor ("Property: ", then
// "Value for {}: " prefilled with the current value, or "Value for {}
// (allowed): " offering the allowed values), delete one of its properties
// ("Delete property: "), delete a key from every drawer ("Delete property
// globally: ") and fold the outline to the headings whose property matches
// ("Property: ", then "Value for {} ({}: regex): " with the braces shown
// literally; a value in braces is a regular expression).
//
// The heading is the one at the cursor when the command starts; its line is
// checked again when an answer comes, so an edit or another note opened
// meanwhile cancels the command ("Buffer changed; command cancelled") rather
// than writing into another heading. An empty answer ends a command silently.
#include "org_commands/org_command_context.hpp"

namespace quorvel {

void handle_set_property(const OrgCommandContext& context, platform::App& app);
void handle_delete_property(const OrgCommandContext& context, platform::App& app);
void handle_delete_property_globally(const OrgCommandContext& context, platform::App& app);
void handle_property_search(const OrgCommandContext& context, platform::App& app);

}  // namespace quorvel
