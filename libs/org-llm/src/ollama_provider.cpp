/*
 * Sends a prompt to an Ollama server, turns the HTTP reply into text or an error, and builds a
 * provider from the settings. `generate` hands a copy of the provider to a worker, which runs
 * `generate_blocking`: send the JSON body, then check the transport, the status, the JSON and last
 * the reply's fields. The first stage that fails supplies the error `done` receives.
 */
#include <string>
#include <utility>

#include <fmt/format.h>

#include "org_llm/ollama.hpp"
#include "platform/http.hpp"

namespace llm {

std::string trim_base_url(std::string_view base_url) {
    while (!base_url.empty() && base_url.back() == '/') base_url.remove_suffix(1);
    return std::string(base_url);
}

OllamaProvider::OllamaProvider(std::string base_url, std::string model)
    : base_url_(trim_base_url(base_url)), model_(std::move(model)) {}

GenerateResult OllamaProvider::parse_response(const platform::json::Value& reply) {
    if (reply.is_object()) {
        auto error = reply.find("error");
        // An error that is not a string is passed over, so {"error":{"code":1},"response":"used"}
        // yields "used".
        if (error != reply.end() && error->is_string())
            return platform::Error(fmt::format("Ollama error: {}", error->get<std::string>()));
        auto response = reply.find("response");
        if (response != reply.end() && response->is_string()) return response->get<std::string>();
    }
    return std::string();
}

GenerateResult OllamaProvider::generate_blocking(const std::string& prompt) const {
    platform::json::Value body = platform::json::Value::object();
    body["model"] = model_;
    body["prompt"] = prompt;
    body["stream"] = false;

    platform::http::Request request;
    request.method = "POST";
    request.url = base_url_ + "/api/generate";
    request.headers = {{"Content-Type", "application/json"}};
    // The note may hold stray bytes; they go as U+FFFD rather than failing the request.
    request.body = body.dump(-1, ' ', false, platform::json::Value::error_handler_t::replace);
    request.timeout = timeout_;
    request.max_reply_bytes = max_generate_reply_bytes;

    auto response = platform::http::send(request);
    if (!response) {
        // The transport's own size error is recognised by its text and reworded; other transport
        // errors pass through unchanged.
        if (response.error().message() == platform::http::reply_too_large_message)
            return platform::Error(std::string(reply_too_large_message));
        return response.error();
    }
    const std::string text = response->text();
    // The body goes into the message as received: 404 with reason "Not Found" reads "Ollama HTTP
    // 404 Not Found: ...", and without a reason "Ollama HTTP 404: ...".
    if (!response->is_success()) {
        const std::string status = response->reason.empty() ? std::to_string(response->status)
                                                            : fmt::format("{} {}", response->status, response->reason);
        return platform::Error(fmt::format("Ollama HTTP {}: {}", status, text));
    }
    auto reply = platform::json::parse(text);
    if (!reply) return reply.error();
    return parse_response(*reply);
}

void OllamaProvider::generate(std::string prompt, Completion done) const {
    // The worker owns a copy: the provider may be dropped while it runs.
    auto started = start_worker_([copy = *this, prompt = std::move(prompt), done] { done(copy.generate_blocking(prompt)); });
    // `done` was copied into the work, not moved, so this copy still holds the shared state and
    // can deliver the start error.
    if (!started) done(started.error());
}

platform::Result<std::unique_ptr<LlmProvider>> provider_from_settings(const std::string& provider,
                                                                      const std::string& ollama_url,
                                                                      const std::string& ollama_model) {
    if (provider != "ollama") return platform::Error(fmt::format("Unknown AI provider: {}", provider));
    std::string model = ollama_model;
    // A model given in the settings is taken as it is, without asking the server. An unreachable
    // server and an empty model list end in the same message.
    if (model.empty()) {
        auto detected = detect_default_ollama_model(ollama_url);
        if (!detected) return platform::Error(std::string(no_models_message));
        model = std::move(*detected);
    }
    return std::unique_ptr<LlmProvider>(std::make_unique<OllamaProvider>(ollama_url, std::move(model)));
}

}  // namespace llm
