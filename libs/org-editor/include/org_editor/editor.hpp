#pragma once
// The Org editor of the main window: one Org document at a time in a
// code-editor input. It owns the open `OrgDocument`, the input entity (text,
// cursor, selections, undo history, folds), the per-file view states of the
// run, the mark ring and the autosave counter and timer.
//
// Every command changes the text through the edit contract: a whole new text
// and a cursor offset, applied as one undoable edit of the changed span
// (`apply_edit`), or a cursor move (`move_cursor_to`). The document follows the
// input after every change (`sync_from_editor`), becomes dirty when its text
// differs from the last save, and is autosaved beside its file after 300
// counted edits or 30 seconds after the last one; `save` aligns tags and stamps
// a LAST_MODIFIED line first.
//
// The editor emits no events of its own: the shell observes it, and every
// change of interest ends with a notification. Everything runs on the UI
// thread; the idle autosave is a foreground task holding a weak handle.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/input/state.hpp"
#include "org_core/document.hpp"
#include "org_core/sub_super_mode.hpp"
#include "org_editor/file_view_state.hpp"
#include "org_editor/global_visibility.hpp"
#include "org_editor/timestamp_picker.hpp"
#include "platform/app.hpp"
#include "platform/result.hpp"
#include "platform/subscription.hpp"
#include "platform/task.hpp"
#include "platform/window.hpp"

namespace org_editor {

using Path = document::Path;

class OrgEditor {
public:
    using Cx = platform::Context<OrgEditor>;
    using Input = input::InputBaseState<input::EditorMode>;

    static constexpr std::size_t mark_ring_capacity = 16;
    static constexpr std::uint64_t autosave_edit_count = 300;
    static constexpr std::chrono::seconds autosave_idle{30};
    // The node kinds whose ranges the input offers as folds.
    static const std::vector<std::string>& fold_node_kinds();

    // Builds the editor inside `App::new_entity`: reads the settings, creates the
    // input (language "org", Org completion) and subscribes to it.
    static OrgEditor make(platform::Window& window, Cx& cx);

    OrgEditor(OrgEditor&&) noexcept = default;
    OrgEditor& operator=(OrgEditor&&) noexcept = default;

    // ---- document lifecycle
    // Markdown files are imported. A read failure changes nothing but the
    // captured view state of the outgoing file.
    platform::Result<void> open_file(const Path& path, platform::Window& window, Cx& cx);
    // Shows the converted file as an unsaved Org document next to it
    // ("x.org", else "x_imported.org", "x_imported_2.org", ...); writes nothing.
    platform::Result<void> import_markdown(const Path& path, platform::Window& window, Cx& cx);
    // Aligns tags (setting `tags_column`, 0 = never), stamps a LAST_MODIFIED
    // line when the text has one, then writes. Both are undoable edits, which
    // stay when the write fails.
    platform::Result<void> save(Cx& cx);
    platform::Result<void> save_as(const Path& path, Cx& cx);
    // Writes the autosave file of a dirty document that has a path, its
    // LAST_MODIFIED line stamped in that copy only; failures are logged.
    void do_autosave(Cx& cx);
    // One counted edit: autosaves at the 300th, and moves the idle autosave to
    // 30 seconds from now.
    void on_edit(Cx& cx);
    // The document takes the input's text.
    void sync_from_editor(Cx& cx);

    // ---- the edit contract (offsets are byte offsets on character boundaries)
    void apply_edit(std::string_view text, std::size_t cursor, platform::Window& window, Cx& cx);
    void apply_org_edit(std::string_view text, std::size_t cursor, platform::Window& window, Cx& cx) {
        apply_edit(text, cursor, window, cx);
    }
    void replace_range(std::size_t start, std::size_t end, std::string_view replacement, platform::Window& window,
                       Cx& cx);
    void insert_text(std::string_view text, platform::Window& window, Cx& cx);
    // No edit: collapses to a cursor at the offset (clamped to the text),
    // scrolls it into view and focuses the input.
    void move_cursor_to(std::size_t offset, platform::Window& window, Cx& cx);
    void push_mark_ring(Cx& cx);
    // The newest mark, taken off the ring; none when it is empty.
    std::optional<std::size_t> pop_mark_ring();

    // ---- outline visibility
    void apply_global_visibility(GlobalVisibility state, Cx& cx);
    // Every heading deeper than `level` folded, everything else open; the
    // state becomes `Contents`, so the next cycle shows all.
    void apply_global_visibility_to_level(std::int64_t level, Cx& cx);
    // Applies a visibility read from "#+STARTUP:" once the input has fold
    // candidates; the input's observer calls it.
    void apply_pending_startup_visibility(Cx& cx);

