#include "section_cache.hpp"

#include <algorithm>
#include <cstdint>
#include <future>
#include <iterator>
#include <string>
#include <system_error>
#include <thread>

#include "org_core/org_ops/todo_keywords.hpp"
#include "org_syntax/parser.hpp"
#include "rope_diff.hpp"

namespace org_highlight {

namespace {

// Stars of a heading line starting at `pos` (stars at the line's first byte and
// a space after them, as the parser has it), else 0.
std::uint32_t heading_level_at(std::string_view text, std::size_t pos) {
    std::size_t i = pos;
    while (i < text.size() && text[i] == '*') ++i;
    if (i == pos || i >= text.size() || text[i] != ' ') return 0;
    return static_cast<std::uint32_t>(std::min<std::size_t>(i - pos, 0xffff));
}

// The same for a line of a rope; only the first bytes of the line are read.
bool heading_at(const platform::Rope& text, std::size_t pos) {
    std::size_t i = pos;
    while (i < text.len() && text.byte_at(i) == '*') ++i;
    return i > pos && i < text.len() && text.byte_at(i) == ' ';
}

// The parser's keywords from the text's keyword lines.
org_syntax::Config keyword_config(std::string_view text) {
    const org_ops::TodoKeywords keywords = org_ops::parse_todo_keywords(text);
    org_syntax::Config config;
    config.todo_keywords = keywords.open_states();
    config.done_keywords = keywords.done_states();
    return config;
}

// Whether the lines around [from, to) of `text` may be a keyword line.
bool may_touch_keyword_line(const platform::Rope& text, std::size_t from, std::size_t to) {
    from = std::min(from, text.len());
    to = std::min(std::max(from, to), text.len());
    const std::size_t start = text.line_to_offset(text.offset_to_line(from));
    const std::size_t next = text.offset_to_line(to) + 1;
    const std::size_t end = next < text.line_count() ? text.line_to_offset(next) : text.len();
    std::string lines = text.slice_string(start, end);
    for (char& c : lines) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return lines.find("todo:") != std::string::npos;
}

std::size_t moved(std::size_t value, std::ptrdiff_t by) {
    return static_cast<std::size_t>(static_cast<std::ptrdiff_t>(value) + by);
}

// The first of indices [0, n) for which `after` holds; it holds for all that follow.
template <class After>
std::size_t first_where(std::size_t n, After after) {
    std::size_t lo = 0, hi = n;
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (after(mid)) hi = mid;
        else lo = mid + 1;
    }
    return lo;
}

}  // namespace

std::size_t SectionCache::piece_start(std::size_t i) const {
    return i >= piece_shift_from_ ? moved(pieces_[i].start, piece_shift_bytes_) : pieces_[i].start;
}

std::size_t SectionCache::piece_line(std::size_t i) const {
    return i >= piece_shift_from_ ? moved(pieces_[i].first_line, piece_shift_lines_) : pieces_[i].first_line;
}

FoldLines SectionCache::inner_fold(std::size_t i) const {
    FoldLines f = inner_folds_[i];
    if (i >= fold_shift_from_) f = {moved(f.first, fold_shift_lines_), moved(f.second, fold_shift_lines_)};
    return f;
}

std::size_t SectionCache::inner_fold_from(std::size_t line) const {
    return first_where(inner_folds_.size(), [&](std::size_t i) { return inner_fold(i).first >= line; });
}

void SectionCache::move_piece_shift(std::size_t to) {
    if (piece_shift_bytes_ != 0 || piece_shift_lines_ != 0) {
        // Entries leaving the shifted run take it in; entries joining it give it back.
        for (std::size_t i = piece_shift_from_; i < to; ++i) {
            pieces_[i].start = moved(pieces_[i].start, piece_shift_bytes_);
            pieces_[i].first_line = moved(pieces_[i].first_line, piece_shift_lines_);
        }
        for (std::size_t i = to; i < piece_shift_from_; ++i) {
            pieces_[i].start = moved(pieces_[i].start, -piece_shift_bytes_);
            pieces_[i].first_line = moved(pieces_[i].first_line, -piece_shift_lines_);
        }
    }
    piece_shift_from_ = to;
}

