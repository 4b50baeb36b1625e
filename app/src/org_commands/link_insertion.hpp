#pragma once
// Link insertion (`org_editor::InsertLink`): "Link target:" offering the
// note's headings as "*Title" and the other ".org" files of its folder, then
// "Description (optional):", writes "[[target][description]]" (or
// "[[target]]" without a description) at the cursor. On a link the two
// prompts start from its target and description ("Description:") and the new
// link replaces it, but only while the link still stands where it stood;
// otherwise nothing changes and the minibuffer says "Buffer changed; command
// cancelled". Neither answer is trimmed or escaped.
//
// The folder is listed on the background pool; the target prompt opens when
// the list arrives, if the editor still shows the same note and no other
// prompt has opened meanwhile. An untitled note offers its headings at once.
#include <string>
#include <vector>

#include "org_commands/org_command_context.hpp"

namespace quorvel {

// The names of the folder's ".org" files (the extension exactly so) other
// than `own_name`, in the listing's order; empty when it cannot be listed.
std::vector<std::string> sibling_org_files(const Path& folder, const std::string& own_name);

void handle_insert_link(const OrgCommandContext& context, platform::App& app);

}  // namespace quorvel
