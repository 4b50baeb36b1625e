#include "llm/llm_action.hpp"

#include <utility>

#include <fmt/format.h>

#include "llm/llm_prompts.hpp"
#include "org_core/org_ops/lines.hpp"
#include "org_llm/ollama.hpp"
#include "platform/channel.hpp"
#include "platform/log.hpp"
#include "globals/app_globals.hpp"

namespace quorvel {

namespace {

constexpr std::string_view llm_action_log_target = "quorvel::llm";

void show(const LlmCommandContext& context, std::string_view text, platform::App& app) {
    if (context.minibuffer) context.minibuffer->show_message(std::string(text), app);
}

// On the UI thread, once the worker answered.
void receive_answer(llm::GenerateResult result, LlmInsertionTarget target, const LlmCommandContext& context,
                    platform::App& app) {
    platform::Window* window = app.window(context.window);
    auto editor = context.editor.upgrade();
    if (window == nullptr || !editor) return;  // the main window is gone: the answer goes with it
    if (!result.ok()) {
        platform::log::debug(llm_action_log_target, "LLM request failed: {}", result.error().message());
        show(context, fmt::format("LLM error: {}", result.error().message()), app);
        return;
    }
    std::string_view said = llm_discarded_message;
    editor->update(app, [&](org_editor::OrgEditor& e, org_editor::OrgEditor::Cx& ecx) {
        if (e.document_serial() != target.document_serial) return;
        std::string text = e.current_text(ecx.app());
        const auto found = answer_offset(text, target.subtree, target.end_offset);
        if (!found) {
            said = llm_subtree_gone_message;
            return;
        }
        const std::size_t at = insertion_offset(text, *found);
        const std::string block = ai_block(*result);
        // The cursor stays where the user is: moved along only when the block goes before it.
        const std::size_t cursor = e.cursor_offset(ecx.app());
        text.insert(at, block);
        e.apply_edit(text, cursor > at ? cursor + block.size() : cursor, *window, ecx);
        said = llm_inserted_message;
    });
    show(context, said, app);
}

}  // namespace

std::shared_ptr<const LlmServices> LlmServices::standard() {
    auto services = std::make_shared<LlmServices>();
    services->make_provider = [](const settings::AiSettings& ai) {
        return llm::provider_from_settings(ai.provider, ai.ollama_url, ai.ollama_model);
    };
    return services;
}

void handle_llm_action(const LlmCommandContext& context, platform::App& app) {
    // A request still running is dropped now, even if the prompt is then cancelled.
    if (context.llm_task) context.llm_task->clear();
    auto editor = context.editor.upgrade();
    if (!editor || !context.minibuffer) return;

    const org_editor::OrgEditor& e = editor->read(app);
    const std::string text = e.current_text(app);
    const org_ops::ExtractedSubtree subtree = org_ops::extract_subtree_at_cursor(text, e.cursor_offset(app));
    const LlmInsertionTarget target{e.document_serial(), subtree.end, subtree.text};
    const settings::AiSettings ai =
        app.has_global<SettingsGlobal>() ? app.global<SettingsGlobal>().settings.ai : settings::AiSettings{};

    context.minibuffer->prompt_with_completions(
        std::string(llm_prompt_text), llm_action_names(),
        [context, target, ai, subtree = subtree.text](std::string answer, platform::App& app) {
            if (answer.empty()) return;
            // The prompt's own update ends first; the request starts from a clean turn.
            app.defer([context, target, ai, subtree, answer = std::move(answer)](platform::App& app) {
                if (app.window(context.window) == nullptr) return;
                do_spawn_llm_request(answer, subtree, ai, target, context, app);
            });
        },
        app);
}

void do_spawn_llm_request(const std::string& answer, const std::string& subtree, const settings::AiSettings& ai,
                          LlmInsertionTarget target, const LlmCommandContext& context, platform::App& app) {
    std::string prompt = build_llm_prompt(answer, subtree);
    show(context, llm_generating_message, app);

    // The slot keeps the receiving end, which keeps this callback: the callback
    // holds neither the slot nor the services, or the three would keep one
    // another (and the dispatcher the channel posts to) alive for good.
    LlmCommandContext receiving = context;
    receiving.llm_task.reset();
    receiving.services.reset();
    auto [sender, channel] = platform::open_channel<llm::GenerateResult>(
        app, app.shared_dispatcher(), [target, receiving](llm::GenerateResult result, platform::App& app) {
            receive_answer(std::move(result), target, receiving, app);
        });
    if (context.llm_task) context.llm_task->replace(LlmRequestTask{std::move(channel)});
    else channel.detach();

    llm::Completion done([sender = sender](llm::GenerateResult result) { sender.send(std::move(result)); });
    std::shared_ptr<const LlmServices> services = context.services ? context.services : LlmServices::standard();
    auto started = services->start_worker([services, ai, prompt = std::move(prompt), done]() mutable {
        auto provider = services->make_provider(ai);
        if (!provider) {
            done(provider.error());
            return;
        }
        (*provider)->generate(std::move(prompt), done);
    });
    if (!started) done(started.error());
}

}  // namespace quorvel
