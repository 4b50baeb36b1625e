// The inline walk of the HTML parser: runs, marks, images and tag pills, and
// the attribute readers the walk shares.

#include "text/format/html/walk.hpp"

#include "base/text/format/html.hpp"
#include "base/text/html_minify.hpp"
#include "platform/numbers.hpp"
#include "platform/unicode.hpp"

#include <cmath>

namespace html {

using namespace rich_text_detail;

namespace {

std::optional<std::string> style_value(const std::map<std::string, std::string>& style, const std::string& name) {
    const auto found = style.find(name);
    if (found == style.end()) return std::nullopt;
    return found->second;
}

// A missing property and a value that does not parse as a colour both come back as nothing, so
// callers cannot tell them apart.
std::optional<base::Hsla> style_color(const std::map<std::string, std::string>& style, const std::string& name) {
    const auto value = style_value(style, name);
    return value ? parse_css_color(*value) : std::nullopt;
}

// The colour of "sub" and "sup" text: hue 260°.
constexpr base::Hsla kScriptColor{0.7222222f, 0.45f, 0.55f, 1.0f};

}  // namespace

namespace {

// The first attribute of that local name; null when there is none.
const GumboAttribute* find_attribute(const GumboNode* element, std::string_view name) {
    if (!is_element(element)) return nullptr;
    const GumboVector& attributes = element->v.element.attributes;
    for (unsigned i = 0; i < attributes.length; ++i) {
        const auto* attribute = static_cast<const GumboAttribute*>(attributes.data[i]);
        std::string_view local = attribute->name;
        // A name the minifier leaves out ("=:href") is read by neither road.
        if (!html_minify::writable_attribute_name(local)) continue;
        // Only the part up to the first colon goes, so "xlink:href" is found as "href", while
        // "a:b:c" would be found as "b:c".
        if (const std::size_t colon = local.find(':'); colon != std::string_view::npos) local.remove_prefix(colon + 1);
        if (local == name) return attribute;
    }
    return nullptr;
}

}  // namespace

bool has_class_token(const GumboNode* element, std::string_view token) {
    // Tokens split at whitespace, so the value needs no trimming or collapsing.
    const GumboAttribute* classes = find_attribute(element, "class");
    return classes && any_class_token(classes->value, [&](std::string_view each) { return each == token; });
}

// Nothing means the attribute is absent; an attribute that is present but blank gives an empty
// string. Callers such as `image_node` rely on the difference.
std::optional<std::string> attr_value(const GumboNode* element, std::string_view name) {
    const GumboAttribute* attribute = find_attribute(element, name);
    if (!attribute) return std::nullopt;
    std::string value;
    bool in_space = false;
    for (char c : trim_html_space(attribute->value)) {
        // The first character of a run of whitespace stands for the whole run and is kept as it
        // is: "a \n b" becomes "a b", but "a\n b" becomes "a" and "b" with a line feed between
        // them.
        if (is_html_space(c) && in_space) continue;
        in_space = is_html_space(c);
        value += c;
    }
    return value;
}

std::map<std::string, std::string> style_attrs(const GumboNode* element) {
    const auto style = attr_value(element, "style");
    if (!style) return {};
    return parse_style(*style);
}

// Each side is read on its own, so the width may come from the attribute and the height from the
// style.
WidthHeight attr_width_height(const GumboNode* element) {
    const auto style = style_attrs(element);
    const auto read = [&](const std::string& name) -> std::optional<base::DefiniteLength> {
        if (const auto value = attr_value(element, name)) {
            // An attribute that does not parse as a dimension does not end the search; the style
            // property of the same name is tried next.
            if (auto length = parse_dimension(*value)) return length;
        }
        if (const auto value = style_value(style, name)) return parse_dimension(*value);
        return std::nullopt;
    };
    return {read("width"), read("height")};
}

std::optional<float> attr_baseline_ratio(const GumboNode* element) {
    const auto value = attr_value(element, "data-baseline-ratio");
    if (!value) return std::nullopt;
    const auto ratio = platform::numbers::parse_f32(*value);
    // NaN compares false with both bounds, so it needs the `isfinite` test. Both 0 and 1
    // themselves are accepted.
    if (!ratio || !std::isfinite(*ratio) || *ratio < 0 || *ratio > 1) return std::nullopt;
    return ratio;
}

std::string extract_text_content(const GumboNode* node) {
    // Without recursion: the text of every descendant in document order.
    std::string text;
    // Each entry is a node and the index of its next child to visit. An index of 0 marks the first
    // visit, the one moment at which a text or a "br" adds its output.
    std::vector<std::pair<const GumboNode*, std::size_t>> stack{{node, 0}};
    while (!stack.empty()) {
        auto& [current, next] = stack.back();
        if (next == 0) {
            if (is_text(current)) {
                text += text_view(current);
                stack.pop_back();
                continue;
            }
            if (element_kind(current) == ElementKind::Br) {
                text += '\n';
                stack.pop_back();
                continue;
            }
        }
        if (next >= child_count(current)) {
            stack.pop_back();
            continue;
        }
        // `next` is advanced before the push below, because `emplace_back` may move the stack's
        // storage and leave `current` and `next` dangling.
        const GumboNode* child = child_at(current, next++);
        stack.emplace_back(child, 0);
    }
    return text;
}

// The first direct "code" child decides: its text alone becomes the code, and whatever else stands
// in the "pre" is left out. A "code" nested deeper is not looked for, and then the text of the
// whole "pre" is taken, without a language.
PreContent extract_pre_content(const GumboNode* pre) {
    for (std::size_t i = 0, n = child_count(pre); i < n; ++i) {
        const GumboNode* child = child_at(pre, i);
        if (element_kind(child) != ElementKind::Code) continue;
        PreContent content;
        content.code = extract_text_content(child);
        if (const auto classes = attr_value(child, "class")) {
            any_class_token(*classes, [&](std::string_view token) {
                // The prefix is 9 characters long and is stripped as often as it repeats, so
                // "language-language-cpp" gives "cpp". A bare "language-" passes the test and
                // gives an empty language.
                if (token.size() < 9 || !token.starts_with("language-")) return false;
                while (token.starts_with("language-")) token.remove_prefix(9);
                content.lang = std::string(token);
                return true;
            });
        }
        return content;
    }
    return PreContent{extract_text_content(pre), std::nullopt};
}

// Recurses through `merge_children_with_mark`, which calls back here for children that are not
// text. Each level adds at most one mark, so nested elements such as a "b" inside an "a" combine
// through the nested sinks.
void Walker::parse_paragraph(RunSink& runs, const GumboNode* node) {
    if (is_text(node)) {
        if (!text_view(node).empty()) runs.push_str(text_view(node));
        return;
    }
    if (!is_element(node)) {
        merge_children_with_mark(node, runs, std::nullopt);
        return;
    }
    // At the limit the whole subtree is flattened to its text: marks, links and images in it are
    // lost, but the words and the line feeds of "br" stay. The extraction keeps its own stack, so
    // it adds no recursion.
    if (depth_ >= kMaxDepth) {
        const std::string text = extract_text_content(node);
        if (!text.empty()) runs.push_str(text);
        return;
    }
    // Every branch below must run on to the decrement at the end; a return in between would leave
    // the depth raised for all later siblings.
    ++depth_;
    using K = ElementKind;
    const ElementKind kind = element_kind(node);
    if (kind == K::A) {
        base::LinkMark link;
        // An "a" without "href" still becomes a link, with an empty address.
        link.url = base::share_text(attr_value(node, "href").value_or(std::string()));
        if (auto title = attr_value(node, "title")) link.title = std::make_shared<const std::string>(std::move(*title));
        TextMark mark;
        mark.link = std::move(link);
        merge_children_with_mark(node, runs, mark);
    } else if (kind == K::Bold) {
        merge_children_with_mark(node, runs, base::TextMark::with(&TextMark::bold));
    } else if (kind == K::Italic) {
        merge_children_with_mark(node, runs, base::TextMark::with(&TextMark::italic));
    } else if (kind == K::Strike) {
        merge_children_with_mark(node, runs, base::TextMark::with(&TextMark::strikethrough));
    } else if (kind == K::Underline) {
        merge_children_with_mark(node, runs, base::TextMark::with(&TextMark::underline));
    } else if (kind == K::Code) {
        merge_children_with_mark(node, runs, base::TextMark::with(&TextMark::code));
    } else if (kind == K::SubSup) {
        // Both elements get the same colour and nothing else; the run does not record which of the
        // two it came from.
        TextMark mark;
        mark.color = kScriptColor;
        merge_children_with_mark(node, runs, mark);
    } else if (kind == K::Mark) {
        std::optional<base::Hsla> color;
        // The "color" attribute comes first, then the style's "background-color", then a light
        // yellow. A value that does not parse counts as missing, so the next source gets its turn.
        if (const auto attribute = attr_value(node, "color")) color = parse_mark_color(trim_html_space(*attribute));
        if (!color) {
            const auto style = style_attrs(node);
            if (const auto background = style_value(style, "background-color")) {
                color = parse_mark_color(trim_html_space(*background));
            }
        }
        TextMark mark;
        mark.highlight = color ? *color : platform::rgb_hex(0xFEF08A).to_hsla();
        merge_children_with_mark(node, runs, mark);
    } else if (kind == K::Br) {
        runs.push_plain("\n");
    } else if (kind == K::Img) {
        // An image without "src" adds nothing to the runs.
        if (auto image = image_node(node)) runs.push_image(std::move(*image));
    } else if (kind == K::Span && has_class_token(node, "org-tag")) {
        push_tag_pill(runs, node);
    } else {
        // A plain span and any element without a rule above end here: the children are kept, with
        // a mark only if the style gives one.
        merge_children_with_mark(node, runs, style_mark(node));
    }
    --depth_;
}

// Gives nothing when no supported property takes effect, so that the caller merges the children
// without a mark instead of with an empty one.
std::optional<TextMark> Walker::style_mark(const GumboNode* element) {
    const auto style = style_attrs(element);
    if (style.empty()) return std::nullopt;
    TextMark mark;
    // The choice goes by presence, not by success: a "background" that holds no readable colour
    // still hides "background-color". `push_tag_pill` prefers the two the other way round.
    mark.background = style.contains("background") ? style_color(style, "background")
                                                   : style_color(style, "background-color");
    mark.color = style_color(style, "color");
    const auto weight = style_value(style, "font-weight");
    // Only these exact values count as bold; "600" or "bolder" leaves the text as it is.
    mark.bold = weight && (*weight == "bold" || *weight == "700" || *weight == "800" || *weight == "900");
    mark.italic = style_value(style, "font-style") == std::optional<std::string>("italic");
    if (!mark.background && !mark.color && !mark.bold && !mark.italic) return std::nullopt;
    return mark;
}

void Walker::push_tag_pill(RunSink& runs, const GumboNode* span) {
    base::TagPillNode tag;
    // The pill holds one flat text, so marks and images inside the span do not survive.
    tag.text = base::share_text(std::string(platform::unicode::trim(extract_text_content(span))));
    const auto style = style_attrs(span);
    tag.background = style.contains("background-color") ? style_color(style, "background-color")
                                                         : style_color(style, "background");
    tag.color = style_color(style, "color");
    runs.push_tag(std::move(tag));
}

std::optional<base::ImageNode> Walker::image_node(const GumboNode* element) {
    auto src = attr_value(element, "src");
    if (!src) return std::nullopt;
    base::ImageNode image;
    // The path has to be resolved before the next line moves `src` away.
    image.local_path = resolve_local_image_path(*src);
    image.src = base::share_text(std::move(*src));
    if (auto alt = attr_value(element, "alt")) image.alt = std::make_shared<const std::string>(std::move(*alt));
    if (auto title = attr_value(element, "title")) image.title = std::make_shared<const std::string>(std::move(*title));
    const WidthHeight size = attr_width_height(element);
    image.width = size.width;
    image.height = size.height;
    image.baseline_ratio = attr_baseline_ratio(element);
    return image;
}

void Walker::merge_children_with_mark(const GumboNode* element, RunSink& runs, const std::optional<TextMark>& mark) {
    // The new sink wraps the caller's one, with a null pointer standing for no mark.
    RunSink merged(runs, mark ? &*mark : nullptr);
    for_each_child(
        element, [&](std::string_view child_text) { merged.push_str(child_text); },
        [&](const GumboNode* child) { parse_paragraph(merged, child); });
    // Nested elements finish their own sinks before their call returns, so sinks finish from the
    // innermost outwards, each after its last child.
    merged.finish();
}

}  // namespace html
