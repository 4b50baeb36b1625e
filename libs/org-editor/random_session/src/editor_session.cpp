/*
 * Runs a headless app with two editors on one window: a random note is written into a temporary
 * home and opened in the first editor, then a loop alternates `step`, which draws one action and
 * checks the changes it recorded, with `check_after_step`, which checks the state it left. The
 * note and the steps draw from the same `Choices`, so adding, dropping or reordering a draw
 * changes what a given seed or input replays. A broken check only stores a message in the shared
 * report; the callers have to return or test `failure` themselves. When nothing failed, the note
 * is saved and opened in the second editor for a last comparison.
 */
#include "org_editor_random/editor_session.hpp"

#include <cstdlib>
#include <memory>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "base/input/editor/extensions.hpp"
#include "base/input/text_view.hpp"
#include "org_core/file_form.hpp"
#include "org_core/settings.hpp"
#include "org_editor/action_handlers.hpp"
#include "org_editor/editor.hpp"
#include "org_editor/org_highlight.hpp"
#include "org_editor_random/random_note.hpp"
#include "platform/div.hpp"
#include "platform/fs.hpp"
#include "platform/test_app.hpp"
#include "platform/unicode.hpp"

namespace org_editor_random {

namespace {

using org_editor::OrgEditor;
using Input = OrgEditor::Input;
using Path = platform::fs::Path;

// A string for a step's line: control characters and long texts shortened.
std::string shown(std::string_view text) {
    std::string out;
    // The limit of 40 counts bytes of the input, before the escapes make the output longer.
    for (char ch : text.substr(0, 40)) {
        if (ch == '\n') out += "\\n";
        else if (ch == '\r') out += "\\r";
        else if (ch == '\t') out += "\\t";
        else out += ch;
    }
    if (text.size() > 40) out += "…";
    return out;
}

// HOME in a fresh temporary folder for as long as it lives.
class TemporaryHome {
public:
    // HOME is remembered before the folder is created, so the destructor restores it even when
    // creation fails. In that case HOME keeps its old value and `dir()` is null, which
    // `Session::run` tests first.
    TemporaryHome() {
        if (const char* old = std::getenv("HOME")) saved_ = old;
        auto dir = platform::fs::TempDir::create("org-editor-session");
        if (!dir.ok()) return;
        dir_.emplace(std::move(dir).value());
        ::setenv("HOME", dir_->path().c_str(), 1);
    }
    // The body runs before the members are destroyed, so HOME no longer names the folder by the
    // time `dir_` goes. A HOME that was not set is unset again, not left as an empty string.
    ~TemporaryHome() {
        if (saved_) ::setenv("HOME", saved_->c_str(), 1);
        else ::unsetenv("HOME");
    }
    TemporaryHome(const TemporaryHome&) = delete;
    TemporaryHome& operator=(const TemporaryHome&) = delete;
    const platform::fs::TempDir* dir() const { return dir_ ? &*dir_ : nullptr; }

private:
    std::optional<std::string> saved_;
    std::optional<platform::fs::TempDir> dir_;
};

// The text as the undo history's changes leave it, each change checked
// against the text it replaces; none when one does not match.
std::optional<std::string> replay(std::string text, const std::vector<input::Change>& changes) {
    // Each range counts in the text as the earlier changes left it, so the order matters. From
    // "abc", replacing 1..2 ("b") with "XY" gives "aXYc", and the next change's offsets refer to
    // those four bytes.
    for (const auto& change : changes) {
        const auto& range = change.old_range;
        // Must come before the comparison below: `substr` throws for a start past the end, and a
        // reversed range would wrap the unsigned length.
        if (range.start > range.end || range.end > text.size()) return std::nullopt;
        if (std::string_view(text).substr(range.start, range.end - range.start) != change.old_text) return std::nullopt;
        text.replace(range.start, range.end - range.start, change.new_text);
    }
    return text;
}

// The changes a step added to the history: new entries, or new changes merged
// into the entry that was on top. None when the history lost entries it had.
std::optional<std::vector<input::Change>> added_changes(const std::vector<input::UndoTransaction>& before,
                                                        const std::vector<input::UndoTransaction>& after) {
    // Counts the leading entries that are equal in both histories; only their changes are
    // compared. With [A, B] before and [A, B, C] after it reaches 2, and only C's changes are
    // returned.
    std::size_t same = 0;
    while (same < before.size() && same < after.size() && before[same].changes == after[same].changes) ++same;
    std::vector<input::Change> added;
    // An old entry is missing or different. [A, B] becoming [A, B+c] stops at 1 and yields just c;
    // [A, B] becoming [A] or [X, B] yields none.
    if (same < before.size()) {
        // Only the top entry may differ, and only by growing.
        if (same + 1 != before.size() || same >= after.size()) return std::nullopt;
        const auto& old_changes = before[same].changes;
        const auto& new_changes = after[same].changes;
        // The size test guards `std::equal`, which reads as many elements from the new list as the
        // old one holds.
        if (new_changes.size() < old_changes.size() ||
            !std::equal(old_changes.begin(), old_changes.end(), new_changes.begin()))
            return std::nullopt;
        added.insert(added.end(), new_changes.begin() + static_cast<std::ptrdiff_t>(old_changes.size()),
                     new_changes.end());
        // The grown entry has been dealt with, so the loop below takes only entries that are
        // wholly new.
        ++same;
    }
    for (std::size_t i = same; i < after.size(); ++i)
        added.insert(added.end(), after[i].changes.begin(), after[i].changes.end());
    return added;
}

// One session's state and checks. It borrows the choices, options and report, which must outlive
// it, and is meant for a single `run`.
class Session {
public:
    Session(Choices& choices, const SessionOptions& options, SessionReport& report)
        : choices_(choices), options_(options), report_(report) {}

