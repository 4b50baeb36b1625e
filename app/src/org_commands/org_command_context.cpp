/*
 * Supplies the steps from which the Org commands are built: take a snapshot, ask, check, edit. A
 * command captures a place from the snapshot, passes it by value through its prompts, and has
 * `holds` compare it with the live text before it edits. Window and entities are looked up again
 * at each step, and a step that finds one gone ends quietly. Nothing here blocks for an answer;
 * `ask` and `ask_single_key` return at once and the work goes on in the callback.
 */
#include "org_commands/org_command_context.hpp"

#include <fmt/format.h>

#include "platform/app.hpp"
#include "platform/window.hpp"

namespace quorvel {

// `end` must lie before the line break, because `holds` looks for the break just after the
// captured text.
CapturedPlace CapturedPlace::line(const EditorSnapshot& snapshot, std::size_t start, std::size_t end) {
    CapturedPlace place = range(snapshot, start, end);
    place.whole_line = true;
    return place;
}

CapturedPlace CapturedPlace::range(const EditorSnapshot& snapshot, std::size_t start, std::size_t end) {
    CapturedPlace place;
    place.document_serial = snapshot.document_serial;
    // Clamping keeps `substr` from throwing and turns a reversed range into an empty one. In a
    // text of 10 bytes, [4, 20) captures the 6 bytes from 4, and [8, 3) captures nothing at 8.
    start = std::min(start, snapshot.text.size());
    place.start = start;
    place.text = snapshot.text.substr(start, std::max(start, std::min(end, snapshot.text.size())) - start);
    return place;
}

bool CapturedPlace::holds(std::uint64_t serial, std::string_view current) const {
    // An empty text captured at 0 passes all the checks below whatever the text has become, so for
    // such a place the serial alone decides.
    if (serial != document_serial) return false;
    // Subtracting after the first test avoids an overflow in `start + text.size()` and makes the
    // `substr` and the index accesses below valid.
    if (start > current.size() || current.size() - start < text.size()) return false;
    if (current.substr(start, text.size()) != text) return false;
    if (!whole_line) return true;
    const std::size_t end = start + text.size();
    // Equal bytes are not enough for a line: "* A" captured at [0, 3) still matches when the line
    // has become "* AB", but the byte at 3 is then "B" and the place no longer holds.
    const bool starts_line = start == 0 || current[start - 1] == '\n';
    const bool ends_line = end == current.size() || current[end] == '\n' || current[end] == '\r';
    return starts_line && ends_line;
}

std::optional<EditorSnapshot> snapshot_editor(const OrgCommandContext& context, const platform::App& app) {
    auto editor = context.editor.upgrade();
    if (!editor) return std::nullopt;
    const org_editor::OrgEditor& e = editor->read(app);
    return EditorSnapshot{e.current_text(app), e.cursor_offset(app), e.selected_byte_range(app), e.document_serial(),
                          e.document_path()};
}

namespace {

// The answer arrives as a view and is copied into a string, since steps hand it on to others that
// run after this call. The window is not passed on; later steps find it again by its ID.
PromptCallback forward(AnswerStep on_answer) {
    return [on_answer = std::move(on_answer)](std::string_view answer, platform::Window&, platform::App& app) {
        on_answer(std::string(answer), app);
    };
}

}  // namespace

void ask(const OrgCommandContext& context, std::string label, std::optional<std::string> initial,
         std::optional<std::vector<std::string>> completions, AnswerStep on_answer, platform::App& app) {
    platform::Window* window = app.window(context.window);
    if (window == nullptr) return;
    (void)context.minibuffer.update(app, [&](Minibuffer& m, Minibuffer::Cx& cx) {
        // An absent list and an empty one differ: an empty list still opens the prompt with
        // completions.
        if (completions)
            m.prompt_with_completions(std::move(label), std::move(initial), std::move(*completions),
                                      forward(std::move(on_answer)), *window, cx);
        else
            m.prompt(std::move(label), std::move(initial), forward(std::move(on_answer)), *window, cx);
    });
}

void ask_single_key(const OrgCommandContext& context, std::string label, std::vector<std::string> keys,
                    AnswerStep on_answer, platform::App& app) {
    platform::Window* window = app.window(context.window);
    if (window == nullptr) return;
    (void)context.minibuffer.update(app, [&](Minibuffer& m, Minibuffer::Cx& cx) {
        m.prompt_single_key(std::move(label), std::move(keys), forward(std::move(on_answer)), *window, cx);
    });
}

void defer_step(const OrgCommandContext& context, std::function<void(platform::App&)> step, platform::App& app) {
    // The window is looked up when the step runs, not when it is queued, so one closed in between
    // drops the step.
    app.defer([window = context.window, step = std::move(step)](platform::App& a) {
        if (a.window(window) != nullptr) step(a);
    });
}

void show_message(const OrgCommandContext& context, std::string text, platform::App& app) {
    (void)context.minibuffer.update(app, [&](Minibuffer& m, Minibuffer::Cx& cx) { m.show_message(std::move(text), cx); });
}

bool with_editor(const OrgCommandContext& context, platform::App& app,
                 const std::function<void(org_editor::OrgEditor&, platform::Window&, org_editor::OrgEditor::Cx&)>& f) {
    platform::Window* window = app.window(context.window);
    if (window == nullptr) return false;
    // `f` has to run before this returns: callers pass lambdas that capture locals by reference
    // and read the results right afterwards.
    auto done = context.editor.update(app, [&](org_editor::OrgEditor& e, org_editor::OrgEditor::Cx& cx) { f(e, *window, cx); });
    return done.ok();
}

EditOutcome replace_whole_text(const OrgCommandContext& context, const CapturedPlace& place,
                               const WholeTextEdit& compute, platform::App& app) {
    // The outcome moves forward as the checks pass: `Cancelled` until the place holds, `Unchanged`
    // until a different text is computed, then `Replaced`.
    EditOutcome outcome = EditOutcome::Cancelled;
    const bool ran = with_editor(context, app, [&](org_editor::OrgEditor& e, platform::Window& w, org_editor::OrgEditor::Cx& cx) {
        const std::string current = e.current_text(cx.app());
        if (!place.holds(e.document_serial(), current)) return;
        outcome = EditOutcome::Unchanged;
        std::optional<std::string> next = compute(current);
        // An absent result and an equal text both end without an edit, so undo gets no step that
        // changes nothing.
        if (!next || *next == current) return;
        e.replace_range(0, current.size(), *next, w, cx);
        outcome = EditOutcome::Replaced;
    });
    // The message is meant for a changed buffer only. If the editor or window was gone, the result
    // is also `Cancelled`, but nothing is shown.
    if (ran && outcome == EditOutcome::Cancelled) show_message(context, std::string(buffer_changed_message), app);
    return ran ? outcome : EditOutcome::Cancelled;
}

std::string match_count(std::size_t n) { return fmt::format("{} match{}", n, n == 1 ? "" : "es"); }

}  // namespace quorvel
