#pragma once
// What the Org commands of the main window carry from their first prompt to
// their last step: handles of the editor and the minibuffer, the window they
// run in and the main view's way of opening another file. Handles only, never
// references into the view, so a step that runs after the window closed or
// the editor was replaced does nothing.
//
// Also the shared steps of those commands: a prompt (its callback gets the
// answer as typed), a step deferred until the current update has ended, a
// message, and the check that a place captured when a command started still
// holds what it held, so an answer never lands on the wrong line or in another
// note ("Buffer changed; command cancelled"). UI thread only.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "minibuffer/minibuffer.hpp"
#include "org_editor/editor.hpp"
#include "paths/paths.hpp"
#include "platform/entity.hpp"
#include "platform/result.hpp"

namespace platform {
class App;
class Window;
}  // namespace platform

namespace quorvel {

// Opens a file in the editor without losing the shown document's edits.
using SwitchDocument = std::function<platform::Result<void>(const Path& path, platform::Window& window, platform::App& app)>;

struct OrgCommandContext {
    platform::WeakEntity<org_editor::OrgEditor> editor;
    platform::WeakEntity<Minibuffer> minibuffer;
    platform::WindowId window = 0;
    SwitchDocument switch_document;
};

inline constexpr std::string_view buffer_changed_message = "Buffer changed; command cancelled";
inline constexpr std::string_view not_on_heading_message = "Not on a heading";

// The editor as a command found it.
struct EditorSnapshot {
    std::string text;
    std::size_t cursor = 0;
    std::pair<std::size_t, std::size_t> selection;  // equal ends: no selection
    std::uint64_t document_serial = 0;
    std::optional<Path> document_path;
};

// Bytes of the text captured when a command started, with the document they
// belong to. `whole_line` asks that they also still form a whole line.
struct CapturedPlace {
    std::uint64_t document_serial = 0;
    std::size_t start = 0;
    std::string text;
    bool whole_line = false;

    // The line [start, end) of `snapshot`.
    static CapturedPlace line(const EditorSnapshot& snapshot, std::size_t start, std::size_t end);
    // The bytes [start, end) of `snapshot`.
    static CapturedPlace range(const EditorSnapshot& snapshot, std::size_t start, std::size_t end);
    // The editor shows the same document and `current` still holds the bytes at `start`.
    bool holds(std::uint64_t serial, std::string_view current) const;
};

// Absent once the editor is gone.
std::optional<EditorSnapshot> snapshot_editor(const OrgCommandContext& context, const platform::App& app);

// A line prompt in the context's window; `completions` absent: a plain prompt.
using AnswerStep = std::function<void(std::string answer, platform::App& app)>;
void ask(const OrgCommandContext& context, std::string label, std::optional<std::string> initial,
         std::optional<std::vector<std::string>> completions, AnswerStep on_answer, platform::App& app);
void ask_single_key(const OrgCommandContext& context, std::string label, std::vector<std::string> keys,
                    AnswerStep on_answer, platform::App& app);
// Runs `step` once the current update has ended, and only while the window exists.
void defer_step(const OrgCommandContext& context, std::function<void(platform::App& app)> step, platform::App& app);
void show_message(const OrgCommandContext& context, std::string text, platform::App& app);

// Runs `f(editor, window, cx)` in an update of the editor; false when the
// editor or the window is gone.
bool with_editor(const OrgCommandContext& context, platform::App& app,
                 const std::function<void(org_editor::OrgEditor&, platform::Window&, org_editor::OrgEditor::Cx&)>& f);

enum class EditOutcome { Cancelled, Unchanged, Replaced };
// Reads the editor's text T; while `place` holds in it, replaces all of T by
// `compute(T)` as one undoable edit when that gives a different text (the
// cursor ends after it). When the place no longer holds, nothing changes and
// the minibuffer says "Buffer changed; command cancelled".
using WholeTextEdit = std::function<std::optional<std::string>(const std::string& current)>;
EditOutcome replace_whole_text(const OrgCommandContext& context, const CapturedPlace& place,
                               const WholeTextEdit& compute, platform::App& app);

// "{n} match" / "{n} matches".
std::string match_count(std::size_t n);

}  // namespace quorvel