    void run();

private:
    // Hands back whatever `f` returns, which is how the results of `open_file` and `save` reach
    // the checks. It does not run the queued work; callers do that with `run_until_parked` or
    // `settle`.
    template <class F>
    auto with_editor(F&& f) {
        return editor_->update(t_.app, [&](OrgEditor& e, OrgEditor::Cx& cx) { return f(e, cx); });
    }
    // Edits go through `Input::edit` instead of touching the core directly, and the work they
    // queue has run before this returns, so the next read of the editor sees the outcome.
    template <class F>
    void with_core(F&& f) {
        const auto& input = editor_->read(t_.app).input();
        input.update(t_.app, [&](Input& s, Input::Cx& cx) { s.edit(cx, [&](input::InputCore& core) { f(core); }); });
        t_.run_until_parked();
    }
    // What a frame does for the editor: the input's render step (fold candidates, rows).
    void settle() {
        const auto& input = editor_->read(t_.app).input();
        input.update(t_.app, [](Input& s, Input::Cx& cx) {
            s.render_step(cx);
            cx.notify();
        });
        t_.run_until_parked();
    }
    const Input& input_state() const { return editor_->read(t_.app).input().read(t_.app); }
    std::string text() const { return editor_->read(t_.app).current_text(t_.app); }
    // A reference into the live undo stack: the next edit may change it, so copy it to compare
    // across a step.
    const std::vector<input::UndoTransaction>& history() const {
        return input_state().core().undo_manager.undo_stack();
    }

    // Keeps the first message; later ones are dropped, so the report names the check that broke
    // first.
    void fail(std::string what) {
        if (!report_.failure) report_.failure = std::move(what);
    }
    void log(std::string line) { report_.steps.push_back(std::move(line)); }

    // A character boundary of the text near `offset`, never inside CR LF.
    std::size_t boundary(std::string_view text, std::size_t offset) const {
        // Clamped first, then moved back to the start of a character. In "a\r\nb", offset 2 lies
        // between CR and LF and becomes 1.
        offset = platform::unicode::floor_char_boundary(text, std::min(offset, text.size()));
        if (offset > 0 && offset < text.size() && text[offset - 1] == '\r' && text[offset] == '\n') --offset;
        return offset;
    }
    // The extra 1 makes the end of the text a possible result, and lets an empty text give 0.
    std::size_t random_offset(std::string_view text) { return boundary(text, choices_.below(text.size() + 1)); }

