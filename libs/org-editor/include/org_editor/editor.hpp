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
#include "component/date_picker.hpp"
#include "org_core/document.hpp"
#include "org_core/sub_super_mode.hpp"
#include "org_editor/decoration_state.hpp"
#include "org_editor/file_view_state.hpp"
#include "org_editor/global_visibility.hpp"
#include "org_editor/timestamp.hpp"
#include "platform/app.hpp"
#include "platform/result.hpp"
#include "platform/subscription.hpp"
#include "platform/task.hpp"
#include "platform/window.hpp"

namespace org_editor {

using Path = document::Path;

// A place saved before a jump: the note (none for an untitled one) and the
// cursor's byte offset in it.
struct Mark {
    std::optional<Path> file;
    std::size_t offset = 0;
    bool operator==(const Mark&) const = default;
};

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
    // Markdown files are imported (`MarkdownImport::Open`). A read failure
    // changes nothing but the captured view state of the outgoing file.
    platform::Result<void> open_file(const Path& path, platform::Window& window, Cx& cx);
    enum class MarkdownImport {
        // The import command: always a new note, dirty until the caller saves it.
        Import,
        // Opening the file: the note an earlier open made from the same text
        // is opened again; else the conversion is shown clean, so nothing is
        // written unless the user edits or saves it.
        Open,
    };
    // Shows the converted file as an Org document next to it ("x.org", else
    // "x_imported.org", "x_imported_2.org", ...); writes nothing.
    platform::Result<void> import_markdown(const Path& path, platform::Window& window, Cx& cx,
                                           MarkdownImport how = MarkdownImport::Import);
    // Aligns tags (setting `tags_column`, 0 = never), stamps a LAST_MODIFIED
    // line when the text has one, then writes. Both are undoable edits, which
    // stay when the write fails. A clean document whose file still holds its
    // text writes nothing and changes nothing. With `SaveGuard::Checked` a
    // file changed or removed by another program since it was read or written
    // is left alone ("{name} changed on disk", "{name} is no longer on disk").
    platform::Result<void> save(Cx& cx, document::SaveGuard guard = document::SaveGuard::Checked);
    // The file at the document's path against the version last read or written (a stat; a read only when it moved).
    document::DiskChange check_disk() { return document_.check_disk(); }
    // Reads the file again into a clean document: the text becomes the file's
    // (one undoable edit), the cursor keeps its line and column as near as the
    // new text allows. The file must be readable UTF-8 within the line limit.
    platform::Result<void> revert_from_disk(Cx& cx);
    // Once per change found on disk while there are unsaved edits: true the
    // first time (the caller says so), false after, until the next save, revert or open.
    bool take_disk_change_notice() { return !std::exchange(disk_change_said_, true); }
    // Up to this many heading lines a save realigns are edited one by one; more
    // are replaced as one span, which costs less on a large note.
    static constexpr std::size_t max_tag_line_edits = 64;
    platform::Result<void> save_as(const Path& path, Cx& cx);
    // The open file was renamed on disk: the document takes the new path
    // without writing (its edits and dirty flag stay), the new path becomes
    // the last opened file, and an autosave file of the old name moves along.
    void follow_rename(const Path& path, Cx& cx);
    // Writes the autosave file of a dirty document that has a path, its
    // LAST_MODIFIED line stamped in that copy only; a failure is logged, and
    // said through `EditorMessages` unless the last attempt failed the same way.
    void do_autosave(Cx& cx);
    // One counted edit: autosaves at the 300th, and moves the idle autosave to
    // 30 seconds from now.
    void on_edit(Cx& cx);
    // The two autosave thresholds; only tests of the program change them.
    struct AutosaveLimits {
        std::uint64_t edits = autosave_edit_count;
        std::chrono::milliseconds idle = autosave_idle;
    };
    void set_autosave_limits(AutosaveLimits limits) { autosave_limits_ = limits; }
    const AutosaveLimits& autosave_limits() const { return autosave_limits_; }
    // The document takes the input's text; then the decorations follow it.
    void sync_from_editor(Cx& cx);

    // ---- decorations (decorations.hpp). Each pass stores its lists in the
    // input from the analysis of the current text that `sync_from_editor`
    // keeps, stores nothing when a list is unchanged, and notifies only when
    // something changed. Cursor moves and fade steps reuse the cached spans.
    void update_line_indents(Cx& cx);
    void update_block_formatting(Cx& cx);
    void update_metadata_fold_range(Cx& cx);
    // Highlights and hidden ranges for the cursor, with the marker fade; ends
    // with the formula markers.
    void update_inline_emphasis(Cx& cx);
    void update_formula_gutter_markers(Cx& cx);
    // A click on a formula marker: recalculates the table above that line; a
    // failure colours the marker until the next edit.
    void handle_tblfm_icon_click(std::size_t offset, Cx& cx);
    const std::vector<ByteRange>& hidden_markers() const { return decorations_.hidden_markers; }
    const std::optional<MarkerFade>& marker_fade() const { return decorations_.marker_fade; }
    const std::set<std::size_t>& failed_formula_lines() const { return decorations_.failed_formula_lines; }
    std::uint64_t decoration_analyses() const { return decorations_.analysis_runs; }
    // A background analysis is running or wanted.
    bool decorations_pending() const { return decorations_.background_running || decorations_.background_wanted; }

