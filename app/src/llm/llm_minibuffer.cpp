#include "llm/llm_minibuffer.hpp"

#include "org_commands/org_command_context.hpp"

namespace quorvel {

// The Org commands' prompt and message steps serve here as well; only the
// minibuffer and the window of the context are used.
void MinibufferLlmPort::prompt_with_completions(std::string prompt, std::vector<std::string> completions,
                                                Confirm on_confirm, platform::App& app) {
    ask(OrgCommandContext{{}, minibuffer_, window_, {}}, std::move(prompt), std::nullopt, std::move(completions),
        std::move(on_confirm), app);
}

void MinibufferLlmPort::show_message(std::string text, platform::App& app) {
    quorvel::show_message(OrgCommandContext{{}, minibuffer_, window_, {}}, std::move(text), app);
}

}  // namespace quorvel
