// Paragraphs: marks to highlights, links resolved, runs grouped into texts,
// then a simple element (text only, or images only) or an inline flow.
#include <iterator>

#include <fmt/format.h>

#include "base/text/inline.hpp"
#include "base/text/inline_flow.hpp"
#include "base/text/link_click.hpp"
#include "base/text/render.hpp"
#include "text/render/paragraph_selection.hpp"
#include "text/render/tag_pill.hpp"
#include "base/text/selection/text_selection.hpp"
#include "base/theme.hpp"
#include "platform/app.hpp"
#include "platform/div.hpp"
#include "platform/svg.hpp"
#include "platform/text.hpp"
#include "platform/window.hpp"

namespace base {

using platform::AnyElement;

// Fields are applied in a fixed order and later ones win: weight, slant and lines first, then the
// code style, then the mark's own highlight, background and colour. The result covers one mark
// only; TextGroup::add_run places it in the text and adds link styling on top.
InlineHighlight mark_highlight(const TextMark& mark, const TextViewStyle& style, const platform::App& app) {
    InlineHighlight h;
    auto& s = h.style;
    if (mark.bold) s.font_weight = 700;
    if (mark.italic) s.font_style = platform::FontStyle::italic;
    if (mark.strikethrough) s.strikethrough = platform::StrikethroughStyle{1, std::nullopt};
    if (mark.underline) s.underline = platform::UnderlineStyle{1, std::nullopt, false};
    if (mark.code) {
        platform::HighlightStyle code = style.code_highlight;
        // The general code background fills in only when the code highlight names none of its own.
        if (!code.background_color) code.background_color = style.code_background;
        std::optional<Hsla> colour = s.color;
        s.merge(code);
        if (colour && code.color) s.color = colour->blend(*code.color);
        h.font_family = *Theme::global(app).tokens.typography.mono_font_family;
        // A factor on the surrounding font size, so 16 px text gives 14 px code. cell_width in
        // table.cpp also tells code parts by this size being set.
        h.size = 0.875f;
    }
    // Highlight comes before background because both write the same field: a mark carrying both
    // ends up with the background colour. Both also replace the code background set above.
    if (mark.highlight) s.background_color = mark.highlight;
    if (mark.background) s.background_color = mark.background;
    if (mark.color) s.color = mark.color;
    return h;
}

// A span from 12 to 40 gives "md-12:40"; paragraphs without a span share the fixed id.
std::string span_element_id(const std::optional<Span>& span) {
    return span ? fmt::format("md-{}:{}", span->start, span->end) : std::string("md-0:0");
}

// Appends the run's text and moves its marks from offsets in the run to offsets in the group. With
// 10 bytes already in the group, a mark on bytes 2 to 5 becomes a highlight on 12 to 15.
void TextGroup::add_run(const InlineNode& run, const NodeContext& context, const platform::App& app) {
    const std::size_t o = text.size();
    const std::string& t = text_of(run.text);
    text += t;
    HighlightRanges own;
    for (const auto& [range, mark] : run.marks) {
        // Marks are cut to the text they belong to: on a 5 byte run, a mark from 3 to 9 covers 3
        // to 5, and one that starts past the end becomes empty.
        std::size_t a = std::min(range.start, t.size()), b = std::min(range.end, t.size());
        InlineHighlight h = mark_highlight(mark, context.style, app);
        if (mark.link) {
            LinkMark link = *mark.link;
            // A reference link is swapped for its definition when one is found; otherwise the link
            // stays as the mark holds it.
            if (link.reference && !context.link_definitions.empty()) {
                auto it = context.link_definitions.find(*link.reference);
                if (it != context.link_definitions.end()) link = it->second;
            }
            // Set after mark_highlight has run, so the link colour replaces a colour given by the
            // mark itself.
            h.style.color = context.style.link;
            h.style.underline = platform::UnderlineStyle{1, std::nullopt, false};
            // An empty range gets no link entry, though its highlight is still pushed below.
            if (a < b) links.push_back({ByteRange{o + a, o + b}, std::move(link)});
        }
        own.push_back({ByteRange{o + a, o + b}, std::move(h)});
    }
    if (own.empty()) return;
    // Runs follow one another, so this run's marks start where the earlier
    // highlights end: only they need merging, the earlier list stays as it is
    // (merging the whole list again for every run is quadratic in the runs).
    if (highlights.empty() || highlights.back().first.end <= o) {
        HighlightRanges merged = inline_text::combine_highlights({}, own);
        highlights.insert(highlights.end(), std::make_move_iterator(merged.begin()), std::make_move_iterator(merged.end()));
        return;
    }
    // The general path, for a list whose last range reaches past the start of this run.
    highlights = inline_text::combine_highlights(highlights, own);
}

AnyElement render_tag_pill(const TagPillNode& pill) { return TagPill(pill); }

namespace {

std::string image_source(const ImageNode& image, const TextViewStyle& style) {
    if (style.local_images && image.local_path) return *image.local_path;
    return text_of(image.src);
}

// An unset length stays unset so the caller can choose automatic sizing. Fractions are scaled for
// percent(): 0.5 becomes 50.
std::optional<platform::Length> image_length(const std::optional<DefiniteLength>& l) {
    if (!l) return std::nullopt;
    switch (l->unit) {
        case DefiniteLength::Unit::Pixels: return platform::px(l->value);
        case DefiniteLength::Unit::Rems: return platform::rems(l->value);
        case DefiniteLength::Unit::Fraction: return platform::percent(l->value * 100);
    }
    return std::nullopt;
}

SharedText image_text(const ImageNode& image) {
    if (image.title) return image.title;
    if (image.alt) return image.alt;
    return empty_text();
}

// Tells whether the runs have to be laid out as an inline flow: a pill or a code mark is enough,
// as is text next to an image. Images alone, or text without code, take the simple paths.
// render_paragraph and clear_painted_selection both branch on this answer, so they agree on which
// states hold text.
bool needs_flow(const Paragraph& p) {
    bool text = false, image = false;
    for (const auto& run : p.children) {
        if (run.tag) return true;
        for (const auto& m : run.marks)
            if (m.mark.code) return true;
        text = text || !text_of(run.text).empty();
        image = image || run.image.has_value();
    }
    return text && image;
}

// Joins neighbouring text runs into one item and breaks at each image or pill. Text before a break
// is kept in the state of the run that breaks it, and the tail in the paragraph's state. Runs "a",
// "b", image, "c" give the text "ab" on the image run's state, the image, then "c" on the
// paragraph's state.
AnyElement render_flow(const Paragraph& paragraph, const NodeContext& context, platform::Window& window,
                       platform::App& app) {
    std::vector<InlineFlowItem> items;
    TextGroup group;
    auto emit_text = [&](const SharedInlineState& state) {
        // An empty group adds no item and leaves the state untouched, so two images in a row have
        // nothing between them.
        if (group.text.empty()) return;
        auto text = share_text(std::move(group.text));
        state->set_text(text);
        items.push_back({InlineFlowItem::Text{text, std::move(group.highlights),
                                              std::make_shared<const std::vector<LinkRange>>(std::move(group.links)),
                                              state}});
        group = TextGroup{};
    };
    for (const auto& run : paragraph.children) {
        if (!run.image && !run.tag) {
            group.add_run(run, context, app);
            continue;
        }
        group.text += text_of(run.text);  // an image or pill run normally has none
        emit_text(run.state);
        if (run.image) {
            const ImageNode& image = *run.image;
            items.push_back({InlineFlowItem::Image{image_source(image, context.style), image_text(image), image.link,
                                                   image.baseline_ratio, image.width, image.height}});
        } else {
            items.push_back({tag_pill_item(*run.tag, window, app)});
        }
        // emit_text returns early for an empty text without resetting the group, so highlights
        // left by empty runs are dropped here before the next text starts.
        group = TextGroup{};
    }
    emit_text(paragraph.state);
    return InlineFlow(span_element_id(paragraph.span), std::move(items), context.on_link_click);
}

AnyElement linked(platform::Div element, const LinkMark& link, const LinkClickHandler& handler) {
    // The url is copied into the handlers because they run after this call has returned.
    std::string url = text_of(link.url);
    auto follow = [url, handler](const platform::ClickEvent& e, platform::Window& w, platform::App& a) {
        // The text selection is ended before the link is handled, on left and middle clicks alike.
        selection::TextSelection::end(w);
        handle_link_click(handler, url, e, w, a);
    };
    return std::move(element)
        .cursor(platform::CursorStyle::pointing_hand)
        .on_click(follow)
        .on_mouse_up(platform::MouseButton::middle, [follow](const platform::MouseUpEvent& e, platform::Window& w,
                                                             platform::App& a) {
            // A middle click arrives as a mouse-up event, so the press half of the click is filled
            // in from the release: same button, position, modifiers and count.
            follow(platform::ClickEvent{platform::MouseDownEvent{e.button, e.position, e.modifiers, e.click_count}, e}, w,
                   a);
        });
}

}  // namespace

// Follows the branches of render_paragraph and the grouping of render_flow without building
// elements. A change in which state receives a text there has to be repeated here.
void clear_painted_selection(const Paragraph& paragraph, bool selectable_view) {
    if (paragraph.is_empty()) return;
    if (needs_flow(paragraph)) {
        // The states render_flow gives a text to, as it groups the runs.
        bool pending = false;
        for (const auto& run : paragraph.children) {
            // Stands for a non-empty group text in render_flow: set by a run with text, cleared at
            // each image or pill. The breaking run's own text counts too, as it is added before
            // the text is emitted.
            pending = pending || !text_of(run.text).empty();
            if (!run.image && !run.tag) continue;
            if (pending) run.state->set_selection(std::nullopt);
            pending = false;
        }
        if (pending) paragraph.state->set_selection(std::nullopt);
        return;
    }
    // Mixed text and images were handled above, so an image here means a paragraph of images,
    // which writes no text state.
    for (const auto& run : paragraph.children)
        if (run.image) return;
    if (selectable_view) paragraph.state->set_selection(std::nullopt);
}

AnyElement render_paragraph(const Paragraph& paragraph, const NodeContext& context, platform::Window& window,
                            platform::App& app) {
    const std::string id = span_element_id(paragraph.span);
    if (paragraph.is_empty()) return platform::div().id(id);
    if (needs_flow(paragraph)) return render_flow(paragraph, context, window, app);

    bool has_image = false;
    // Past the flow check, a paragraph with an image has no visible text, so one flag separates
    // the two simple layouts.
    for (const auto& run : paragraph.children) has_image = has_image || run.image.has_value();
    if (!has_image) {
        TextGroup group;
        for (const auto& run : paragraph.children) group.add_run(run, context, app);
        paragraph.state->set_text(share_text(std::move(group.text)));
        auto links = std::make_shared<const std::vector<LinkRange>>(std::move(group.links));
        return platform::div().id(id).child(Inline(platform::ElementId(static_cast<std::int64_t>(paragraph.children.size())),
                                                   paragraph.state, links, std::move(group.highlights),
                                                   context.on_link_click));
    }

    const float radius = Theme::global(app).tokens.radius.md;
    platform::Div images = platform::div().id(id);
    for (std::size_t i = 0; i < paragraph.children.size(); ++i) {
        const auto& run = paragraph.children[i];
        if (!run.image) continue;
        const ImageNode& image = *run.image;
        auto w = image_length(image.width), h = image_length(image.height);
        // The id is the index among all runs, including those skipped for having no image. The
        // width cap keeps a wide image inside the paragraph.
        platform::Div holder = platform::div().id(platform::ElementId(static_cast<std::int64_t>(i))).max_w(platform::percent(100));
        if (w) holder = std::move(holder).w(*w);
        if (h) holder = std::move(holder).h(*h);
        // The image gets the same size as its holder; a dimension that is not given is left
        // automatic.
        holder = std::move(holder).child(platform::img(image_source(image, context.style))
                                             .size(w.value_or(platform::auto_length()), h.value_or(platform::auto_length()))
                                             .rounded(radius));
        images = std::move(images).child(image.link ? linked(std::move(holder), *image.link, context.on_link_click)
                                                    : AnyElement(std::move(holder)));
    }
    return images;
}

}  // namespace base
