/*
 * Collects runs of inline content either straight into a paragraph or into one merged text with
 * shifted marks. Each push method first checks paragraph_ to tell the two modes apart. Merging
 * sinks nest: finish folds the element's mark in and hands the result to the outer sink, where it
 * is appended in turn, until a paragraph sink stores it.
 */
#include "text/run_sink.hpp"

namespace rich_text_detail {

using base::InlineNode;
using base::RangeMark;

void RunSink::push_marked(std::string_view text, const base::TextMark& mark) {
    if (paragraph_) {
        paragraph_->children.emplace_back(text).marks.push_back({{0, text.size()}, mark});
        return;
    }
    // The range is taken before the text is appended: after "ab", pushing "cde" marks 2..5.
    marks_.push_back({{text_.size(), text_.size() + text.size()}, mark});
    text_ += text;
}

void RunSink::push_str(std::string&& text) {
    if (!paragraph_) {
        push_str(std::string_view(text));
        return;
    }
    // Taken before the move, which leaves the size of `text` unspecified.
    const std::size_t length = text.size();
    paragraph_->children.emplace_back(std::move(text)).marks.push_back({{0, length}, base::TextMark{}});
}

void RunSink::push_plain(std::string_view text) {
    if (paragraph_) {
        paragraph_->children.emplace_back(text);
        return;
    }
    text_ += text;
}

void RunSink::push_text(std::string&& text, std::vector<RangeMark>&& marks) {
    if (paragraph_) {
        paragraph_->children.push_back(InlineNode(std::move(text)).with_marks(std::move(marks)));
        return;
    }
    // The first text is adopted without copying. Marks are checked too, because an empty text may
    // have left a 0..0 mark behind.
    if (text_.empty() && marks_.empty()) {
        text_ = std::move(text);
        marks_ = std::move(marks);
        return;
    }
    append(text, marks.data(), marks.size());
}

void RunSink::push_run(InlineNode&& run) {
    if (run.image || run.tag) {
        push_special(std::move(run));
    } else if (paragraph_) {
        paragraph_->children.push_back(std::move(run));
    } else {
        append(*run.text, run.marks.data(), run.marks.size());
    }
}

void RunSink::push_image(base::ImageNode image) {
    InlineNode run;
    run.image = std::move(image);
    push_special(std::move(run));
}

void RunSink::push_tag(base::TagPillNode tag) {
    InlineNode run;
    run.tag = std::move(tag);
    push_special(std::move(run));
}

// `shift` must be read before text_ grows, as the incoming marks count from the start of their own
// text.
void RunSink::append(std::string_view text, const RangeMark* marks, std::size_t count) {
    const std::size_t shift = text_.size();
    for (std::size_t i = 0; i < count; ++i) {
        RangeMark range = marks[i];
        range.range.start += shift;
        range.range.end += shift;
        marks_.push_back(std::move(range));
    }
    text_ += text;
}

void RunSink::push_special(InlineNode&& run) {
    if (paragraph_) {
        paragraph_->children.push_back(std::move(run));
        return;
    }
    // Sends the text gathered so far first, to keep the content in order. An image then takes this
    // element's link over its own, and as outer merging sinks do the same, the outermost link
    // wins.
    finish();
    if (run.image && mark_ && mark_->link) run.image->link = mark_->link;
    outer_->push_run(std::move(run));
}

void RunSink::finish() {
    if (!text_.empty()) {
        const std::size_t length = text_.size();
        if (mark_) {
            // A last mark that already covers the whole text absorbs the element's mark; otherwise
            // a new one is added. For "abcd" in an italic element, bold on 0..4 becomes one bold
            // italic mark, while bold on 0..2 stays and gains an italic 0..4 beside it. Flags add
            // up, but the element's colours and link replace inner ones.
            if (!marks_.empty() && marks_.back().range == base::ByteRange{0, length}) {
                base::TextMark& last = marks_.back().mark;
                last.bold = last.bold || mark_->bold;
                last.italic = last.italic || mark_->italic;
                last.strikethrough = last.strikethrough || mark_->strikethrough;
                last.underline = last.underline || mark_->underline;
                last.code = last.code || mark_->code;
                if (mark_->highlight) last.highlight = mark_->highlight;
                if (mark_->background) last.background = mark_->background;
                if (mark_->color) last.color = mark_->color;
                if (mark_->link) last.link = mark_->link;
            } else {
                marks_.push_back({{0, length}, *mark_});
            }
        }
        outer_->push_text(std::move(text_), std::move(marks_));
    }
    // Needed after the moves, since gathering goes on when an image or pill caused this call;
    // marks of an empty text are dropped here.
    text_.clear();
    marks_.clear();
}

}  // namespace rich_text_detail
