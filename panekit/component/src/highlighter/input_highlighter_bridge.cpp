// The code editor's view of the adapter: its edit records, styles and fold
// ranges are the editor layer's own types, converted here.

#include "component/highlighter/input_adapter.hpp"

#include "platform/color.hpp"

namespace component {

namespace {

TSPoint to_ts(const input::Point& p) {
    return {static_cast<uint32_t>(p.row), static_cast<uint32_t>(p.column)};
}

// Tree-sitter counts bytes, rows and columns in 32 bits, hence the narrowing casts here and in the
// point conversion.
TSInputEdit to_ts(const input::InputEdit& e) {
    TSInputEdit out{};
    out.start_byte = static_cast<uint32_t>(e.start_byte);
    out.old_end_byte = static_cast<uint32_t>(e.old_end_byte);
    out.new_end_byte = static_cast<uint32_t>(e.new_end_byte);
    out.start_point = to_ts(e.start_position);
    out.old_end_point = to_ts(e.old_end_position);
    out.new_end_point = to_ts(e.new_end_position);
    return out;
}

platform::Hsla to_hsla(std::uint32_t rgba) { return platform::rgba_hex(rgba).to_hsla(); }

// Unset fields stay unset. A false italic leaves font_style empty instead of forcing a normal
// style, and underline and strikethrough flags turn into default-built styles.
platform::HighlightStyle to_platform(const input::HighlightStyle& s) {
    platform::HighlightStyle out;
    if (s.color) out.color = to_hsla(*s.color);
    if (s.background) out.background_color = to_hsla(*s.background);
    out.font_weight = s.weight;
    if (s.italic) out.font_style = platform::FontStyle::italic;
    if (s.underline) out.underline = platform::UnderlineStyle{};
    if (s.strikethrough) out.strikethrough = platform::StrikethroughStyle{};
    return out;
}

// Loses detail on the way: an underline or strikethrough shrinks to a flag, and any font style
// other than italic reads as not italic.
input::HighlightStyle to_input(const platform::HighlightStyle& s) {
    input::HighlightStyle out;
    if (s.color) out.color = s.color->to_rgba().to_u32();
    if (s.background_color) out.background = s.background_color->to_rgba().to_u32();
    out.weight = s.font_weight;
    out.italic = s.font_style == platform::FontStyle::italic;
    out.underline = s.underline.has_value();
    out.strikethrough = s.strikethrough.has_value();
    return out;
}

// Lets the highlighter resolve capture names through the editor's resolver.
class ResolverBridge final : public platform::HighlightStyleResolver {
public:
    explicit ResolverBridge(const input::HighlightStyleResolver& inner) : inner_(inner) {}
    std::optional<platform::HighlightStyle> style(std::string_view name) const override {
        auto found = inner_.style(name);
        if (!found) return std::nullopt;
        return to_platform(*found);
    }

private:
    // Held by reference, so the editor's resolver must outlive the bridge. In styles below the
    // bridge lives only for the call.
    const input::HighlightStyleResolver& inner_;
};

std::vector<input::FoldRange> to_input(const std::vector<FoldRange>& ranges) {
    std::vector<input::FoldRange> out;
    out.reserve(ranges.size());
    for (const auto& r : ranges) out.push_back(input::FoldRange::make(r.start_line, r.end_line));
    return out;
}

}  // namespace

std::optional<input::HighlightStyle> InputStyleResolver::style(std::string_view name) const {
    if (!source_) return std::nullopt;
    auto found = source_->style(name);
    if (!found) return std::nullopt;
    return to_input(*found);
}

void TreeSitterInputHighlighter::set_fold_candidates_sink(FoldCandidatesSink sink) {
    fold_candidates_sink_ = std::move(sink);
}

void TreeSitterInputHighlighter::set_input_fold_candidates_sink(std::function<void(std::vector<input::FoldRange>)> sink) {
    // An empty sink is stored as empty. Wrapped in the lambda it would look callable, pass the
    // check made before folds are delivered, and throw when invoked.
    if (!sink) {
        fold_candidates_sink_ = nullptr;
        return;
    }
    fold_candidates_sink_ = [sink = std::move(sink)](std::vector<FoldRange> ranges) { sink(to_input(ranges)); };
}

void TreeSitterInputHighlighter::update(const std::optional<input::InputEdit>& edit, const platform::Rope& text,
                                        bool folding, platform::Window&, platform::App&) {
    std::optional<TSInputEdit> ts_edit;
    if (edit) ts_edit = to_ts(*edit);
    // Passes a copy of the sink, so a re-parse already scheduled reports to the sink set at that
    // time; a replacement takes effect from the next update.
    update(ts_edit, text, folding, fold_candidates_sink_);
}

std::vector<std::pair<input::ByteRange, input::HighlightStyle>> TreeSitterInputHighlighter::styles(
    input::ByteRange range, const input::HighlightStyleResolver& resolver) const {
    ResolverBridge bridge(resolver);
    std::vector<std::pair<input::ByteRange, input::HighlightStyle>> out;
    // The argument's type selects the overload that works on the highlighter's own types; the
    // editor-side range would call this method again.
    for (const auto& [r, style] : styles(highlighter::ByteRange{range.start, range.end}, bridge)) {
        out.push_back({input::ByteRange{r.start, r.end}, to_input(style)});
    }
    return out;
}

std::vector<input::FoldRange> TreeSitterInputHighlighter::fold_ranges(const platform::Rope& text) const {
    // The inner call has already cut the folds to the highlighter's text. They are cut again to
    // the caller's text, which may have fewer lines: with a limit of 8, a fold 3..12 becomes 3..8.
    return to_input(clamp_fold_ranges(fold_ranges(), text));
}

std::vector<input::FoldRange> TreeSitterInputHighlighter::fold_ranges_for_edit(std::size_t start, std::size_t end,
                                                                              const platform::Rope& text) const {
    // The offsets are applied to the highlighter's own text and tree; the text passed in serves
    // only to limit the lines of the result.
    return to_input(clamp_fold_ranges(fold_ranges_for_edit(start, end), text));
}

}  // namespace component
