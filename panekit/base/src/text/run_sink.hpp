#pragma once
// Where the inline walks of the HTML and Markdown parsers put their runs.
//
// A sink over a paragraph appends each run to it as it comes. A merging sink
// stands for an element whose content becomes one run (emphasis, a link, a
// styled span): it gathers the texts and marks of that content into one text,
// shifting each mark by the text before it. An image or a tag pill ends the text
// gathered so far, which goes outward as one run with the element's mark folded
// in, and then passes outward itself (taking the element's link); `finish` sends
// the last text outward. This gives exactly what building every run of the
// content and taking the runs apart again would give, without making the runs
// (each with its own selection state) that would only be taken apart.

#include "base/text/node.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace rich_text_detail {

class RunSink {
public:
    explicit RunSink(base::Paragraph& paragraph) : paragraph_(&paragraph) {}
    // Merges into one run with `mark` folded in (none: the marks stay as they
    // are) and hands it to `outer`. The mark must outlive the sink.
    RunSink(RunSink& outer, const base::TextMark* mark) : outer_(&outer), mark_(mark) {}
    RunSink(const RunSink&) = delete;
    RunSink& operator=(const RunSink&) = delete;

    // The paragraph of a sink over one; null for a merging sink.
    base::Paragraph* paragraph() const { return paragraph_; }

    // A text with one default mark over all of it (0..0 for an empty text,
    // which counts as a run too).
    void push_str(std::string_view text) { push_marked(text, base::TextMark{}); }
    void push_str(std::string&& text);
    // A text with one mark over all of it.
    void push_marked(std::string_view text, const base::TextMark& mark);
    // A text without marks.
    void push_plain(std::string_view text);
    // A text with its marks.
    void push_text(std::string&& text, std::vector<base::RangeMark>&& marks);
    // A run built elsewhere: an image, a tag pill, or a text with marks.
    void push_run(base::InlineNode&& run);
    void push_image(base::ImageNode image);
    void push_tag(base::TagPillNode tag);

    // Sends the text gathered since the last image or tag pill outward as one
    // run (nothing for an empty text). Only for a merging sink, once, at the end.
    void finish();

private:
    void append(std::string_view text, const base::RangeMark* marks, std::size_t count);
    void push_special(base::InlineNode&& run);

    base::Paragraph* paragraph_ = nullptr;
    RunSink* outer_ = nullptr;
    const base::TextMark* mark_ = nullptr;
    std::string text_;
    std::vector<base::RangeMark> marks_;
};

}  // namespace rich_text_detail
