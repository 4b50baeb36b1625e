// The "org" language's provider on the generated 1 MB note: the captures of a
// 60-line viewport and the fold ranges just after a one-character edit (the
// section-wise re-parse included; in a 10 MB note also the folds meeting the
// edited line alone), and a parse from cold for comparison.
// Then the editor's commands on that note, through the editor entity in a
// headless window: Tab in a 200-row table, moving a folded subtree among
// 2,000 folds, the outline cycled to contents, a tag sparse tree.
// Then the whole editor with the real text system in a 900 x 700 window: one
// typed character through edit, change event, sync, decorations, highlighting
// and the frame of the visible rows; a cursor move with hidden markers; a
// keystroke in a 64 KB note; opening the 1 MB note to its first frame; and the
// analysis alone that such a keystroke runs, on a note whose links lead to
// other notes by ID and by file.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>

#include "component/theme/theme.hpp"
#include "generated_org.hpp"
#include "org_core/org_ops.hpp"
#include "org_core/settings.hpp"
#include "org_core/tags.hpp"
#include "org_editor/action_handlers.hpp"
#include "org_editor/decorations.hpp"
#include "org_editor/note_links.hpp"
#include "org_editor/editor.hpp"
#include "org_editor/org_highlight.hpp"
#include "org_editor/syntax_provider.hpp"
#include "platform/accessibility.hpp"
#include "platform/div.hpp"
#include "platform/fs.hpp"
#include "platform/pango_text_system.hpp"
#include "platform/test_app.hpp"

namespace org_editor_bench {
namespace {

struct EditedNote {
    platform::Rope rope;
    std::size_t at = 0;  // where the character goes: inside a paragraph line mid-text
    std::size_t view_start = 0;
    std::size_t view_end = 0;
    bool inserted = false;

    explicit EditedNote(std::size_t size = 1 << 20) {
        const std::string text = generated_org(size);
        rope = platform::Rope(text);
        at = text.find("Some /italic/", text.size() / 2) + 5;
        const std::size_t line = rope.offset_to_line(at);
        view_start = rope.line_to_offset(line - 30);
        view_end = rope.line_to_offset(line + 30);
    }
    // Types or deletes one character, so the text keeps its size.
    void edit() {
        if (inserted) rope.remove(at, at + 1);
        else rope.insert(at, "x");
        inserted = !inserted;
    }
};

// Each iteration types or deletes one character, then asks the provider.
template <class Ask>
void after_each_edit(benchmark::State& state, const char* counter, Ask ask, std::size_t size = 1 << 20) {
    EditedNote note(size);
    org_highlight::OrgSyntaxProvider provider;
    benchmark::DoNotOptimize(ask(provider, note));
    std::size_t found = 0;
    for (auto _ : state) {
        note.edit();
        auto answer = ask(provider, note);
        found = answer.size();
        benchmark::DoNotOptimize(answer);
    }
    state.counters[counter] = static_cast<double>(found);
}

void BM_ViewportCapturesAfterEdit(benchmark::State& state) {
    after_each_edit(state, "captures", [](const org_highlight::OrgSyntaxProvider& p, const EditedNote& n) {
        return p.captures(n.rope, n.view_start, n.view_end);
    });
}
BENCHMARK(BM_ViewportCapturesAfterEdit)->Unit(benchmark::kMicrosecond);

void BM_FoldRangesAfterEdit(benchmark::State& state) {
    after_each_edit(state, "folds", [](const org_highlight::OrgSyntaxProvider& p, const EditedNote& n) {
        return p.fold_ranges(n.rope);
    });
}
BENCHMARK(BM_FoldRangesAfterEdit)->Unit(benchmark::kMicrosecond);

// The same in a 10 MB note: what grows with the note is the walk over its
// sections, not the search for where the texts differ.
void BM_FoldRangesAfterEditIn10MB(benchmark::State& state) {
    after_each_edit(
        state, "folds",
        [](const org_highlight::OrgSyntaxProvider& p, const EditedNote& n) { return p.fold_ranges(n.rope); },
        10 << 20);
}
BENCHMARK(BM_FoldRangesAfterEditIn10MB)->Unit(benchmark::kMicrosecond);

// What an edit of one line asks instead: the folds meeting that line, from
// the sections around it.
void BM_FoldRangesMeetingAnEditIn10MB(benchmark::State& state) {
    after_each_edit(
        state, "folds",
        [](const org_highlight::OrgSyntaxProvider& p, const EditedNote& n) {
            const std::size_t line = n.rope.offset_to_line(n.at);
            return p.fold_ranges_meeting(n.rope, line, line);
        },
        10 << 20);
}
BENCHMARK(BM_FoldRangesMeetingAnEditIn10MB)->Unit(benchmark::kMicrosecond);

// What an editor pays once the viewport's captures were taken after the edit.
void BM_FoldRangesOfTheEditedText(benchmark::State& state) {
    EditedNote note;
    org_highlight::OrgSyntaxProvider provider;
    note.edit();
    benchmark::DoNotOptimize(provider.captures(note.rope, note.view_start, note.view_end));
    for (auto _ : state) benchmark::DoNotOptimize(provider.fold_ranges(note.rope));
}
BENCHMARK(BM_FoldRangesOfTheEditedText)->Unit(benchmark::kMicrosecond);

void BM_ViewportCapturesFromCold(benchmark::State& state) {
    EditedNote note;
    for (auto _ : state) {
        org_highlight::OrgSyntaxProvider provider;
        benchmark::DoNotOptimize(provider.captures(note.rope, note.view_start, note.view_end));
    }
}
BENCHMARK(BM_ViewportCapturesFromCold)->Unit(benchmark::kMillisecond);

// What an opened note's first frame asks: the fold ranges of the whole text
// from a cold provider, then the captures of the shown lines.
void BM_FoldRangesOfANoteFromCold(benchmark::State& state) {
    EditedNote note;
    for (auto _ : state) {
        org_highlight::OrgSyntaxProvider provider;
        benchmark::DoNotOptimize(provider.fold_ranges(note.rope));
        benchmark::DoNotOptimize(provider.captures(note.rope, note.view_start, note.view_end));
    }
}
BENCHMARK(BM_FoldRangesOfANoteFromCold)->Unit(benchmark::kMillisecond);

// An editor showing `text` as a saved note, painted once so that the input
// has its fold candidates; HOME points at a temporary folder.
struct BenchEditor {
    using OrgEditor = org_editor::OrgEditor;
    using Input = OrgEditor::Input;

