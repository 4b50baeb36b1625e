#pragma once
// The highlight scheduler of a running app: the delay is the app's timer, the
// re-parse runs on its background pool and the result is applied on the UI
// thread. Dropping the handle cancels whichever step has not started yet.

#include "base/input/layout_mode.hpp"
#include "component/highlighter/input_adapter.hpp"

namespace platform {
class App;
}

namespace component {

class AppHighlightScheduler final : public HighlightScheduler {
public:
    // The app must outlive the scheduler's pending work; work left when the
    // app is gone never runs.
    explicit AppHighlightScheduler(platform::App& app) : app_(app) {}

    std::unique_ptr<Handle> schedule(std::chrono::milliseconds delay, std::function<void()> background,
                                     std::function<void()> foreground) override;

private:
    platform::App& app_;
};

// The code editor's highlighter factory in a running app: tree-sitter
// highlighters whose background re-parses run through the app's scheduler.
// The framed input installs it with `LayoutMode::ensure_highlighter_factory`.
std::shared_ptr<const input::HighlighterFactory> app_input_highlighter_factory(platform::App& app);

}  // namespace component
