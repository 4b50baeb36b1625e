#pragma once
// The LLM text action (`org_editor::LlmAction`, C-c C-a): asks in the
// minibuffer for an instruction, sends the subtree at the cursor with it to
// the configured model, and inserts the answer after the subtree as an AI
// block, one undoable edit.
//
// The UI thread never waits for the network: the provider is built (which,
// with no model set, asks the server for its newest model) and the request
// runs on a worker thread; the answer comes back over a channel to the UI
// thread. The block goes only into the document the command started on; when
// the editor shows another one by then, the answer is dropped and the
// minibuffer says so. Starting the command again drops the request in flight.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "llm/llm_task.hpp"
#include "org_core/settings.hpp"
#include "org_editor/editor.hpp"
#include "org_llm/provider.hpp"
#include "platform/app.hpp"
#include "platform/entity.hpp"
#include "platform/window.hpp"

namespace quorvel {

// What the action needs of the minibuffer.
class LlmMinibuffer {
public:
    using Confirm = std::function<void(std::string answer, platform::App& app)>;
    virtual ~LlmMinibuffer() = default;
    // A line prompt with completions; `on_confirm` gets the answer as typed and
    // is never called when the prompt is cancelled.
    virtual void prompt_with_completions(std::string prompt, std::vector<std::string> completions, Confirm on_confirm,
                                         platform::App& app) = 0;
    // A transient message.
    virtual void show_message(std::string text, platform::App& app) = 0;
};

// What the request needs from outside the application; tests replace them.
struct LlmServices {
    // Runs on the worker thread.
    std::function<platform::Result<std::unique_ptr<llm::LlmProvider>>(const settings::AiSettings&)> make_provider;
    llm::WorkerStarter start_worker = &llm::start_worker;

    // `llm::provider_from_settings` on a real worker thread.
    static std::shared_ptr<const LlmServices> standard();
};

// Everything the command's steps carry: handles, never references into the view.
struct LlmCommandContext {
    platform::WeakEntity<org_editor::OrgEditor> editor;
    std::shared_ptr<LlmMinibuffer> minibuffer;
    platform::WindowId window = 0;
    std::shared_ptr<LlmRequestSlot> llm_task;
    std::shared_ptr<const LlmServices> services;
};

// Where the answer goes: after the subtree, in the document shown then; the
// subtree's text finds it again after the edits made while it was awaited.
struct LlmInsertionTarget {
    std::uint64_t document_serial = 0;
    std::size_t end_offset = 0;
    std::string subtree;
};

inline constexpr std::string_view llm_prompt_text = "LLM action:";
inline constexpr std::string_view llm_generating_message = "LLM generating\u2026";
inline constexpr std::string_view llm_inserted_message = "AI output inserted";
inline constexpr std::string_view llm_discarded_message = "LLM output discarded: the buffer changed";
inline constexpr std::string_view llm_subtree_gone_message = "LLM output discarded: its subtree is gone";

// The main view's listener of the action: drops the request in flight, takes
// the editor's text, cursor and document and the AI settings as they are now,
// and asks for the instruction. An empty answer sends nothing.
void handle_llm_action(const LlmCommandContext& context, platform::App& app);

// Builds the prompt, shows "LLM generating…", starts the worker and keeps the
// request's task in the slot.
void do_spawn_llm_request(const std::string& answer, const std::string& subtree, const settings::AiSettings& ai,
                          LlmInsertionTarget target, const LlmCommandContext& context, platform::App& app);

}  // namespace quorvel
