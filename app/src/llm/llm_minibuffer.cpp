#include "llm/llm_minibuffer.hpp"

namespace quorvel {

void MinibufferLlmPort::prompt_with_completions(std::string prompt, std::vector<std::string> completions,
                                                Confirm on_confirm, platform::App& app) {
    platform::Window* window = app.window(window_);
    if (window == nullptr) return;
    (void)minibuffer_.update(app, [&](Minibuffer& m, Minibuffer::Cx& cx) {
        m.prompt_with_completions(
            std::move(prompt), std::nullopt, std::move(completions),
            [on_confirm = std::move(on_confirm)](std::string_view answer, platform::Window&, platform::App& app) {
                on_confirm(std::string(answer), app);
            },
            *window, cx);
    });
}

void MinibufferLlmPort::show_message(std::string text, platform::App& app) {
    (void)minibuffer_.update(app, [&](Minibuffer& m, Minibuffer::Cx& cx) { m.show_message(std::move(text), cx); });
}

}  // namespace quorvel