    std::optional<platform::fs::TempDir> home;
    platform::TestApp t;
    std::unique_ptr<platform::Window> window;
    std::optional<platform::Entity<OrgEditor>> editor;

    explicit BenchEditor(const std::string& text) {
        home.emplace(std::move(platform::fs::TempDir::create("org-editor-bench")).value());
        ::setenv("HOME", home->path().c_str(), 1);
        (void)settings::AppSettings::write_defaults_if_missing();
        org_highlight::register_language();
        window = t.open_window([](platform::Window&, platform::App&) -> platform::AnyElement { return platform::div(); });
        editor = t.app.new_entity<OrgEditor>([this](OrgEditor::Cx& cx) { return OrgEditor::make(*window, cx); });
        const auto path = home->path() / "bench.org";
        (void)platform::fs::write_atomic(path, text);
        editor->update(t.app, [&](OrgEditor& e, OrgEditor::Cx& cx) {
            e.set_animations_value(false, cx);
            (void)e.open_file(path, *window, cx);
        });
        input().update(t.app, [](Input& s, Input::Cx& cx) {
            s.render_step(cx);
            cx.notify();
        });
        // A large text is parsed in the background a little later.
        t.advance_clock(std::chrono::seconds(1));
        t.run_until_parked();
    }
    template <class F>
    auto with(F&& f) {
        return editor->update(t.app, [&](OrgEditor& e, OrgEditor::Cx& cx) { return f(e, cx); });
    }
    const platform::Entity<Input>& input() { return editor->read(t.app).input(); }
    void run(org_editor::ActionHandler handler) {
        with([&](OrgEditor& e, OrgEditor::Cx& cx) { handler(e, *window, cx); });
    }
    void move_to(std::size_t offset) {
        with([&](OrgEditor& e, OrgEditor::Cx& cx) { e.move_cursor_to(offset, *window, cx); });
    }
    std::string text() { return editor->read(t.app).current_text(t.app); }
    std::size_t cursor() { return editor->read(t.app).cursor_offset(t.app); }
    std::size_t candidates() { return input().read(t.app).view.map().fold_map().candidates().size(); }
    std::size_t folds() { return input().read(t.app).view.map().save_folds().size(); }
};

std::size_t heading_count(const std::string& text) {
    std::size_t n = text.starts_with("* ") ? 1 : 0;
    for (std::size_t at = text.find("\n*"); at != std::string::npos; at = text.find("\n*", at + 1)) ++n;
    return n;
}

// The note with a 200-row table and its formula line in the middle.
std::string note_with_table() {
    std::string note = generated_org(1 << 20);
    std::string table = "* Numbers\n| a | b | product |\n|---+---+---------|\n";
    for (int i = 0; i < 200; ++i) table += "| " + std::to_string(i) + " | 3 | |\n";
    table += "#+TBLFM: $3=$1*$2\n";
    const std::size_t middle = note.find("\n* ", note.size() / 2) + 1;
    note.insert(middle, table);
    return note;
}

// Tab in a middle field of the table: move, re-align, recalculate, both applied.
void BM_TableTabIn200RowTable(benchmark::State& state) {
    BenchEditor bench(note_with_table());
    const std::size_t row = bench.text().find("| 100 |") + 2;
    for (auto _ : state) {
        bench.move_to(row);
        bench.run(org_editor::handle_table_tab);
    }
    state.counters["bytes"] = static_cast<double>(bench.text().size());
}
BENCHMARK(BM_TableTabIn200RowTable)->Unit(benchmark::kMillisecond);

// The share of the two table operations alone (no editor) in the figure above.
void BM_TableTabOperationsAlone(benchmark::State& state) {
    const std::string note = note_with_table();
    const std::size_t row = note.find("| 100 |") + 2;
    for (auto _ : state) {
        auto moved = org_ops::table_next_field(note, row);
        auto recalculated = org_ops::table_recalculate(moved->text, moved->cursor, true);
        benchmark::DoNotOptimize(recalculated);
    }
}
BENCHMARK(BM_TableTabOperationsAlone)->Unit(benchmark::kMillisecond);

// The note with a number in every heading, so that no two heading lines read
// alike and every fold has a line of its own to return to.
std::string note_with_distinct_headings() {
    const std::string note = generated_org(1 << 20);
    std::string out;
    out.reserve(note.size() + note.size() / 8);
    std::size_t n = 0;
    for (std::size_t start = 0; start < note.size();) {
        const std::size_t end = std::min(note.find('\n', start), note.size());
        std::string_view line(note.data() + start, end - start);
        const std::size_t stars = line.find_first_not_of('*');
        if (stars > 0 && stars != std::string_view::npos && line[stars] == ' ') {
            out.append(line.substr(0, stars + 1)).append("h" + std::to_string(++n) + " ").append(line.substr(stars + 1));
        } else {
            out.append(line);
        }
        out += '\n';
        start = end + 1;
    }
    return out;
}

// A folded subtree moved down and back among 2,000 folds of the note.
void BM_MoveFoldedSubtreeAmong2000Folds(benchmark::State& state) {
    BenchEditor bench(note_with_distinct_headings());
    bench.input().update(bench.t.app, [](BenchEditor::Input& s, BenchEditor::Input::Cx& cx) {
        auto& map = s.view.map();
        std::vector<input::FoldRange> folds;
        for (const auto& c : map.fold_map().candidates())
            if (folds.size() < 2000) folds.push_back(c);
        map.restore_folds(std::move(folds));
        cx.notify();
    });
    // A top-level heading in the folded part of the note.
    const std::string text = bench.text();
    std::size_t subtree = text.find("\n* h", text.size() / 20) + 1;
    bool down = true;
    for (auto _ : state) {
        bench.move_to(subtree);
        bench.run(down ? org_editor::handle_move_subtree_down : org_editor::handle_move_subtree_up);
        subtree = bench.cursor();
        down = !down;
    }
    state.counters["folds"] = static_cast<double>(bench.folds());
}
BENCHMARK(BM_MoveFoldedSubtreeAmong2000Folds)->Unit(benchmark::kMillisecond);

// From the overview to contents, on every heading of the note.
void BM_GlobalCycleToContents(benchmark::State& state) {
    BenchEditor bench(generated_org(1 << 20));
    for (auto _ : state) {
        state.PauseTiming();
        bench.with([](BenchEditor::OrgEditor& e, BenchEditor::OrgEditor::Cx& cx) {
            e.apply_global_visibility(org_editor::GlobalVisibility::Overview, cx);
        });
        state.ResumeTiming();
        bench.run(org_editor::handle_global_cycle);
    }
    state.counters["headings"] = static_cast<double>(heading_count(bench.text()));
    state.counters["folds"] = static_cast<double>(bench.folds());
}
BENCHMARK(BM_GlobalCycleToContents)->Unit(benchmark::kMillisecond);

void BM_TagSparseTree(benchmark::State& state) {
    BenchEditor bench(generated_org(1 << 20));
    std::size_t matches = 0;
    for (auto _ : state) {
        matches = bench.with([](BenchEditor::OrgEditor& e, BenchEditor::OrgEditor::Cx& cx) {
            return org_editor::apply_sparse_tree_for_tag(e, "home", cx);
        });
    }
    state.counters["matches"] = static_cast<double>(matches);
    state.counters["folds"] = static_cast<double>(bench.folds());
}
BENCHMARK(BM_TagSparseTree)->Unit(benchmark::kMillisecond);

// Saving a 10 MiB note whose heading tags all stand off the column (range 1:
// the same note already aligned). The realignment edits the heading lines in
// place; an undo between rounds puts the loose tags back.
void BM_SaveRealigningTags10MB(benchmark::State& state) {
    const bool aligned = state.range(0) == 1;
    const std::string loose = generated_org(10 << 20);
    BenchEditor bench(aligned ? tags::align_all_tags(loose, 77) : loose);
    std::size_t moved = tags::tag_alignment_edits(bench.text(), 77).size();
    for (auto _ : state) {
        const bool saved = bench.with([](BenchEditor::OrgEditor& e, BenchEditor::OrgEditor::Cx& cx) {
            return e.save(cx).ok();
        });
        if (!saved) state.SkipWithError("save failed");
        state.PauseTiming();
        bench.t.run_until_parked();
        if (!aligned)
            bench.input().update(bench.t.app, [](BenchEditor::Input& s, BenchEditor::Input::Cx& cx) {
                s.edit(cx, [](input::InputCore& c) { c.undo(); });
            });
        state.ResumeTiming();
    }
    state.counters["moved_lines"] = static_cast<double>(moved);
    state.counters["folds"] = static_cast<double>(bench.folds());
}
BENCHMARK(BM_SaveRealigningTags10MB)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// ---- the whole editor

using org_editor::OrgEditor;
using Input = OrgEditor::Input;

struct EditorWindow {
    platform::TestApp t;
    std::optional<platform::fs::TempDir> home;
    std::unique_ptr<platform::Window> window;
    std::optional<platform::Entity<OrgEditor>> editor;
    platform::fs::Path path;

