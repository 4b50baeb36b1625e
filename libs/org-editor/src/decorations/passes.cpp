// The decoration passes of the Org editor: when they analyse, what they store
// in the input, and the marker fade.
#include <algorithm>
#include <iterator>

#include "component/theme/theme.hpp"
#include "org_core/org_ops/line_analysers.hpp"
#include "org_editor/editor.hpp"
#include "org_editor/note_links.hpp"

#include "decorations/range_order.hpp"

namespace org_editor {

namespace {

using input::HighlightList;

std::vector<ByteRange> difference(const std::vector<ByteRange>& a, const std::vector<ByteRange>& b) {
    std::vector<ByteRange> out;
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out), range_less);
    return out;
}

std::size_t cursor_head(const OrgEditor::Input& s) { return s.core().selections.active().head(); }

}  // namespace

namespace {

// The index the notes folder's answers come from; none before it is built.
const void* note_links_index(const platform::App& app) {
    return app.has_global<NoteLinksGlobal>() ? app.global<NoteLinksGlobal>().ids.get() : nullptr;
}

}  // namespace

DecorationOptions OrgEditor::decoration_options(const platform::App& app) {
    DecorationOptions options;
    options.pretty_entities = pretty_entities_;
    options.sub_superscript_mode = sub_superscript_mode_;
    if (app.has_global<component::Theme>()) {
        const component::Theme& theme = component::Theme::global(app);
        // Links that lead nowhere take the theme's error colour, as failed formulas do.
        options.unresolved_link_color = theme.colors.danger_background;
        if (const auto& highlight = theme.highlight_theme) {
            const auto& syntax = highlight->style().syntax;
            if (auto tag = syntax.style("tag")) options.keyword_tag_color = tag->color;
            if (auto attribute = syntax.style("attribute")) options.keyword_attribute_color = attribute->color;
            if (auto error = highlight->style().status.error) options.unresolved_link_color = *error;
        }
    }
    auto& made = decorations_.known_notes;
    const void* index = note_links_index(app);
    if (!made || made->index != index || made->document != document_.file_path)
        made = DecorationState::KnownNotesMade{KnownNotes::for_document(document_.file_path, app), index,
                                               document_.file_path};
    options.known_notes = made->known;
    return options;
}

void OrgEditor::on_note_links_changed(Cx& cx) {
    const auto& made = decorations_.known_notes;
    // Only a new index changes what the links lead to; a message shown does not.
    if (made && made->index == note_links_index(cx.app())) return;
    refresh_decorations(false, cx);
}

void OrgEditor::watch_input_edits(Cx& cx) {
    input_.update(cx.app(), [&](Input& s, Input::Cx&) {
        s.edit_observer = [journal = decorations_.journal](const platform::Rope& before, ByteRange replaced,
                                                           std::string_view inserted) {
            EditJournal::Entry e;
            e.replaced = replaced;
            e.inserted_len = inserted.size();
            e.line = before.offset_to_line(replaced.start);
            e.removed = before.offset_to_line(replaced.end) - e.line;
            e.added = static_cast<std::size_t>(std::count(inserted.begin(), inserted.end(), '\n'));
            journal->entries.push_back(e);
            ++journal->generation;
        };
    });
}

void OrgEditor::sync_from_editor(Cx& cx) {
    // The rope is shared, not copied; dirty is a comparison with the saved text.
    const platform::Rope& text = input_.read(cx.app()).core().text;
    if (!(document_.rope == text)) {
        const bool was_dirty = document_.dirty;
        document_.rope = text;
        document_.dirty = !(document_.rope == std::string_view(document_.saved_text));
        recovered_unedited_ = false;
        // Undone back to the saved text: an autosave written meanwhile holds
        // only edits taken back, and must not return with the next open.
        if (was_dirty && !document_.dirty) document_.discard_autosave();
    }
    if (decorations_.journal->generation != decorations_.decorated_generation) refresh_decorations(false, cx);
}