    // Draws one action, logs it before running it so that a failing step is in the report too,
    // lets the editor settle, and then compares the new history entries with the change of the
    // text.
    void step() {
        const std::string before = text();
        // A copy on purpose: `history()` refers to the live stack, which the step is about to
        // change.
        auto history_before = history();
        const auto& actions = org_editor::handled_actions();
        bool history_step = false;  // undo and redo: checked by the round trip below
        // The case labels are weights out of 20: 8 for the editor's actions, 3 for typing, 1 for
        // deleting, 2 for selecting, 2 for undo, 1 for redo, 1 for folds, and 2 for saving, one of
        // which commits the date picker when it is open.
        switch (choices_.below(20)) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 4:
        case 5:
        case 6:
        case 7: {
            const auto& entry = actions[choices_.below(actions.size())];
            log(fmt::format("action {} at {}", entry.name, editor_->read(t_.app).cursor_offset(t_.app)));
            with_editor([&](OrgEditor& e, OrgEditor::Cx& cx) { entry.handler(e, *window_, cx); });
            t_.run_until_parked();
            break;
        }
        case 8:
        case 9:
        case 10: {
            const std::string typed = random_typing(choices_);
            log(fmt::format("type \"{}\"", shown(typed)));
            with_core([&](input::InputCore& core) { core.replace_text_in_range(std::nullopt, typed); });
            break;
        }
        case 11: {
            const std::size_t kind = choices_.below(4);
            static constexpr const char* kNames[] = {"backspace", "delete", "delete word back", "delete to line end"};
            log(kNames[kind]);
            with_core([&](input::InputCore& core) {
                if (kind == 0) (void)core.backspace();
                else if (kind == 1) core.delete_forward();
                else if (kind == 2) core.delete_previous_word();
                else core.delete_to_end_of_line();
            });
            break;
        }
        case 12:
        case 13: {
            const std::size_t anchor = random_offset(before);
            // Half of the draws give a plain cursor. Otherwise the head may lie before the anchor,
            // so reversed ranges are passed on as well.
            const std::size_t head = choices_.one_in(2) ? anchor : random_offset(before);
            log(fmt::format("select {}..{}", anchor, head));
            with_core([&](input::InputCore& core) { core.set_selected_range(input::ByteRange{anchor, head}); });
            break;
        }
        case 14:
        case 15:
            // Undo takes entries off the stack, which `added_changes` would report as lost
            // history; redo puts back entries that no new edit made.
            history_step = true;
            log("undo");
            with_core([](input::InputCore& core) { core.undo(); });
            break;
        case 16:
            history_step = true;
            log("redo");
            with_core([](input::InputCore& core) { core.redo(); });
            break;
        case 17: {
            const std::size_t lines = input_state().core().text.line_count();
            const std::size_t line = choices_.below(lines);
            log(fmt::format("toggle fold at line {}", line));
            const auto& input = editor_->read(t_.app).input();
            input.update(t_.app, [&](Input& s, Input::Cx& cx) {
                input::toggle_fold_at_line(s.view, line, input::view_now(cx.app()));
                cx.notify();
            });
            t_.run_until_parked();
            break;
        }
        case 18:
            // An earlier action may have left the picker open; without it this case saves like the
            // default one.
            if (editor_->read(t_.app).date_picker_open()) {
                log("commit the date picker");
                with_editor([&](OrgEditor& e, OrgEditor::Cx& cx) { e.commit_date_picker(*window_, cx); });
                t_.run_until_parked();
            } else {
                log("save");
                save_and_check_file();
            }
            break;
        default:
            log("save");
            save_and_check_file();
            break;
        }
        // The render step runs before anything is compared, so changes it brings about count as
        // part of this step.
        settle();
        if (report_.failure) return;