    explicit EditorWindow(std::size_t size) {
        home.emplace(std::move(platform::fs::TempDir::create("org-editor-bench")).value());
        ::setenv("HOME", home->path().c_str(), 1);
        (void)settings::AppSettings::write_defaults_if_missing();
        platform::register_bundled_fonts();
        t.app.set_text_system(platform::make_pango_text_system());
        theme::init(t.app);
        org_highlight::register_language();
        platform::WindowOptions options;
        options.size = {900, 700};
        window = t.open_window(
            [this](platform::Window&, platform::App&) -> platform::AnyElement {
                if (!editor) return platform::div();
                return platform::view(*editor);
            },
            options);
        // As the desktop backend's windows: no accessibility tree is recorded
        // (a headless window records one, with the note's whole text in it).
        platform::set_records_accessibility(*window, t.app, false);
        editor = t.app.new_entity<OrgEditor>([this](OrgEditor::Cx& cx) { return OrgEditor::make(*window, cx); });
        path = home->path() / "note.org";
        (void)platform::fs::write_atomic(path, generated_org(size));
    }
    void open() {
        editor->update(t.app, [&](OrgEditor& e, OrgEditor::Cx& cx) { (void)e.open_file(path, *window, cx); });
    }
    void frame() {
        window->refresh();
        window->draw();
    }
    const platform::Entity<Input>& input() { return editor->read(t.app).input(); }
    void hide_markers() {
        editor->update(t.app, [](OrgEditor& e, OrgEditor::Cx& cx) {
            e.set_animations_value(false, cx);
            e.set_hide_emphasis_markers(true, cx);
        });
    }
    void place_cursor(std::size_t at) {
        input().update(t.app, [&](Input& s, Input::Cx& cx) {
            s.edit(cx, [&](input::InputCore& c) { c.set_selected_range(input::ByteRange{at, at}); });
            cx.notify();
        });
    }
    // Types or deletes one character at `at`, so the text keeps its size.
    void edit(std::size_t at, bool& inserted) {
        input().update(t.app, [&](Input& s, Input::Cx& cx) {
            s.edit(cx, [&](input::InputCore& c) {
                c.set_selected_range(inserted ? input::ByteRange{at, at + 1} : input::ByteRange{at, at});
                c.replace_text_in_range(std::nullopt, inserted ? "" : "x");
            });
        });
        inserted = !inserted;
    }
    // Where a paragraph mid-text starts ("Some /italic/ ...").
    std::size_t middle() {
        const std::string text = editor->read(t.app).current_text(t.app);
        return text.find("Some /italic/", text.size() / 2);
    }
};

// range(0): 0 cursor in plain text; 1 inside an emphasis span with hidden markers.
void BM_TypeCharacterInto1MBNote(benchmark::State& st) {
    EditorWindow w(1 << 20);
    w.open();
    w.t.run_until_parked();
    const std::size_t at = w.middle() + (st.range(0) ? 7 : 0);  // inside "/italic/" or before the paragraph
    if (st.range(0)) w.hide_markers();
    w.place_cursor(at);
    w.t.run_until_parked();
    w.window->focus(w.input().read(w.t.app).focus_handle);
    w.frame();
    bool inserted = false;
    for (auto _ : st) {
        w.edit(at, inserted);
        w.frame();
    }
    w.t.run_until_parked();
}
BENCHMARK(BM_TypeCharacterInto1MBNote)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_CursorMoveWithHiddenMarkers1MB(benchmark::State& st) {
    EditorWindow w(1 << 20);
    w.open();
    w.t.run_until_parked();
    w.hide_markers();
    const std::size_t at = w.middle();
    w.window->focus(w.input().read(w.t.app).focus_handle);
    w.frame();
    bool inside = false;
    for (auto _ : st) {
        w.place_cursor(inside ? at : at + 7);  // out of and into "/italic/"
        inside = !inside;
        w.frame();
    }
}
BENCHMARK(BM_CursorMoveWithHiddenMarkers1MB)->Unit(benchmark::kMillisecond);

void BM_TypeCharacterInto64KBNote(benchmark::State& st) {
    EditorWindow w(64 << 10);
    w.open();
    w.t.run_until_parked();
    const std::size_t at = w.middle();
    w.place_cursor(at);
    w.window->focus(w.input().read(w.t.app).focus_handle);
    w.frame();
    bool inserted = false;
    for (auto _ : st) {
        w.edit(at, inserted);
        w.frame();
    }
}
BENCHMARK(BM_TypeCharacterInto64KBNote)->Unit(benchmark::kMillisecond);

// The first frame after opening, and (counter) when the background decorations arrived after it.
void BM_Open1MBNoteToFirstFrame(benchmark::State& st) {
    double arrival_ms = 0;
    for (auto _ : st) {
        st.PauseTiming();
        EditorWindow w(1 << 20);
        st.ResumeTiming();
        w.open();
        w.frame();
        st.PauseTiming();
        const auto start = std::chrono::steady_clock::now();
        w.t.run_until_parked();
        arrival_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        st.ResumeTiming();
    }
    st.counters["decorations_after_ms"] = arrival_ms;
}
BENCHMARK(BM_Open1MBNoteToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same in a program that has drawn a note before, as the application has
// when a note is opened: fonts, glyph metrics and the heap already warm.
void BM_Open1MBNoteToFirstFrameWarm(benchmark::State& st) {
    {
        EditorWindow warm(1 << 20);
        warm.open();
        warm.frame();
        warm.t.run_until_parked();
    }
    for (auto _ : st) {
        st.PauseTiming();
        EditorWindow w(1 << 20);
        st.ResumeTiming();
        w.open();
        w.frame();
        st.PauseTiming();
        w.t.run_until_parked();
        st.ResumeTiming();
    }
}
BENCHMARK(BM_Open1MBNoteToFirstFrameWarm)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_AnalyseNoteWithLinks64KB(benchmark::State& st) {
    std::string text;
    for (int i = 0; text.size() < (64u << 10); ++i) {
        const std::string n = std::to_string(i);
        text += "* Note " + n + "\n:PROPERTIES:\n:ID: id-" + n + "\n:END:\nSee [[id:id-" + std::to_string(i / 2) +
                "][an earlier one]] and [[file:../notes/n" + n + ".org][its file]].\n";
        if (i % 4 == 0) text += generated_org(600);
    }
    for (auto _ : st) benchmark::DoNotOptimize(org_editor::analyse_org_text(text, org_ops::SubSuperMode::All));
}
BENCHMARK(BM_AnalyseNoteWithLinks64KB)->Unit(benchmark::kMicrosecond);

// What the background pass does after typing pauses in a 10 MB note: the
// analysis, then the lists built from it.
void BM_AnalyseGenerated10MB(benchmark::State& st) {
    const std::string text = generated_org(10 << 20);
    for (auto _ : st) benchmark::DoNotOptimize(org_editor::analyse_org_text(text, org_ops::SubSuperMode::All));
}
BENCHMARK(BM_AnalyseGenerated10MB)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DecorationListsOfGenerated10MB(benchmark::State& st) {
    const std::string text = generated_org(10 << 20);
    const org_editor::OrgTextAnalysis analysis = org_editor::analyse_org_text(text, org_ops::SubSuperMode::All);
    std::size_t highlights = 0;
    for (auto _ : st) {
        auto lists = org_editor::build_decoration_lists(analysis, org_editor::DecorationOptions{});
        highlights = lists.highlights.size();
        benchmark::DoNotOptimize(lists);
    }
    st.counters["highlights"] = static_cast<double>(highlights);
}
BENCHMARK(BM_DecorationListsOfGenerated10MB)->Unit(benchmark::kMillisecond)->Iterations(5);

// The emphasis spans of a 10 MB note carried through a burst of 200 typed
// characters in its middle, each edit moved as it comes: the whole list moved
// per key (range 0) or the lazily shifted one (range 1), read once at the end.
void BM_EmphasisSpansThroughTypingIn10MB(benchmark::State& st) {
    const std::string text = generated_org(10 << 20);
    const org_editor::OrgTextAnalysis analysis = org_editor::analyse_org_text(text, org_ops::SubSuperMode::All);
    const auto spans = org_editor::build_decoration_lists(analysis, org_editor::DecorationOptions{}).emphasis;
    const std::size_t at = text.size() / 2;
    for (auto _ : st) {
        st.PauseTiming();
        std::vector<org_ops::EmphasisSpan> whole = spans;
        org_editor::MovingSpans moving(spans);
        st.ResumeTiming();
        for (std::size_t i = 0; i < 200; ++i) {
            if (st.range(0) == 0) org_editor::move_spans_through_edit(whole, {at + i, at + i}, 1);
            else moving.move_through_edit({at + i, at + i}, 1);
        }
        benchmark::DoNotOptimize(st.range(0) == 0 ? whole.size() : moving.settled().size());
    }
    st.counters["spans"] = static_cast<double>(spans.size());
}
BENCHMARK(BM_EmphasisSpansThroughTypingIn10MB)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The lists built from that analysis with the notes folder's index asked
// about every link (half the IDs and every file unknown to it).
void BM_LinksJudgedInANoteOf64KB(benchmark::State& st) {
    std::string text;
    auto ids = std::make_shared<link_resolver::OrgIdIndex>();
    auto paths = std::make_shared<std::unordered_set<std::string>>();
    for (int i = 0; text.size() < (64u << 10); ++i) {
        const std::string n = std::to_string(i);
        text += "* Note " + n + "\nSee [[id:id-" + n + "][one]] and [[file:../notes/n" + n + ".org][its file]].\n";
        if (i % 2 == 0) ids->ids.emplace("id-" + n, link_resolver::OrgIdEntry{"/notes/n" + n + ".org", ""});
        paths->insert("/notes/n" + n + ".org");
    }
    org_editor::DecorationOptions options;
    options.unresolved_link_color = platform::hsla(0, 0.6f, 0.5f, 1);
    // Arg 0: without an index, for comparison.
    if (st.range(0) == 1)
        options.known_notes = std::make_shared<const org_editor::KnownNotes>(ids, paths, "/notes", "/notes/reading");
    const auto analysis = org_editor::analyse_org_text(text, org_ops::SubSuperMode::All);
    for (auto _ : st) benchmark::DoNotOptimize(org_editor::build_decoration_lists(analysis, options));
    st.counters["links"] = static_cast<double>(analysis.links.size());
}
BENCHMARK(BM_LinksJudgedInANoteOf64KB)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace org_editor_bench