void OrgEditor::refresh_decorations(bool replaced, Cx& cx, const std::string* whole) {
    DecorationState& d = decorations_;
    if (replaced) ++d.journal->generation;
    d.decorated_generation = d.journal->generation;
    d.settle = platform::Task<void>();
    d.settling = false;
    const platform::Rope text = input_.read(cx.app()).core().text;
    if (whole && whole->size() != text.len()) whole = nullptr;  // not the text the input took
    if (text.len() <= DecorationState::synchronous_limit || replaced) {
        d.scanned.reset();
        d.edited_since_scan = EditedSpan{};
    }
    if (text.len() <= DecorationState::synchronous_limit) {
        d.journal->entries.clear();
        d.background_wanted = false;  // a running analysis of a larger text is stale now
        ++d.analysis_runs;
        const std::string copy = whole ? std::string() : text.to_string();
        install_decoration_lists(build_decoration_lists(analyse_org_text(whole ? *whole : copy, sub_superscript_mode_),
                                                        decoration_options(cx.app())),
                                 cx);
        return;
    }
    if (replaced) {
        // The lists of the text before mean nothing for this one. The line
        // indents decide where lines wrap, and a scan of the lines finds them
        // at once: with them the first wrap of the text is already the right
        // one, and the background's lists change none of it.
        d.journal->entries.clear();
        DecorationLists first;
        // A view of the caller's text: a conditional of it and a fresh string would copy it.
        const std::string flat = whole ? std::string() : text.to_string();
        first.line_indents = org_ops::compute_org_line_indents(whole ? std::string_view(*whole) : std::string_view(flat));
        install_decoration_lists(std::move(first), cx);
        start_background_decorations(cx);
        return;
    }
    move_decorations_through_edits(cx);
    update_inline_emphasis(cx);
    // Each edit puts the pass off again, until the edits pause.
    d.background_wanted = true;
    d.settling = true;
    d.settle = cx.spawn_after(DecorationState::background_settle,
                              [](platform::WeakEntity<OrgEditor> weak, platform::App& app) {
                                  (void)weak.update(app, [](OrgEditor& self, Cx& ecx) {
                                      self.decorations_.settling = false;
                                      self.start_background_decorations(ecx);
                                  });
                              });
}

void OrgEditor::start_background_decorations(Cx& cx) {
    DecorationState& d = decorations_;
    if (d.background_running) {
        d.background_wanted = true;
        return;
    }
    d.background_running = true;
    d.background_wanted = false;
    ++d.analysis_runs;
    const std::uint64_t generation = d.journal->generation;
    platform::Rope snapshot = input_.read(cx.app()).core().text;
    const DecorationOptions options = decoration_options(cx.app());
    const org_ops::SubSuperMode mode = sub_superscript_mode_;
    // The edits not yet moved into the lists belong to the snapshot too.
    EditedSpan edited = d.edited_since_scan;
    for (const auto& e : d.journal->entries) edited.add(e.replaced.start, e.replaced.end, e.inserted_len);
    struct Result {
        DecorationLists lists;
        std::shared_ptr<const ScannedText> scanned;
    };
    d.background = cx.app().background(
        [snapshot = std::move(snapshot), options, mode, before = d.scanned, edited]() {
            auto text = std::make_shared<const std::string>(snapshot.to_string());
            org_ops::OrgDecorations scan = before ? rescan_after_edits(*before, edited, *text, mode)
                                                  : org_ops::compute_org_decorations(*text, mode);
            OrgTextAnalysis analysis = analyse_org_text(*text, std::move(scan));
            auto result = std::make_shared<Result>();
            result->lists = build_decoration_lists(analysis, options);
            // The lists are made: the scan is kept for the next pass, not copied.
            result->scanned =
                std::make_shared<const ScannedText>(ScannedText{std::move(text), std::move(analysis.scan), mode});
            return result;
        },
        [weak = cx.weak_entity(), generation](std::shared_ptr<Result> result, platform::App& app) {
            (void)weak.update(app, [&](OrgEditor& self, Cx& ecx) {
                DecorationState& st = self.decorations_;
                st.background_running = false;
                if (st.journal->generation == generation) {
                    // Still the text it was computed for: the edits moved so far are answered.
                    st.journal->entries.clear();
                    st.decorated_generation = generation;
                    st.background_wanted = false;
                    st.scanned = std::move(result->scanned);
                    st.edited_since_scan = EditedSpan{};
                    self.install_decoration_lists(std::move(result->lists), ecx);
                } else if (st.background_wanted && !st.settling) {
                    self.start_background_decorations(ecx);
                }
            });
        });
}

