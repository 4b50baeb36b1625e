#pragma once
// The emphasis command (`quorvel::OrgEmphasize`): one key at "Emphasis marker
// (* / _ ~ = +):" wraps the selection in that marker pair or removes it
// ("*" bold, "/" italic, "_" underline, "~" code, "=" verbatim, "+"
// strike-through); the blank, which the label does not offer, ends it without
// a change. The new text is computed from the text as it was when the command
// started, so it is applied only while the editor still shows that document
// with that text; otherwise nothing changes and the minibuffer says "Buffer
// changed; command cancelled".
#include <optional>
#include <string_view>

#include "org_commands/org_command_context.hpp"
#include "org_core/org_ops/inline_markup.hpp"

namespace quorvel {

inline constexpr std::string_view emphasis_prompt_text = "Emphasis marker (* / _ ~ = +):";

// The kind a key name selects; none for the blank and any other key.
std::optional<org_ops::EmphasisKind> emphasis_kind_for_key(std::string_view key);

void handle_org_emphasize(const OrgCommandContext& context, platform::App& app);

}  // namespace quorvel