void SectionCache::move_fold_shift(std::size_t to) {
    if (fold_shift_lines_ != 0) {
        for (std::size_t i = fold_shift_from_; i < to; ++i)
            inner_folds_[i] = {moved(inner_folds_[i].first, fold_shift_lines_), moved(inner_folds_[i].second, fold_shift_lines_)};
        for (std::size_t i = to; i < fold_shift_from_; ++i)
            inner_folds_[i] = {moved(inner_folds_[i].first, -fold_shift_lines_), moved(inner_folds_[i].second, -fold_shift_lines_)};
    }
    fold_shift_from_ = to;
}

std::vector<SectionCache::Piece> SectionCache::parse_pieces(std::string_view text, std::size_t base,
                                                            std::size_t first_line,
                                                            std::vector<FoldLines>& inner_folds,
                                                            bool keep_trees) const {
    // The pieces first, cut before every heading line; then each is parsed.
    std::vector<Piece> pieces;
    std::size_t piece_start = 0;
    std::size_t feeds = 0;
    auto finish = [&](std::size_t end) {
        Piece piece;
        piece.start = base + piece_start;
        piece.length = end - piece_start;
        piece.first_line = first_line;
        piece.line_feeds = feeds;
        piece.level = heading_level_at(text.substr(piece_start, end - piece_start), 0);
        pieces.push_back(std::move(piece));
        first_line += feeds;
        feeds = 0;
        piece_start = end;
    };
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (pos > piece_start && heading_level_at(text, pos) > 0) finish(pos);
        const std::size_t nl = text.find('\n', pos);
        if (nl == std::string_view::npos) break;
        ++feeds;
        pos = nl + 1;
    }
    if (piece_start < text.size() || pieces.empty()) finish(text.size());

    // Parses pieces [from, to) and appends the fold lines of their blocks and drawers to `folds`.
    auto parse_range = [&](std::size_t from, std::size_t to, std::vector<FoldLines>& folds) {
        for (std::size_t i = from; i < to; ++i) {
            Piece& piece = pieces[i];
            auto tree = std::make_shared<const org_syntax::Tree>(
                org_syntax::parse(text.substr(piece.start - base, piece.length), config_));
            for (const auto& [s, e] : tree_fold_ranges(*tree, false))
                folds.emplace_back(piece.first_line + s, piece.first_line + e);
            if (keep_trees) {
                piece.tree = tree;
                keep_tree(std::move(tree));
            }
        }
    };
    // A whole large note (opening it) is parsed by several threads at once, each
    // taking a run of pieces of about equal size: the pieces parse on their own,
    // and their fold lines are joined in order. Kept trees (edits) stay on this thread.
    const std::size_t workers =
        keep_trees || text.size() < parallel_parse_bytes
            ? 1
            : std::min<std::size_t>({max_parse_threads, std::max(1u, std::thread::hardware_concurrency()), pieces.size()});
    if (workers <= 1) {
        parse_range(0, pieces.size(), inner_folds);
        return pieces;
    }
    std::vector<std::size_t> bounds{0};
    for (std::size_t i = 0, bytes = 0; i < pieces.size(); ++i) {
        bytes += pieces[i].length;
        if (bytes * workers >= text.size() * bounds.size() && bounds.size() < workers) bounds.push_back(i + 1);
    }
    if (bounds.back() != pieces.size()) bounds.push_back(pieces.size());
    std::vector<std::vector<FoldLines>> folds(bounds.size() - 1);
    std::vector<std::future<void>> running;
    for (std::size_t k = 1; k + 1 < bounds.size(); ++k) {
        try {
            running.push_back(std::async(std::launch::async, [&, k] { parse_range(bounds[k], bounds[k + 1], folds[k]); }));
        } catch (const std::system_error&) {
            parse_range(bounds[k], bounds[k + 1], folds[k]);  // no thread to be had: here, in turn
        }
    }
    parse_range(bounds[0], bounds[1], folds[0]);
    for (auto& r : running) r.get();
    for (auto& f : folds) inner_folds.insert(inner_folds.end(), f.begin(), f.end());
    return pieces;
}

