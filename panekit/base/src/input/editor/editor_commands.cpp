/*
 * Replaces search matches and indents lines in a text input. The two replace functions work alike:
 * they edit the core silently, then give the new text to the matcher so that its matches fit
 * again. Indentation plans its edits first, then applies them and the new selections inside one
 * undo transaction.
 */
#include "base/input/editor/editor_commands.hpp"

namespace input {

bool can_replace(const InputCore& core, bool replace_enabled) {
    return replace_enabled && !core.disabled && !core.read_only;
}

bool replace_current_search_match(InputCore& core, InputHost& host, SearchSession& search, std::string_view replacement,
                                  bool replace_enabled) {
    if (!can_replace(core, replace_enabled)) return false;
    SearchMatcher& m = search.matcher;
    auto current = m.current_match();
    if (!current) return false;
    auto after = m.peek();
    // With three matches and index 2, 2 + 1 >= 3 holds, so the index wraps to 0 and the scroll
    // below gets no direction hint.
    bool last = m.current_match_index() + 1 >= m.matches()->size();
    if (last) m.set_current_match_index(0);
    m.set_keep_current_match(true);
    // Runs before the edit, so the offsets still belong to the text the matches were found in.
    host.scroll_to(after ? after->end : current->end, last ? ScrollHint::None : ScrollHint::TowardsEnd, !last);
    core.replace_text_in_range_silent(core.range_to_utf16(*current), replacement);
    m.update(core.text);
    return true;
}

std::size_t replace_all_search_matches(InputCore& core, InputHost& host, SearchSession& search, std::string_view replacement,
                                       bool replace_enabled) {
    if (!can_replace(core, replace_enabled)) return 0;
    MatchList matches = search.matcher.matches();
    if (matches->empty()) return 0;
    Rope edited = replace_all_matches(core.text, *matches, replacement);
    search.matcher.set_keep_current_match(true);
    core.replace_text_in_range_silent(Utf16Range{0, core.text.utf16_len()}, edited.to_string());
    search.matcher.update(core.text);
    host.scroll_to(0, ScrollHint::TowardsEnd, true);
    return matches->size();
}

bool apply_indent(InputCore& core, InputHost& host, TabSize tab, bool can_indent, bool outdent, bool block) {
    if (!can_indent || core.disabled || core.read_only) return false;
    std::vector<Selection> before = core.selections.all();
    IndentPlan plan = plan_indent(core.text, before, tab, outdent, block);
    // Nothing to change still counts as handled; false is kept for an input that may not be
    // indented.
    if (plan.edits.empty()) return true;
    std::vector<EditItem> items;
    items.reserve(plan.edits.size());
    for (auto& e : plan.edits) items.push_back({e.range, std::move(e.text)});
    core.undo_manager.begin_transaction();
    core.replace_text_in_ranges(std::move(items));
    core.selections.replace_all(plan.selections);
    // Needs the copy taken before the edit, because replace_all has already overwritten the
    // selections.
    core.undo_manager.record_selections(before, core.selections.all());
    core.undo_manager.commit_transaction();
    host.scroll_to(core.cursor(), ScrollHint::None, false);
    host.notify();
    return true;
}

}  // namespace input
