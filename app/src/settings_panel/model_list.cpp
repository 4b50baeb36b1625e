/*
 * Fetches a server's model names in the background and keeps them for the page to show. A request
 * records the wanted server and starts a fetch if none is running. When a reply comes in, it is
 * stored only if its server is still the wanted one; otherwise a new fetch is deferred.
 */
#include "settings_panel/model_list.hpp"

#include <utility>

#include "org_llm/ollama.hpp"
#include "platform/app.hpp"
#include "platform/context.hpp"
#include "platform/task.hpp"

namespace quorvel {

struct OllamaModelList::State {
    std::optional<std::string> wanted;  // the server whose names are shown
    std::vector<std::string> names;
    bool in_flight = false;
    platform::Task<void> task;
};

namespace {

// `wanted` must be set, as it is dereferenced without a check.
void fetch(const std::shared_ptr<OllamaModelList::State>& state, platform::App& app, OllamaModelList::Arrived arrived) {
    std::string url = *state->wanted;
    state->in_flight = true;
    state->task = app.background(
        [url] { return llm::list_ollama_models(url); },
        [weak = std::weak_ptr(state), url, arrived = std::move(arrived)](std::vector<std::string> names,
                                                                         platform::App& a) {
            auto s = weak.lock();
            if (!s) return;
            s->in_flight = false;
            if (s->wanted != url) {
                // Another server was asked for meanwhile: its turn, after this task has ended.
                a.defer([weak, arrived](platform::App& a2) {
                    // Checked again because a request made before the deferred call runs may
                    // already have started a fetch.
                    if (auto s2 = weak.lock(); s2 && !s2->in_flight) fetch(s2, a2, arrived);
                });
                return;
            }
            s->names = std::move(names);
            arrived(a);
        });
}

}  // namespace

OllamaModelList::OllamaModelList() : state_(std::make_shared<State>()) {}

void OllamaModelList::request(const std::string& base_url, platform::App& app, Arrived arrived) {
    if (state_->wanted == base_url) return;
    state_->wanted = base_url;
    state_->names.clear();
    // With a fetch running, only `wanted` changes. Asking for A, then B, then A again before the
    // reply still accepts A's reply.
    if (!state_->in_flight) fetch(state_, app, std::move(arrived));
}

const std::vector<std::string>& OllamaModelList::names() const { return state_->names; }

bool OllamaModelList::is_fetching() const { return state_->in_flight; }

}  // namespace quorvel