    // ---- the edit contract (offsets are byte offsets on character boundaries)
    void apply_edit(std::string_view text, std::size_t cursor, platform::Window& window, Cx& cx);
    void apply_org_edit(std::string_view text, std::size_t cursor, platform::Window& window, Cx& cx) {
        apply_edit(text, cursor, window, cx);
    }
    void replace_range(std::size_t start, std::size_t end, std::string_view replacement, platform::Window& window,
                       Cx& cx);
    void insert_text(std::string_view text, platform::Window& window, Cx& cx);
    // Whether a paste of the clipboard over the selection must be refused
    // because it would make a line longer than the editor opens; says so
    // (editor_messages.hpp) when it is.
    bool refuse_long_paste(Cx& cx);
    // No edit: collapses to a cursor at the offset (clamped to the text),
    // scrolls it into view and focuses the input.
    void move_cursor_to(std::size_t offset, platform::Window& window, Cx& cx);
    // Saves the cursor with the note it is in, so going back after a jump
    // into another note returns to this one.
    void push_mark_ring(Cx& cx);
    // The newest mark, taken off the ring; none when it is empty.
    std::optional<Mark> pop_mark_ring();

    // ---- outline visibility
    void apply_global_visibility(GlobalVisibility state, Cx& cx);
    // Every heading deeper than `level` folded, everything else open; the
    // state becomes `Contents`, so the next cycle shows all.
    void apply_global_visibility_to_level(std::int64_t level, Cx& cx);
    // Applies a visibility read from "#+STARTUP:" once the input has fold
    // candidates; the input's observer calls it.
    void apply_pending_startup_visibility(Cx& cx);

    // ---- view and events (src/view/)
    struct DatePickerSnapshot {
        std::string text;
        std::size_t cursor = 0;
        bool operator==(const DatePickerSnapshot&) const = default;
    };
    // The code editor filling its parent, the action listeners of the
    // commands the editor handles, and the kit's date picker in an overlay at
    // `date_picker_position` while the timestamp prompt is open.
    platform::AnyElement render(platform::Window& window, Cx& cx);
    // Inserts the picker's date as an active timestamp at the cursor (nothing
    // without a date) and closes the picker.
    void commit_date_picker(platform::Window& window, Cx& cx);
    // The timestamp prompt: keeps the text and cursor, sets the picker to
    // today, places it 8 px below the cursor's line and opens it.
    void open_date_picker(platform::Window& window, Cx& cx);
    // The timestamp prompt's picker: its date, its own popup's open flag.
    const platform::Entity<component::DatePickerState>& date_picker() const { return date_picker_; }
    bool date_picker_open() const { return date_picker_open_; }
    const std::optional<DatePickerSnapshot>& date_picker_snapshot() const { return date_picker_snapshot_; }
    platform::Point date_picker_position() const { return date_picker_position_; }

    // ---- accessors
    std::string current_text(const platform::App& app) const;
    std::string display_name() const { return document_.display_name(); }
    std::size_t cursor_offset(const platform::App& app) const;
    std::pair<std::size_t, std::size_t> selected_byte_range(const platform::App& app) const;
    std::optional<Path> document_path() const { return document_.file_path; }
    // Changes whenever the editor shows another document (an open, an import,
    // a new note), never on edits or saves: work that finishes later checks
    // that it still acts on the document it started on.
    std::uint64_t document_serial() const { return document_serial_; }
    // Grows with every change of the text (an edit, an undo, another
    // document): a view that shows the text checks it instead of comparing texts.
    std::uint64_t text_changes() const { return text_changes_; }
    void focus(platform::Window& window, Cx& cx);

    const document::OrgDocument& document() const { return document_; }
    // The note's file may not be written (mode 444, another user's): the
    // input takes no text, the edit contract refuses every change and says
    // "a.org is read-only", and a save writes nothing.
    bool read_only() const { return read_only_; }
    // Says "a.org is read-only" through `EditorMessages` when the note is.
    bool refuse_read_only(platform::App& app) const;
    // The text was opened from a newer autosave file and has been neither
    // edited nor saved since: its changes are the autosave's, not the user's
    // choice yet, so a switch or quit leaves them in the autosave file
    // rather than writing them into the note unasked.
    bool recovered_unedited() const { return recovered_unedited_; }
    const platform::Entity<Input>& input() const { return input_; }
    const std::vector<Mark>& mark_ring() const { return mark_ring_; }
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
    // Lines wrap at the editor's edge, or run on and scroll sideways; the
    // cursor keeps its place in the text.
    void set_soft_wrap_value(bool on, Cx& cx);
    void set_hide_emphasis_markers(bool on, Cx& cx);
    void set_use_sub_superscripts(org_ops::SubSuperMode mode, Cx& cx);

private:
    OrgEditor() = default;