        if (editor_->read(t_.app).document_serial() != serial_) {
            // A followed link showed another note: that one is the session's now.
            serial_ = editor_->read(t_.app).document_serial();
            // `before` and `history_before` belong to the note that was left, so the comparison
            // below would mean nothing. The new text becomes the one that undoing everything must
            // lead back to, which is why its history has to start empty.
            start_text_ = text();
            const auto& path = editor_->read(t_.app).document_path();
            if (path) path_ = *path;
            if (!history().empty()) fail("another note opened with an undo history");
            return;
        }
        if (history_step) return;
        const std::string after = text();
        auto added = added_changes(history_before, history());
        if (!added) return fail("the undo history lost entries it had");
        auto replayed = replay(before, *added);
        if (!replayed) return fail("a recorded change does not match the text it replaced");
        // Two ways to differ: the text stayed the same although the recorded changes alter it, or
        // it changed in a way the recorded changes do not produce.
        if (*replayed != after)
            fail(after == before ? "the recorded changes do not undo to the text"
                                 : "the text changed outside the ranges the step recorded");
    }

    // Checks the state after a step, cheapest promises first. With `undo_all` it also walks the
    // whole history back and forth, then leaves the text, the redo depth and the selection as they
    // were.
    void check_after_step(bool undo_all) {
        const std::string current = text();
        if (!platform::unicode::is_valid_utf8(current)) return fail("the text is not valid UTF-8");
        const std::size_t cursor = editor_->read(t_.app).cursor_offset(t_.app);
        if (cursor > current.size() || !platform::unicode::is_char_boundary(current, cursor))
            return fail(fmt::format("the cursor {} is not on a character boundary", cursor));
        if (editor_->read(t_.app).document().text() != current) return fail("the document lags behind the input");
        if (!undo_all) return;

        // Saved because undoing and redoing may move the cursor, and the next step should start
        // from where this one ended.
        const auto selection = editor_->read(t_.app).selected_byte_range(t_.app);
        const std::size_t depth = history().size();
        // The bound of depth + 1 ends the loop even if undo never empties the stack; the check
        // below then reports it.
        for (std::size_t i = 0; i < depth + 1 && !history().empty(); ++i)
            with_core([](input::InputCore& core) { core.undo(); });
        settle();
        if (!history().empty()) return fail("undo does not empty the history");
        if (text() != start_text_) return fail("undoing everything does not give back the opened text");
        // Redo as many steps as were undone; what the session had undone itself stays undone.
        const std::size_t redo_before = input_state().core().undo_manager.redo_stack().size() - depth;
        // With 3 entries to undo and 2 the session had already undone, the redo stack holds 5
        // after undoing all, so `redo_before` is 2. Three redos must bring the text back and leave
        // those 2.
        for (std::size_t i = 0; i < depth; ++i) with_core([](input::InputCore& core) { core.redo(); });
        settle();
        if (text() != current) return fail("redoing everything does not give back the text");
        if (input_state().core().undo_manager.redo_stack().size() != redo_before)
            return fail("redo lost what was left to redo");
        // The text equals `current` again, so the saved offsets still fit; `boundary` only moves
        // an end that stood between CR and LF.
        const std::string now = text();
        with_core([&](input::InputCore& core) {
            core.set_selected_range(input::ByteRange{boundary(now, selection.first), boundary(now, selection.second)});
        });
    }

    // Saves through the editor, then compares the bytes on disk with the buffer. Used both as a
    // random step and before the final reopening.
    void save_and_check_file() {
        auto saved = with_editor([](OrgEditor& e, OrgEditor::Cx& cx) { return e.save(cx); });
        t_.run_until_parked();
        if (!saved) return fail("the save failed: " + saved.error().full_message());
        const std::string buffer = text();
        auto on_disk = platform::fs::read_bytes(path_);
        if (!on_disk) return fail("the saved note cannot be read back");
        // The file keeps the line ends and mark it was opened with, whatever the commands inserted.
        const document::FileForm& form = editor_->read(t_.app).document().form;
        if (form != opened_form_) return fail("the save changed the file's line ends or byte-order mark");
        // The buffer is not compared directly: `file_bytes_of` first turns it into the bytes that
        // the file form calls for.
        if (*on_disk != document::file_bytes_of(buffer, form)) return fail("the file differs from the buffer after a save");
        if (editor_->read(t_.app).document().dirty) return fail("the document is dirty after a save");
    }

