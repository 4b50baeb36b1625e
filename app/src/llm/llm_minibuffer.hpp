#pragma once
// The main view's minibuffer as the LLM action's prompt and message line. An
// answer gives the keyboard focus back to the editor, which the hidden
// minibuffer would otherwise keep.
#include <memory>

#include "llm/llm_action.hpp"
#include "minibuffer/minibuffer.hpp"
#include "org_editor/editor.hpp"
#include "platform/entity.hpp"
#include "platform/window.hpp"

namespace quorvel {

class MinibufferLlmPort final : public LlmMinibuffer {
public:
    MinibufferLlmPort(platform::WeakEntity<Minibuffer> minibuffer, platform::WindowId window,
                      platform::WeakEntity<org_editor::OrgEditor> editor = {})
        : minibuffer_(std::move(minibuffer)), window_(window), editor_(std::move(editor)) {}

    void prompt_with_completions(std::string prompt, std::vector<std::string> completions, Confirm on_confirm,
                                 platform::App& app) override;
    void show_message(std::string text, platform::App& app) override;

private:
    platform::WeakEntity<Minibuffer> minibuffer_;
    platform::WindowId window_;
    platform::WeakEntity<org_editor::OrgEditor> editor_;
};

}  // namespace quorvel