std::size_t SectionCache::piece_index_at(std::size_t offset) const {
    const std::size_t after = first_where(pieces_.size(), [&](std::size_t i) { return piece_start(i) > offset; });
    return after == 0 ? 0 : after - 1;
}

void SectionCache::keep_tree(std::shared_ptr<const org_syntax::Tree> tree) const {
    recent_bytes_ += tree->text().size();
    recent_trees_.push_back(std::move(tree));
    // The newest stays even when it alone is larger than the budget.
    while (recent_trees_.size() > 1 && recent_bytes_ > OrgSyntaxProvider::kept_tree_bytes) {
        recent_bytes_ -= recent_trees_.front()->text().size();
        recent_trees_.pop_front();
    }
}

std::shared_ptr<const org_syntax::Tree> SectionCache::tree_of(std::size_t i) const {
    const Piece& piece = pieces_[i];
    if (auto kept = piece.tree.lock()) return kept;
    const std::size_t start = piece_start(i);
    auto tree = std::make_shared<const org_syntax::Tree>(
        org_syntax::parse(text_.slice_string(start, start + piece.length), config_));
    piece.tree = tree;
    keep_tree(tree);
    return tree;
}

SectionCache::Diff SectionCache::diff(const platform::Rope& text) const {
    Diff d;
    d.prefix = common_prefix(text_, text);
    d.suffix = common_suffix(text_, text, std::min(text_.len(), text.len()) - d.prefix);
    return d;
}

