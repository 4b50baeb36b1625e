#pragma once
// The Ollama provider and the look-ups of the models a server has installed.
//
// Every request has its total time-out and a cap on its reply: generation
// 120 s and 16 MiB, the model list 3 s and 1 MiB. A reply over the cap fails
// with "Ollama reply too large". Only http:// and https:// base URLs are
// contacted.
//
// `generate` runs its request on a detached worker thread. The look-ups
// (`fetch_ollama_tags`, `list_ollama_models`, `detect_default_ollama_model`,
// and so `provider_from_settings` when no model is set) block their caller up
// to their time-out: call them from a worker or the background pool, never on
// the UI thread. They keep no state between calls and may run on several
// threads at once.
#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "org_llm/provider.hpp"
#include "platform/json.hpp"
#include "platform/result.hpp"

namespace llm {

inline constexpr std::chrono::milliseconds generate_timeout{120'000};
inline constexpr std::chrono::milliseconds tags_timeout{3'000};
inline constexpr std::size_t max_generate_reply_bytes = 16 * 1024 * 1024;
inline constexpr std::size_t max_tags_reply_bytes = 1024 * 1024;
inline constexpr std::string_view reply_too_large_message = "Ollama reply too large";
inline constexpr std::string_view no_models_message =
    "No Ollama models found. Run `ollama pull <model>` to install one, or set \"ollama_model\" in settings.";

// The base URL without any trailing "/".
std::string trim_base_url(std::string_view base_url);

class OllamaProvider final : public LlmProvider {
public:
    OllamaProvider(std::string base_url, std::string model);

    std::string name() const override { return "ollama"; }
    void generate(std::string prompt, Completion done) const override;

    // The text of a /api/generate reply: a string "error" fails as
    // "Ollama error: {}"; else "response" when it is a string, else "".
    static GenerateResult parse_response(const platform::json::Value& reply);

    // POSTs {"model", "prompt", "stream": false} to /api/generate and waits
    // for the answer; what the worker of `generate` runs.
    GenerateResult generate_blocking(const std::string& prompt) const;

    const std::string& base_url() const { return base_url_; }
    const std::string& model() const { return model_; }
    // For tests: a shorter time-out, a worker that fails to start.
    void set_timeout(std::chrono::milliseconds timeout) { timeout_ = timeout; }
    void set_worker_starter(WorkerStarter starter) { start_worker_ = starter; }

private:
    std::string base_url_;
    std::string model_;
    std::chrono::milliseconds timeout_ = generate_timeout;
    WorkerStarter start_worker_ = &start_worker;
};

// `provider` must be exactly "ollama" ("Unknown AI provider: {}" otherwise). An
// empty model is replaced by the server's most recently modified one (blocking,
// see above); none found gives `no_models_message`.
platform::Result<std::unique_ptr<LlmProvider>> provider_from_settings(const std::string& provider,
                                                                      const std::string& ollama_url,
                                                                      const std::string& ollama_model);

// The JSON of GET /api/tags, or nothing on any failure (logged at debug level).
std::optional<platform::json::Value> fetch_ollama_tags(std::string_view base_url,
                                                       std::chrono::milliseconds timeout = tags_timeout);
// The installed models' names, most recently modified first ("modified_at"
// compared byte by byte as text, equal stamps in the server's order); entries
// without both strings are skipped. Empty on any failure.
std::vector<std::string> list_ollama_models(std::string_view base_url,
                                            std::chrono::milliseconds timeout = tags_timeout);
std::optional<std::string> detect_default_ollama_model(std::string_view base_url,
                                                       std::chrono::milliseconds timeout = tags_timeout);
// The name with the greatest "modified_at"; of equal ones the last in the array.
std::optional<std::string> pick_most_recent_model(const platform::json::Value& models);

}  // namespace llm