    // ---- accessors
    std::string current_text(const platform::App& app) const;
    std::string display_name() const { return document_.display_name(); }
    std::size_t cursor_offset(const platform::App& app) const;
    std::pair<std::size_t, std::size_t> selected_byte_range(const platform::App& app) const;
    std::optional<Path> document_path() const { return document_.file_path; }
    void focus(platform::Window& window, Cx& cx);

    const document::OrgDocument& document() const { return document_; }
    const platform::Entity<Input>& input() const { return input_; }
    const std::vector<std::size_t>& mark_ring() const { return mark_ring_; }
    const std::map<Path, FileViewState>& file_view_states() const { return file_view_states_; }
    std::uint64_t edit_count() const { return edit_count_; }
    bool autosave_pending() const { return !autosave_task_.is_empty() && !autosave_task_.is_ready(); }
    GlobalVisibility global_visibility() const { return global_visibility_; }
    std::optional<GlobalVisibility> pending_startup_visibility() const { return pending_startup_visibility_; }
    bool line_numbers() const { return line_numbers_; }
    bool hide_emphasis_markers() const { return hide_emphasis_markers_; }
    bool pretty_entities() const { return pretty_entities_; }
    org_ops::SubSuperMode sub_superscript_mode() const { return sub_superscript_mode_; }

    // ---- state of the commands
    // Start offsets of "#+TBLFM:" lines whose last recalculation from the gutter
    // gave nothing; every edit clears them.
    const std::set<std::size_t>& failed_formula_lines() const { return failed_formula_lines_; }
    void set_formula_line_failed(std::size_t line_start, bool failed);
    const DatePickerPrompt& date_picker_prompt() const { return date_picker_prompt_; }
    DatePickerPrompt& date_picker_prompt_mut() { return date_picker_prompt_; }
    TimestampPicker* timestamp_picker() const { return timestamp_picker_.get(); }
    void set_timestamp_picker(std::shared_ptr<TimestampPicker> picker) { timestamp_picker_ = std::move(picker); }
    // The background ID lookup of a followed link; a newer one replaces and so
    // cancels it.
    void set_id_lookup(platform::Task<void> task) { id_lookup_task_ = std::move(task); }
    bool id_lookup_pending() const { return !id_lookup_task_.is_empty() && !id_lookup_task_.is_ready(); }

    // ---- display switches (each but toggle_animations answers the new value)
    bool toggle_line_numbers(Cx& cx);
    bool toggle_focus_mode(Cx& cx);
    bool toggle_syntax_highlighting(Cx& cx);
    void toggle_animations(Cx& cx);
    void set_line_numbers_value(bool on, Cx& cx);
    void set_focus_mode_value(bool on, Cx& cx);
    void set_animations_value(bool on, Cx& cx);
    void set_syntax_highlighting_value(bool on, Cx& cx);
    void set_hide_emphasis_markers(bool on, Cx& cx);
    void set_use_sub_superscripts(org_ops::SubSuperMode mode, Cx& cx);

private:
    OrgEditor() = default;

    // The new document and text of an open or import: the input shows the text,
    // the count and the idle autosave start afresh.
    void show_document(document::OrgDocument document, Cx& cx);
    // Replaces the text as one undoable edit, the cursor at the same offset's
    // line and column in the new text (tag alignment and the stamp of save).
    void replace_whole_text_keeping_cursor(const std::string& text, Cx& cx);
    void reset_autosave();
    // Changes the input's view, then repaints both.
    void update_input_view(Cx& cx, const std::function<void(input::TextViewState&)>& change);

    document::OrgDocument document_;
    std::vector<std::size_t> mark_ring_;
    std::vector<platform::Subscription> subscriptions_;
    platform::Task<void> autosave_task_;
    platform::Entity<Input> input_;
    std::map<Path, FileViewState> file_view_states_;
    std::uint64_t edit_count_ = 0;
    bool line_numbers_ = false;
    bool hide_emphasis_markers_ = false;
    bool pretty_entities_ = true;
    GlobalVisibility global_visibility_ = GlobalVisibility::ShowAll;
    org_ops::SubSuperMode sub_superscript_mode_ = org_ops::SubSuperMode::All;
    std::optional<GlobalVisibility> pending_startup_visibility_;
    std::set<std::size_t> failed_formula_lines_;
    DatePickerPrompt date_picker_prompt_;
    std::shared_ptr<TimestampPicker> timestamp_picker_;
    platform::Task<void> id_lookup_task_;
};

}  // namespace org_editor
