#include "component/highlighter/app_scheduler.hpp"

#include "platform/app.hpp"

namespace component {

namespace {

// Owns the timer task and, once it fired, the background task; dropping it
// drops both, and a dropped task never runs its remaining callbacks.
class AppHandle final : public HighlightScheduler::Handle {
public:
    struct State {
        platform::Task<void> timer;
        platform::Task<void> work;
    };
    std::shared_ptr<State> state = std::make_shared<State>();
};

}  // namespace

std::unique_ptr<HighlightScheduler::Handle> AppHighlightScheduler::schedule(std::chrono::milliseconds delay,
                                                                           std::function<void()> background,
                                                                           std::function<void()> foreground) {
    auto handle = std::make_unique<AppHandle>();
    std::weak_ptr<AppHandle::State> weak = handle->state;
    handle->state->timer = app_.spawn_after(
        delay, [weak, background = std::move(background), foreground = std::move(foreground)](platform::App& app) {
            auto state = weak.lock();
            if (!state) return;
            // The pool's work must yield a value to carry back to the UI thread.
            state->work = app.background(
                [background] {
                    background();
                    return true;
                },
                [foreground](bool, platform::App&) { foreground(); });
        });
    return handle;
}

std::shared_ptr<const input::HighlighterFactory> app_input_highlighter_factory(platform::App& app) {
    std::shared_ptr<HighlightScheduler> scheduler = std::make_shared<AppHighlightScheduler>(app);
    return std::make_shared<const input::HighlighterFactory>(
        [scheduler](std::string_view language) -> std::unique_ptr<input::InputHighlighter> {
            return TreeSitterInputHighlighter::create(language, scheduler);
        });
}

}  // namespace component