void SectionCache::update(const platform::Rope& text, std::optional<Diff> known) {
    if (!valid_) {
        folds_.reset();
        const std::string whole = text.to_string();
        config_ = keyword_config(whole);
        recent_trees_.clear();
        recent_bytes_ = 0;
        inner_folds_.clear();
        // The whole text is parsed for its folds; captures parse what they show.
        pieces_ = parse_pieces(whole, 0, 0, inner_folds_, false);
        piece_shift_from_ = pieces_.size();
        piece_shift_bytes_ = piece_shift_lines_ = 0;
        fold_shift_from_ = inner_folds_.size();
        fold_shift_lines_ = 0;
        text_ = text;
        valid_ = true;
        return;
    }
    const std::size_t len0 = text_.len();
    const std::size_t len1 = text.len();
    const Diff d = known ? *known : diff(text);
    const std::size_t p = d.prefix;
    if (p == len0 && p == len1) {
        text_ = text;
        return;
    }
    const std::size_t e0 = len0 - d.suffix;
    if (may_touch_keyword_line(text_, p, e0) || may_touch_keyword_line(text, p, len1 - d.suffix)) {
        org_syntax::Config config = keyword_config(text.to_string());
        if (config.todo_keywords != config_.todo_keywords || config.done_keywords != config_.done_keywords) {
            valid_ = false;
            update(text);
            return;
        }
    }
    folds_.reset();
    const auto delta = static_cast<std::ptrdiff_t>(len1) - static_cast<std::ptrdiff_t>(len0);

    // From the heading line before the change: the piece holding the byte before
    // it, or the one before that when the change made its heading line plain.
    std::size_t first = piece_index_at(p > 0 ? p - 1 : 0);
    if (first > 0 && !heading_at(text, piece_start(first))) --first;

    // To the heading line after it: the first later piece whose heading line is
    // untouched and still starts a line.
    std::size_t last = first_where(pieces_.size(), [&](std::size_t i) { return piece_start(i) >= e0; });
    while (last < pieces_.size()) {
        const std::size_t start = piece_start(last);
        const std::size_t at = moved(start, delta);
        if (pieces_[last].level > 0 && (start > e0 || at == 0 || text.byte_at(at - 1) == '\n')) break;
        ++last;
    }

    const std::size_t region_start = piece_start(first);
    const std::size_t region_end = last < pieces_.size() ? moved(piece_start(last), delta) : len1;
    const std::size_t first_line = piece_line(first);
    // The fresh pieces are where the edit is, likely shown: their trees are kept.
    std::vector<Piece> fresh;
    std::vector<FoldLines> fresh_folds;
    if (region_end > region_start)
        fresh = parse_pieces(text.slice_string(region_start, region_end), region_start, first_line, fresh_folds, true);

    std::size_t old_feeds = 0;
    for (std::size_t i = first; i < last; ++i) old_feeds += pieces_[i].line_feeds;
    std::size_t new_feeds = 0;
    for (const Piece& piece : fresh) new_feeds += piece.line_feeds;
    const auto line_delta = static_cast<std::ptrdiff_t>(new_feeds) - static_cast<std::ptrdiff_t>(old_feeds);

    // Inner folds lie inside their piece: those of the replaced pieces go, the
    // fresh ones come in, the later ones move by the lines the edit added.
    const std::size_t gone_from = inner_fold_from(first_line);
    std::size_t gone_to = inner_folds_.size();
    if (last < pieces_.size()) {
        const std::size_t next_line = piece_line(last);
        gone_to = gone_from + first_where(inner_folds_.size() - gone_from,
                                          [&](std::size_t i) { return inner_fold(gone_from + i).first >= next_line; });
    }
    move_fold_shift(gone_to);
    fold_shift_lines_ += line_delta;
    // Mostly as many fresh as gone: they take their places, and the later folds
    // move in memory only for the difference.
    const std::size_t gone = gone_to - gone_from;
    const std::size_t taken = std::min(gone, fresh_folds.size());
    const auto fold_at = inner_folds_.begin() + static_cast<std::ptrdiff_t>(gone_from);
    const auto rest = std::copy(fresh_folds.begin(), fresh_folds.begin() + static_cast<std::ptrdiff_t>(taken), fold_at);
    if (taken < gone) inner_folds_.erase(rest, inner_folds_.begin() + static_cast<std::ptrdiff_t>(gone_to));
    else inner_folds_.insert(rest, fresh_folds.begin() + static_cast<std::ptrdiff_t>(taken), fresh_folds.end());
    fold_shift_from_ = gone_from + fresh_folds.size();

    move_piece_shift(last);
    piece_shift_bytes_ += delta;
    piece_shift_lines_ += line_delta;
    // The fresh pieces take the places of the replaced ones (mostly as many:
    // typing inside a section), so the later pieces move only for the difference.
    const std::size_t kept = std::min(last - first, fresh.size());
    const auto at = std::move(fresh.begin(), fresh.begin() + static_cast<std::ptrdiff_t>(kept),
                              pieces_.begin() + static_cast<std::ptrdiff_t>(first));
    if (kept < last - first) pieces_.erase(at, pieces_.begin() + static_cast<std::ptrdiff_t>(last));
    else pieces_.insert(at, std::make_move_iterator(fresh.begin() + static_cast<std::ptrdiff_t>(kept)),
                        std::make_move_iterator(fresh.end()));
    piece_shift_from_ = first + fresh.size();
    if (pieces_.empty()) {
        // No text is left: nothing to shift.
        inner_folds_.clear();
        pieces_ = parse_pieces({}, 0, 0, inner_folds_, true);
        piece_shift_from_ = pieces_.size();
        piece_shift_bytes_ = piece_shift_lines_ = 0;
        fold_shift_from_ = inner_folds_.size();
        fold_shift_lines_ = 0;
    }
    text_ = text;
}

std::vector<highlighter::NamedCapture> SectionCache::captures(std::size_t start, std::size_t end) const {
    std::vector<highlighter::NamedCapture> out;
    end = std::min(end, text_.len());
    if (!valid_ || start >= end) return out;
    for (std::size_t i = piece_index_at(start); i < pieces_.size() && piece_start(i) < end; ++i) {
        const std::size_t piece_at = piece_start(i);
        const std::size_t from = start > piece_at ? start - piece_at : 0;
        const std::size_t to = std::min(end, piece_at + pieces_[i].length) - piece_at;
        append_tree_captures(*tree_of(i), from, to, piece_at, out);
    }
    return out;
}

std::size_t SectionCache::text_end_line() const {
    // A last line without a line feed is a line too.
    const std::size_t len = text_.len();
    return text_.line_feeds() + (len > 0 && text_.byte_at(len - 1) != '\n' ? 1 : 0);
}

