#pragma once
// The names of the models one Ollama server has installed, as the AI page
// offers them. They are fetched on the background pool (the request may take
// its whole time-out), so the page never waits: it shows what has arrived.
// At most one request is in flight; asking for another server meanwhile
// forgets the names of the previous one and asks the newest server once the
// running request has answered. Dropping the list cancels the delivery of a
// running request. UI thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class App;
}

namespace quorvel {

class OllamaModelList {
public:
    using Arrived = std::function<void(platform::App&)>;

    OllamaModelList();

    // Asks `base_url` for its models unless it is the server asked last;
    // `arrived` runs on the UI thread when its names have come in.
    void request(const std::string& base_url, platform::App& app, Arrived arrived);
    // Most recently modified first; empty until they arrive, or when the
    // server cannot be reached.
    const std::vector<std::string>& names() const;
    bool is_fetching() const;

    struct State;

private:
    std::shared_ptr<State> state_;
};

}  // namespace quorvel