    // The new document and text of an open or import: the input shows the text,
    // the count and the idle autosave start afresh.
    // `text` is the document's text, taken out of it once by the caller.
    void show_document(document::OrgDocument document, const std::string& text, Cx& cx);
    // Replaces the text as one undoable edit, the cursor kept at its line and
    // column (the stamp of save).
    void replace_whole_text_keeping_cursor(const std::string& text, Cx& cx);
    // Realigns the tag blocks that stand off `column`, editing only their lines
    // (up to max_tag_line_edits of them; more in one replacement, folds kept).
    void align_tags_in_place(std::size_t column, Cx& cx);
    void reset_autosave();
    // The flag and the input's own, which then takes no text.
    void set_read_only(bool on, Cx& cx);
    // Changes the input's view, then repaints both.
    void update_input_view(Cx& cx, const std::function<void(input::TextViewState&)>& change);

    // ---- decoration plumbing (src/decorations/)
    // Analyses the text (at once, or in the background when it is large) and
    // stores every list; `replaced` says the text was set anew, not edited.
    // `whole`, when the caller holds the input's text as one string, spares a copy of it.
    void refresh_decorations(bool replaced, Cx& cx, const std::string* whole = nullptr);
    void install_decoration_lists(DecorationLists lists, Cx& cx);
    void move_decorations_through_edits(Cx& cx);
    void start_background_decorations(Cx& cx);
    // The options of a pass; the index's answers for the document's links are
    // made again only when the index or the document changed.
    DecorationOptions decoration_options(const platform::App& app);
    // The notes folder's index changed: links it now knows are drawn anew.
    void on_note_links_changed(Cx& cx);
    // The input notified: a pass only when the cursor head or the hiding flag changed.
    void on_input_notified(Cx& cx);
    void request_fade_frame(Cx& cx);
    // The input's observer of edits, which fills the journal.
    void watch_input_edits(Cx& cx);

    // ---- events (src/view/)
    void on_input_event(const input::InputEvent& event, Cx& cx);
    // Enter with the picker open: takes back Enter's line break, then commits.
    void commit_on_enter(Cx& cx);
    // The date written at the cursor, or as the date of the timestamp there.
    void put_timestamp(const CalendarDate& date, platform::Window& window, Cx& cx);
    void on_date_chosen(std::optional<CalendarDate> date, Cx& cx);
    void on_date_picker_changed(Cx& cx);
    // After a left release outside the prompt's box: the prompt closes,
    // keeping its snapshot, unless the release landed in the picker's popup.
    void on_release_outside_date_picker(Cx& cx);
    void focus_back_from_date_picker(Cx& cx);
    // The picker's state, its event and its observer, kept in `subscriptions_`.
    void make_date_picker(platform::Window& window, Cx& cx);

    document::OrgDocument document_;
    std::vector<Mark> mark_ring_;
    std::vector<platform::Subscription> subscriptions_;
    platform::Task<void> autosave_task_;
    platform::Entity<Input> input_;
    std::map<Path, FileViewState> file_view_states_;
    std::uint64_t edit_count_ = 0;
    AutosaveLimits autosave_limits_;
    std::uint64_t document_serial_ = 0;
    std::uint64_t text_changes_ = 0;
    bool recovered_unedited_ = false;
    // The user has been told that the file changed on disk under unsaved edits.
    bool disk_change_said_ = false;
    bool read_only_ = false;
    // Why the last autosave failed; empty after one that worked.
    std::string autosave_failure_;
    bool line_numbers_ = false;
    bool hide_emphasis_markers_ = false;
    bool pretty_entities_ = true;
    GlobalVisibility global_visibility_ = GlobalVisibility::ShowAll;
    org_ops::SubSuperMode sub_superscript_mode_ = org_ops::SubSuperMode::All;
    std::optional<GlobalVisibility> pending_startup_visibility_;
    DecorationState decorations_;
    platform::Entity<component::DatePickerState> date_picker_;
    std::optional<DatePickerSnapshot> date_picker_snapshot_;
    // While the picker is open: the text before the input's latest change,
    // so that Enter takes back exactly the line break it put in, nothing else.
    std::optional<platform::Rope> text_before_last_change_;
    platform::Point date_picker_position_;
    bool date_picker_open_ = false;
    // The window the editor was made in: its event handlers have none of their own.
    platform::Window* window_ = nullptr;
    platform::Task<void> id_lookup_task_;
};

}  // namespace org_editor