    // The save has to come first, because the second editor reads the note from disk, not from the
    // first editor.
    void check_save_and_reopen() {
        log("save and reopen");
        save_and_check_file();
        if (report_.failure) return;
        auto opened = reader_->update(t_.app, [&](OrgEditor& e, OrgEditor::Cx& cx) { return e.open_file(path_, *window_, cx); });
        t_.run_until_parked();
        if (!opened) return fail("the saved note does not reopen: " + opened.error().full_message());
        if (reader_->read(t_.app).current_text(t_.app) != text()) fail("the reopened note differs from the buffer");
    }

    Choices& choices_;
    const SessionOptions& options_;
    SessionReport& report_;
    // Declared before the app, window and editors: members are built in order and destroyed in
    // reverse, so HOME names the temporary folder during their whole life.
    TemporaryHome home_;
    platform::TestApp t_;
    std::unique_ptr<platform::Window> window_;
    std::optional<platform::Entity<OrgEditor>> editor_;
    std::optional<platform::Entity<OrgEditor>> reader_;
    Path path_;
    // What undoing everything must give; replaced when a step opens another note.
    std::string start_text_;
    document::FileForm opened_form_;
    // The serial of the document last seen; a different one after a step means the editor shows
    // another document.
    std::uint64_t serial_ = 0;
};

void Session::run() {
    // Nothing may be written before this test: without the folder HOME still has its old value,
    // and the default settings would not go to a temporary place.
    if (!home_.dir()) return fail("no temporary home folder");
    (void)settings::AppSettings::write_defaults_if_missing();
    org_highlight::register_language();
    window_ = t_.open_window([](platform::Window&, platform::App&) -> platform::AnyElement { return platform::div(); });
    editor_ = t_.app.new_entity<OrgEditor>([this](OrgEditor::Cx& cx) { return OrgEditor::make(*window_, cx); });
    reader_ = t_.app.new_entity<OrgEditor>([this](OrgEditor::Cx& cx) { return OrgEditor::make(*window_, cx); });
    with_editor([](OrgEditor& e, OrgEditor::Cx& cx) { e.set_animations_value(false, cx); });

    // The note uses up draws before the first step. A short fuzzer input can be spent here, and
    // then no step runs, only the save and reopen check.
    report_.note = random_note(choices_);
    path_ = home_.dir()->path() / "note.org";
    if (auto w = platform::fs::write_atomic(path_, report_.note); !w) return fail("cannot write the note");
    if (auto opened = with_editor([&](OrgEditor& e, OrgEditor::Cx& cx) { return e.open_file(path_, *window_, cx); });
        !opened)
        return fail("the note did not open: " + opened.error().full_message());
    settle();
    // Read after `settle`, so the baseline is the text the first step will start from.
    start_text_ = text();
    serial_ = editor_->read(t_.app).document_serial();
    opened_form_ = editor_->read(t_.app).document().form;
    // The baseline has to turn back into the exact file bytes, or every later comparison with the
    // file would start from a wrong premise.
    if (document::file_bytes_of(start_text_, opened_form_) != report_.note)
        return fail("the opened text differs from the file");

    // The source is tested between steps only. A step that runs out of bytes midway still
    // finishes, with each remaining draw giving 0.
    for (std::size_t i = 0; i < options_.steps && !report_.failure && !choices_.exhausted(); ++i) {
        step();
        if (report_.failure) break;
        check_after_step(options_.undo_all_every_step || i + 1 == options_.steps);
    }
    if (!report_.failure) check_save_and_reopen();
}

}  // namespace

std::string SessionReport::describe() const {
    std::string out = "note:\n" + note + "\n-- steps:\n";
    for (const auto& s : steps) out += "  " + s + "\n";
    if (failure) out += "-- failed: " + *failure + "\n";
    return out;
}

SessionReport run_editor_session(Choices& choices, const SessionOptions& options) {
    SessionReport report;
    {
        // The inner scope destroys the session, and with it restores HOME, before the report is
        // returned. The session writes to the report by reference, so the report is declared
        // outside.
        Session session(choices, options, report);
        session.run();
    }
    return report;
}

}  // namespace org_editor_random
