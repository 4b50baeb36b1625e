/*
 * Carries the commands' words to the minibuffer and their later answers back to the view.
 * Messages, statuses and prompts each run in an update of the minibuffer entity, with strings and
 * callbacks moved into it. A prompt's callback runs after the asking command has returned, so it
 * should hold a `WeakView` and go through `with_view` instead of keeping the view itself.
 */
#include "main_view_port/command_steps.hpp"

#include "globals/app_globals.hpp"
#include "paths/paths.hpp"

namespace quorvel {

void say(const MainViewPort& view, std::string text, platform::App& app) {
    view.minibuffer().update(app, [&](Minibuffer& m, Minibuffer::Cx& cx) { m.show_message(std::move(text), cx); });
}

void say_status(const MainViewPort& view, std::string text, platform::App& app) {
    view.minibuffer().update(app, [&](Minibuffer& m, Minibuffer::Cx& cx) { m.show_status(std::move(text), cx); });
}

void end_status(const MainViewPort& view, platform::App& app) {
    view.minibuffer().update(app, [&](Minibuffer& m, Minibuffer::Cx& cx) { m.end_status(cx); });
}

void report_failure(const MainViewPort& view, const std::string& text, platform::App& app) {
    // The text is passed as an argument, not as the format, so braces in a path or an error are
    // logged as they stand.
    platform::log::error(command_log_target, "{}", text);
    say(view, text, app);
}

void ask_text(const MainViewPort& view, std::string label, std::string initial, PromptCallback answer,
              platform::Window& window, platform::App& app) {
    view.minibuffer().update(app, [&](Minibuffer& m, Minibuffer::Cx& cx) {
        m.prompt(std::move(label), std::move(initial), std::move(answer), window, cx);
    });
}

void ask_key(const MainViewPort& view, std::string label, PromptCallback answer, platform::Window& window,
             platform::App& app) {
    view.minibuffer().update(app, [&](Minibuffer& m, Minibuffer::Cx& cx) {
        m.prompt_single_key(std::move(label), {}, std::move(answer), window, cx);
    });
}

// The whole answer is compared, so "yes" and an empty answer both count as no.
bool is_yes(std::string_view key) { return key == "y" || key == "Y"; }

void with_view(const WeakView& weak, platform::Window& window, platform::App& app,
               const ViewStep& step) {
    (void)weak.update(app, [&](MainViewPort& v, ViewContext& cx) { step(v, window, cx); });
}

void refresh_sidebar(const MainViewPort& view, platform::App& app) {
    // The sidebar port must be set here; the notes index may be absent and is checked.
    view.ports().sidebar->refresh(app);
    // What changed the folder on disk changes the notes' links and IDs too.
    if (view.notes_index) view.notes_index->refresh(app);
}

std::string typed_path_start(const MainViewPort& view, const platform::App& app) {
    // The open note's folder, else the notes folder, else home: never the
    // folder the program happened to be started in.
    Path folder;
    // An untitled note has no path and a bare "a.org" has no parent folder; both fall through to
    // the settings.
    if (auto path = view.editor().read(app).document_path(); path && path->has_parent_path()) folder = path->parent_path();
    else if (const std::string& notes = in_memory_settings(app).default_save_directory; !notes.empty())
        folder = expand_tilde(notes);
    else folder = expand_tilde("~");
    std::string text = collapse_home_path(folder);
    // A note in the home folder's "notes" gives "~/notes/". The empty test comes first because
    // `back()` may not be called on an empty string.
    if (text.empty() || text.back() != '/') text += '/';
    return text;
}

}  // namespace quorvel