void OrgEditor::move_decorations_through_edits(Cx& cx) {
    DecorationState& d = decorations_;
    std::vector<EditJournal::Entry> entries = std::move(d.journal->entries);
    d.journal->entries.clear();
    if (entries.empty()) return;
    DecorationLists& l = d.lists;
    for (const auto& e : entries) {
        d.edited_since_scan.add(e.replaced.start, e.replaced.end, e.inserted_len);
        d.emphasis.move_through_edit(e.replaced, e.inserted_len);
        move_ranges_through_edit(l.tag_padding, e.replaced, e.inserted_len);
        move_ranges_through_edit(d.hidden_markers, e.replaced, e.inserted_len);
        if (d.marker_fade) move_ranges_through_edit(d.marker_fade->ranges, e.replaced, e.inserted_len);
        // Entities keep one entry each (an emptied one stays empty), in step with their highlights.
        for (auto& r : l.entity_ranges) {
            if (r.end < e.replaced.start) continue;
            if (auto m = input::adjust_annotation_range(r, e.replaced, e.inserted_len)) r = *m;
            else r = ByteRange{e.replaced.start, e.replaced.start};
        }
        for (auto& g : l.formula_groups) {
            if (g.first > e.replaced.start) {
                if (g.first >= e.replaced.end) g.first = g.first - (e.replaced.end - e.replaced.start) + e.inserted_len;
                else g.first = e.replaced.start + e.inserted_len;
            }
        }
        move_lines_through_edit(l, e.line, e.removed, e.added);
    }
    // The per-line lists change only with the lines (typing within a line
    // leaves them as they are): a note's worth of them is not copied per key.
    const bool lines_changed = std::any_of(entries.begin(), entries.end(),
                                           [](const EditJournal::Entry& e) { return e.removed != 0 || e.added != 0; });
    input_.update(cx.app(), [&](Input& s, Input::Cx& icx) {
        for (const auto& e : entries) {
            s.view.extra_highlights.move_through_edit(e.replaced, e.inserted_len);
            move_ranges_through_edit(s.view.concealed, e.replaced, e.inserted_len);
        }
        if (lines_changed) {
            if (s.view.line_alignments) s.view.line_alignments = l.line_alignments;
            s.view.horizontal_rule_lines = l.horizontal_rule_lines;
            s.view.map().set_line_indent_chars(l.line_indents);
        }
        s.view.map().set_tag_padding_ranges(l.tag_padding);
        input::set_extra_fold_ranges(s.view, l.metadata_fold);
        icx.notify();
    });
    update_formula_gutter_markers(cx);
}

void OrgEditor::install_decoration_lists(DecorationLists lists, Cx& cx) {
    DecorationState& d = decorations_;
    d.fresh_highlights = std::move(lists.highlights);
    lists.highlights = input::HighlightSet();
    d.lists = std::move(lists);
    d.emphasis = MovingSpans(std::move(d.lists.emphasis));
    d.lists.emphasis.clear();
    update_line_indents(cx);
    bool padding_changed = false;
    input_.update(cx.app(), [&](Input& s, Input::Cx& icx) {
        if (s.view.map().wrapper().tag_padding_ranges() == d.lists.tag_padding) return;
        s.view.map().set_tag_padding_ranges(d.lists.tag_padding);
        padding_changed = true;
        icx.notify();
    });
    if (padding_changed) cx.notify();
    update_block_formatting(cx);
    update_inline_emphasis(cx);
    update_metadata_fold_range(cx);
}

void OrgEditor::update_line_indents(Cx& cx) {
    bool changed = false;
    input_.update(cx.app(), [&](Input& s, Input::Cx& icx) {
        if (s.view.map().wrapper().line_indent_chars() == decorations_.lists.line_indents) return;
        s.view.map().set_line_indent_chars(decorations_.lists.line_indents);
        changed = true;
        icx.notify();
    });
    if (changed) cx.notify();
}

void OrgEditor::update_block_formatting(Cx& cx) {
    const DecorationLists& l = decorations_.lists;
    bool changed = false;
    input_.update(cx.app(), [&](Input& s, Input::Cx& icx) {
        // An empty list means no line is centred.
        std::optional<std::vector<std::uint8_t>> alignments;
        if (!l.line_alignments.empty()) alignments = l.line_alignments;
        if (s.view.line_alignments != alignments) {
            s.view.line_alignments = std::move(alignments);
            changed = true;
        }
        if (s.view.horizontal_rule_lines != l.horizontal_rule_lines) {
            s.view.horizontal_rule_lines = l.horizontal_rule_lines;
            changed = true;
        }
        if (changed) icx.notify();
    });
    if (changed) cx.notify();
}

void OrgEditor::update_metadata_fold_range(Cx& cx) {
    bool changed = false;
    input_.update(cx.app(), [&](Input& s, Input::Cx& icx) {
        if (s.view.extra_fold_ranges == decorations_.lists.metadata_fold) return;
        s.view.map().ensure_text_prepared(s.core().text);
        input::set_extra_fold_ranges(s.view, decorations_.lists.metadata_fold);
        changed = true;
        icx.notify();
    });
    if (changed) cx.notify();
}

