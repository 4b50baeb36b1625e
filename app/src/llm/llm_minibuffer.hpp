/*
 * Adapts the minibuffer entity to the small interface through which the LLM command asks for its
 * instruction and shows its messages.
 */
#pragma once
// The main view's minibuffer as the LLM action's prompt and message line.
#include <memory>

#include "llm/llm_action.hpp"
#include "minibuffer/minibuffer.hpp"
#include "platform/entity.hpp"
#include "platform/window.hpp"

namespace quorvel {

class MinibufferLlmPort final : public LlmMinibuffer {
public:
    MinibufferLlmPort(platform::WeakEntity<Minibuffer> minibuffer, platform::WindowId window)
        : minibuffer_(std::move(minibuffer)), window_(window) {}

    void prompt_with_completions(std::string prompt, std::vector<std::string> completions, Confirm on_confirm,
                                 platform::App& app) override;
    void show_message(std::string text, platform::App& app) override;

private:
    // Weak, because the command's context shares ownership of this port and its callbacks must not
    // keep the minibuffer alive.
    platform::WeakEntity<Minibuffer> minibuffer_;
    platform::WindowId window_;
};

}  // namespace quorvel
