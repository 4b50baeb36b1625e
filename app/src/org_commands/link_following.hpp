#pragma once
// Links clicked in the preview that move the editor: "org-fnote://def/L" and
// "org-fnote://ref/L" to a footnote's definition or first reference (the
// cursor's old place goes on the mark ring), "org-internal://T" ("%20" as
// blanks) to a target of the note, "org-id://I" to the heading or note holding
// that ID (in the note, else where the editor's `locate_id` finds it), and
// "file://P[::search]" into another ".org" file. Other files open through the
// main view's `switch_document`, so the note left is never lost; an unknown ID
// or a missing note is said in the bottom line, other failures go to the log. Anything else
// is left to the preview's own handling (the result is false).
#include <optional>
#include <string>
#include <string_view>

#include "org_commands/org_command_context.hpp"

namespace quorvel {

enum class FootnoteJump { Definition, Reference };

void follow_footnote_link(const OrgCommandContext& context, FootnoteJump jump, std::string_view label,
                          platform::App& app);
void follow_id_link(const OrgCommandContext& context, const std::string& id, platform::App& app);
// False (nothing done) unless the extension is exactly ".org".
bool follow_org_file_link(const OrgCommandContext& context, const Path& path, const std::optional<std::string>& search,
                          platform::App& app);

// True when the URL was handled here.
bool route_preview_link(const OrgCommandContext& context, std::string_view url, platform::App& app);

}  // namespace quorvel
