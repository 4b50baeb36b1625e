/*
 * Fetches a server's model list and orders it, or picks one entry, by modification stamp. Both
 * look-ups go through `fetch_ollama_tags`, `models_of` and `read_stamps`, and part only at the
 * last step: a stable sort for the list, a single pass for the default. Failures on the way become
 * an empty result, and the reason a fetch failed goes to the log alone.
 */
#include <algorithm>
#include <utility>

#include "org_llm/ollama.hpp"
#include "platform/http.hpp"
#include "platform/log.hpp"

namespace llm {

namespace {

constexpr std::string_view ollama_tags_log_target = "org_llm::ollama";

struct ModelStamp {
    std::string name;
    std::string modified_at;
};

// The entries holding both a string "name" and a string "modified_at".
std::vector<ModelStamp> read_stamps(const platform::json::Value& models) {
    std::vector<ModelStamp> out;
    if (!models.is_array()) return out;
    for (const auto& entry : models) {
        if (!entry.is_object()) continue;
        auto name = entry.find("name");
        auto modified = entry.find("modified_at");
        if (name == entry.end() || modified == entry.end() || !name->is_string() || !modified->is_string()) continue;
        out.push_back({name->get<std::string>(), modified->get<std::string>()});
    }
    return out;
}

// The pointer leads into `tags`, so the caller must keep that value alive while it reads the
// array. Null stands for a reply that is no object, or whose "models" is missing or no array.
const platform::json::Value* models_of(const platform::json::Value& tags) {
    if (!tags.is_object()) return nullptr;
    auto models = tags.find("models");
    return models != tags.end() && models->is_array() ? &*models : nullptr;
}

}  // namespace

std::optional<platform::json::Value> fetch_ollama_tags(std::string_view base_url, std::chrono::milliseconds timeout) {
    platform::http::Request request;
    request.url = trim_base_url(base_url) + "/api/tags";
    request.timeout = timeout;
    request.max_reply_bytes = max_tags_reply_bytes;
    auto response = platform::http::send(request);
    if (!response) {
        platform::log::debug(ollama_tags_log_target, "model list not read: {}", response.error().message());
        return std::nullopt;
    }
    // Checked before the body is parsed, so an error reply that happens to carry a valid list is
    // not used.
    if (!response->is_success()) {
        platform::log::debug(ollama_tags_log_target, "model list not read: HTTP {}", response->status);
        return std::nullopt;
    }
    auto value = platform::json::parse(response->text());
    if (!value) {
        platform::log::debug(ollama_tags_log_target, "model list not read: {}", value.error().message());
        return std::nullopt;
    }
    return std::move(value).value();
}

std::vector<std::string> list_ollama_models(std::string_view base_url, std::chrono::milliseconds timeout) {
    auto tags = fetch_ollama_tags(base_url, timeout);
    if (!tags) return {};
    const platform::json::Value* models = models_of(*tags);
    if (models == nullptr) return {};
    std::vector<ModelStamp> stamps = read_stamps(*models);
    // std::string compares as unsigned bytes; the newest first, ties in server order.
    std::stable_sort(stamps.begin(), stamps.end(),
                     [](const ModelStamp& a, const ModelStamp& b) { return a.modified_at > b.modified_at; });
    std::vector<std::string> names;
    names.reserve(stamps.size());
    // The names can be moved out because the stamps are not read again after the sort.
    for (ModelStamp& s : stamps) names.push_back(std::move(s.name));
    return names;
}

// The `>=` lets a later entry replace an equal one. For stamps p "s", q "s", r "a" the best goes
// p, then q, and r is lower, so q is picked, while `list_ollama_models` puts p first.
std::optional<std::string> pick_most_recent_model(const platform::json::Value& models) {
    std::optional<ModelStamp> best;
    for (ModelStamp& s : read_stamps(models))
        if (!best || s.modified_at >= best->modified_at) best = std::move(s);
    if (!best) return std::nullopt;
    return best->name;
}

std::optional<std::string> detect_default_ollama_model(std::string_view base_url, std::chrono::milliseconds timeout) {
    auto tags = fetch_ollama_tags(base_url, timeout);
    if (!tags) return std::nullopt;
    const platform::json::Value* models = models_of(*tags);
    if (models == nullptr) return std::nullopt;
    return pick_most_recent_model(*models);
}

}  // namespace llm