const std::vector<FoldLines>& SectionCache::fold_ranges() const {
    if (folds_) return *folds_;
    std::vector<FoldLines>& out = folds_.emplace();
    if (!valid_) return out;
    // A section runs to the next heading of its level or above, else to the end
    // of the text.
    std::vector<std::size_t> section_end(pieces_.size(), text_end_line());
    std::vector<std::size_t> open;
    for (std::size_t i = 0; i < pieces_.size(); ++i) {
        const Piece& piece = pieces_[i];
        if (piece.level == 0) continue;
        while (!open.empty() && pieces_[open.back()].level >= piece.level) {
            section_end[open.back()] = piece_line(i);
            open.pop_back();
        }
        open.push_back(i);
    }
    out.reserve(inner_folds_.size() + pieces_.size());
    std::size_t inner = 0;
    for (std::size_t i = 0; i < pieces_.size(); ++i) {
        const std::size_t line = piece_line(i);
        if (pieces_[i].level > 0 && section_end[i] >= line + 2) out.emplace_back(line, section_end[i]);
        const std::size_t next_line = i + 1 < pieces_.size() ? piece_line(i + 1) : SIZE_MAX;
        for (; inner < inner_folds_.size() && inner_fold(inner).first < next_line; ++inner) out.push_back(inner_fold(inner));
    }
    return out;
}

std::vector<FoldLines> SectionCache::fold_ranges_meeting(std::size_t first_line, std::size_t last_line) const {
    std::vector<FoldLines> out;
    if (!valid_ || pieces_.empty() || first_line > last_line) return out;
    if (folds_) {
        for (const auto& f : *folds_)
            if (f.second >= first_line && f.first <= last_line) out.push_back(f);
        return out;
    }
    auto piece_after_line = [&](std::size_t line) {  // the first piece starting after `line`
        return first_where(pieces_.size(), [&](std::size_t i) { return piece_line(i) > line; });
    };
    // The pieces starting on the lines (from..to) and the one before them,
    // whose section and elements may reach into them.
    const std::size_t to = piece_after_line(last_line);
    if (to == 0) return out;
    const std::size_t in_lines = piece_after_line(first_line == 0 ? 0 : first_line - 1);
    const std::size_t from = in_lines == 0 ? 0 : in_lines - 1;

    // Sections meeting the lines: those starting on them, and those the piece
    // before them lies in (itself, then each nearest earlier piece of a
    // smaller level); a section ends at the next piece of its level or above.
    std::vector<std::size_t> sections;
    std::uint32_t below = UINT32_MAX;
    for (std::size_t i = from + 1; i-- > 0 && below > 1;) {
        const std::uint32_t level = pieces_[i].level;
        if (level == 0 || level >= below) continue;
        below = level;
        sections.push_back(i);
    }
    std::reverse(sections.begin(), sections.end());
    for (std::size_t i = from + 1; i < to; ++i)
        if (pieces_[i].level > 0) sections.push_back(i);
    std::vector<FoldLines> section_folds;
    const std::size_t end_of_text = text_end_line();
    for (std::size_t i : sections) {
        std::size_t j = i + 1;
        while (j < pieces_.size() && pieces_[j].level > pieces_[i].level) ++j;
        const std::size_t end = j < pieces_.size() ? piece_line(j) : end_of_text;
        const std::size_t start = piece_line(i);
        if (end >= start + 2 && end >= first_line) section_folds.emplace_back(start, end);
    }

    // Blocks and drawers lie inside their piece.
    std::vector<FoldLines> inner;
    for (std::size_t k = inner_fold_from(piece_line(from)); k < inner_folds_.size(); ++k) {
        const FoldLines f = inner_fold(k);
        if (f.first > last_line) break;
        if (f.second >= first_line) inner.push_back(f);
    }

    // In the whole list's order: by start line, a section before what starts with it.
    out.reserve(section_folds.size() + inner.size());
    std::merge(section_folds.begin(), section_folds.end(), inner.begin(), inner.end(), std::back_inserter(out),
               [](const FoldLines& a, const FoldLines& b) { return a.first < b.first; });
    return out;
}

}  // namespace org_highlight