void OrgEditor::update_inline_emphasis(Cx& cx) {
    DecorationState& d = decorations_;
    bool changed = false;
    input_.update(cx.app(), [&](Input& s, Input::Cx& icx) {
        const std::size_t cursor = cursor_head(s);
        const input::Instant now = input::view_now(icx.app());
        input::HighlightSet& list = s.view.extra_highlights;
        d.highlight_base_len = std::min(d.highlight_base_len, list.size());

        // The analysed styles, with the entity under the cursor shown in full.
        if (d.fresh_highlights) {
            input::HighlightSet fresh = std::move(*d.fresh_highlights);
            d.fresh_highlights.reset();
            set_entity_dimming(fresh, d.lists.entities_begin, d.lists.entity_ranges, std::nullopt, cursor);
            bool same = fresh.size() == d.highlight_base_len;
            for (std::size_t i = 0; same && i < fresh.size(); ++i)
                same = fresh[i].range == list.range(i) && fresh[i].style == list.style(i);
            if (!same) {
                HighlightList tail;
                for (std::size_t i = d.highlight_base_len; i < list.size(); ++i) tail.push_back(list[i]);
                d.highlight_base_len = fresh.size();
                list = std::move(fresh);
                for (const auto& e : tail) list.push_back(e);
                changed = true;
            }
        } else if (d.dimming_cursor != cursor) {
            changed |= set_entity_dimming(list, d.lists.entities_begin, d.lists.entity_ranges, d.dimming_cursor, cursor);
        }
        d.dimming_cursor = cursor;

        // Which markers hide, and the fade between the old and the new set.
        std::vector<ByteRange> markers;
        if (hide_emphasis_markers_) markers = hidden_markers_for_cursor(d.emphasis.settled(), cursor);
        if (markers != d.hidden_markers) {
            if (!s.view.animations || !hide_emphasis_markers_) {
                d.marker_fade.reset();
            } else {
                std::vector<ByteRange> to_hide = difference(markers, d.hidden_markers);
                std::vector<ByteRange> to_show = difference(d.hidden_markers, markers);
                if (!to_hide.empty()) d.marker_fade = MarkerFade{std::move(to_hide), now, true};
                else if (!to_show.empty()) d.marker_fade = MarkerFade{std::move(to_show), now, false};
            }
            d.hidden_markers = std::move(markers);
        }

        // The fade's step: its entries follow the analysed ones.
        HighlightList tail;
        if (d.marker_fade) {
            if (auto amount = marker_fade_amount(*d.marker_fade, now)) {
                platform::HighlightStyle faded;
                faded.fade_out = *amount;
                for (const auto& r : d.marker_fade->ranges) tail.push_back({r, faded});
            } else {
                d.marker_fade.reset();  // a hiding fade's markers join the hidden list below
            }
        }
        bool same_tail = list.size() - d.highlight_base_len == tail.size();
        for (std::size_t i = 0; same_tail && i < tail.size(); ++i)
            same_tail = list[d.highlight_base_len + i] == tail[i];
        if (!same_tail) {
            list.truncate(d.highlight_base_len);
            for (const auto& e : tail) list.push_back(e);
            changed = true;
        }

        std::vector<ByteRange> hidden = hidden_ranges_for_input(d.hidden_markers, d.marker_fade);
        if (hidden != s.view.concealed) {
            s.view.concealed = std::move(hidden);
            changed = true;
        }
        d.pass_cursor = cursor;
        d.pass_hiding = hide_emphasis_markers_;
        if (changed) icx.notify();
    });
    if (d.marker_fade) request_fade_frame(cx);
    else d.fade_frame = platform::Task<void>();
    update_formula_gutter_markers(cx);
    if (changed) cx.notify();
}

void OrgEditor::request_fade_frame(Cx& cx) {
    // One step per frame, from the cached spans; the fade ends on its own after its time.
    decorations_.fade_frame = cx.spawn_after(std::chrono::milliseconds(16),
                                             [](platform::WeakEntity<OrgEditor> weak, platform::App& app) {
                                                 (void)weak.update(app, [](OrgEditor& self, Cx& ecx) {
                                                     self.update_inline_emphasis(ecx);
                                                 });
                                             });
}

void OrgEditor::on_input_notified(Cx& cx) {
    apply_pending_startup_visibility(cx);
    const DecorationState& d = decorations_;
    // A running fade re-runs the pass itself; otherwise only a moved cursor or
    // a changed hiding flag needs one (scrolls and the pass's own updates do not).
    if (d.marker_fade || !hide_emphasis_markers_) return;
    const std::size_t cursor = cursor_head(input_.read(cx.app()));
    if (d.pass_cursor == cursor && d.pass_hiding == hide_emphasis_markers_) return;
    update_inline_emphasis(cx);
}

}  // namespace org_editor
