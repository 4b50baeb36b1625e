/*
 * Each of the three askers wraps its caller's step with deliver_later and passes the result to the
 * platform's file dialog service. When the service answers, the wrapper just queues a deferred
 * task; that task looks the asking window up and runs the step in it.
 */
#include "dialogs/dialog_steps.hpp"

#include <filesystem>
#include <memory>

namespace quorvel {

namespace {

// Hands the answer to the step on a later turn, in the window that asked.
template <class Answer>
std::function<void(Answer)> deliver_later(platform::App& app, platform::Window& window,
                                          std::function<void(Answer, platform::Window&, platform::App&)> step) {
    // Held as a plain pointer, so the app must outlive an open dialog.
    platform::App* a = &app;
    // The id is kept, not the window's address: the window can close while the dialog is open, and
    // the lookup then gives null and the step is dropped.
    std::uint64_t id = window.id();
    return [a, id, step = std::move(step)](Answer answer) {
        a->defer([id, step, answer = std::move(answer)](platform::App& app2) {
            if (platform::Window* w = app2.window(id)) step(answer, *w, app2);
        });
    };
}

}  // namespace

void ask_new_path(platform::App& app, platform::Window& window, std::string folder, std::string suggested_name,
                  PathStep step) {
    auto done = deliver_later<platform::PathAnswer>(app, window, std::move(step));
    app.services().file_dialogs->prompt_for_new_path(std::move(folder), std::move(suggested_name), std::move(done));
}

void ask_open_path(platform::App& app, platform::Window& window, PathsStep step) {
    auto done = deliver_later<platform::PathsAnswer>(app, window, std::move(step));
    app.services().file_dialogs->prompt_for_paths({.files = true, .directories = false, .multiple = false},
                                                  std::move(done));
}

void ask_folder_path(platform::App& app, platform::Window& window, PathsStep step) {
    auto done = deliver_later<platform::PathsAnswer>(app, window, std::move(step));
    app.services().file_dialogs->prompt_for_paths({.files = false, .directories = true, .multiple = false},
                                                  std::move(done));
}

}  // namespace quorvel
