#pragma once
// What the outline commands fold and mark, as plain functions of the text, the
// input's fold candidates (sorted by start line, one per start line, as the
// input keeps them) and its current folds. The editor hands the result to the
// input in one go, so each view costs one rebuild of the display rows
// whatever the number of folds. Lines are counted by line feeds from 0; every
// function is linear in the lines and candidates, up to a logarithmic factor.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "base/input/editor/fold_range.hpp"
#include "base/input/highlight_entry.hpp"
#include "org_core/tags.hpp"

namespace org_editor {

using input::FoldRange;

// Overview: the current folds, and every candidate that starts on a heading
// line folded too (a line already folded keeps its fold).
std::vector<FoldRange> overview_folds(std::string_view text, const std::vector<FoldRange>& candidates,
                                      const std::vector<FoldRange>& current);
// Contents: each candidate on a heading folded up to the first candidate that
// starts inside it (left open when that one starts on the very next line), or
// whole when none does, so every heading line shows and body text hides.
std::vector<FoldRange> contents_folds(std::string_view text, const std::vector<FoldRange>& candidates);
// Every candidate on a heading deeper than `level` (the rest open).
std::vector<FoldRange> level_folds(std::string_view text, const std::vector<FoldRange>& candidates,
                                   std::int64_t level);
// A sparse tree: everything folded but the candidates starting on a kept
// line (`kept_lines` sorted); current folds elsewhere stay.
std::vector<FoldRange> sparse_tree_folds(const std::vector<FoldRange>& candidates,
                                         const std::vector<FoldRange>& current,
                                         const std::vector<std::size_t>& kept_lines);
// The highlights that replace the decorations while a sparse tree shows:
// emphasis, links, then the line of each match (ancestors are not marked).
input::HighlightList sparse_tree_highlights(std::string_view text, const tags::SparseTree& tree);

// Carries folds across an edit that moves or inserts lines (`folds` are those
// of `old_text`). A fold the edit did not touch keeps its place, shifted by
// the lines inserted or removed before it. A fold over changed lines lands on
// the first line of the new text that reads exactly as its first line did (a
// carriage return before the line feed ignored), keeping its length cut to the
// new text, or is dropped when no line reads so. Where two land on one line
// only the first stays, an untouched one before a moved one. The new text's
// lines are indexed once, whatever the number of folds.
std::vector<FoldRange> carry_folds_across_outline_edit(std::string_view old_text, std::string_view new_text,
                                                       const std::vector<FoldRange>& folds);

}  // namespace org_editor
