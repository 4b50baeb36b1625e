#include "text/html_minify/minifier.hpp"

#include "base/text/html_minify.hpp"
#include "text/format/html/depth_bound.hpp"

#include <cstdint>
#include <optional>
#include <vector>

namespace html_minify {

using namespace rich_text_detail;

namespace {

bool is_space(char c) { return is_html_space(c); }

std::string_view trim_spaces(std::string_view text, bool start, bool end) {
    if (start) {
        std::size_t i = 0;
        while (i < text.size() && is_space(text[i])) ++i;
        text.remove_prefix(i);
    }
    if (end) {
        std::size_t n = text.size();
        while (n > 0 && is_space(text[n - 1])) --n;
        text = text.substr(0, n);
    }
    return text;
}

// Line feeds and carriage returns become spaces, and each run of whitespace
// keeps only its first character: `put` receives each character kept.
template <class Put>
void collapse_with(std::string_view text, Put&& put) {
    bool in_space = false;
    for (char c : text) {
        if (is_space(c)) {
            if (in_space) continue;
            in_space = true;
            put((c == '\n' || c == '\r') ? ' ' : c);
        } else {
            in_space = false;
            put(c);
        }
    }
}

std::string collapse(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    collapse_with(text, [&](char c) { out += c; });
    return out;
}

// What collapse gives, written over the node's own text (never longer, so the
// write stays behind the read); the collapsed text.
std::string_view collapse_in_place(GumboNode* node, std::string_view kept) {
    char* const storage = const_cast<char*>(node->v.text.text);
    std::size_t length = 0;
    collapse_with(kept, [&](char c) { storage[length++] = c; });
    storage[length] = '\0';
    return {storage, length};
}

// Each run of whitespace keeps only its first character.
std::string collapse_runs_only(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    bool in_space = false;
    for (char c : text) {
        if (is_space(c) && in_space) continue;
        in_space = is_space(c);
        out += c;
    }
    return out;
}

// Elements whose text the tree builder reads without character references or
// tags: their text is written unescaped.
bool is_raw_text_element(std::string_view name) {
    return name == "style" || name == "script" || name == "xmp" || name == "iframe" || name == "noembed" ||
           name == "noframes" || name == "noscript" || name == "plaintext";
}


const GumboNode* next_significant_sibling(const MinifyContext& context) {
    for (std::size_t i = context.index + 1; i < context.count; ++i) {
        const GumboNode* sibling = child_at(context.parent, i);
        if (sibling->type == GUMBO_NODE_COMMENT) continue;
        if (is_text(sibling) && is_whitespace(text_view(sibling)) == WhitespaceKind::Ignorable) continue;
        return sibling;
    }
    return nullptr;
}

const GumboNode* first_significant_child(const GumboNode* node) {
    for (std::size_t i = 0, n = child_count(node); i < n; ++i) {
        const GumboNode* child = child_at(node, i);
        if (child->type == GUMBO_NODE_COMMENT) continue;
        if (is_text(child) && is_whitespace(text_view(child)) == WhitespaceKind::Ignorable) continue;
        return child;
    }
    return nullptr;
}

// A NUL in an attribute name leaves the parser an attribute with an empty
// name, which is not written (nothing could read it back).
bool has_named_attributes(const GumboNode* node) {
    if (!is_element(node)) return false;
    const GumboVector& attributes = node->v.element.attributes;
    for (unsigned i = 0; i < attributes.length; ++i)
        if (static_cast<const GumboAttribute*>(attributes.data[i])->name[0] != '\0') return true;
    return false;
}

bool is_text_beginning_with_whitespace(const GumboNode* node) {
    return node && is_text(node) && is_whitespace(text_view(node)) == WhitespaceKind::BeginsWithWhitespace;
}

// The end tag of the parent closes an open element of these kinds (the tree
// builder implies the end tags when it meets the parent's end tag).
bool parent_closes_children(const GumboNode* parent) {
    if (!parent) return false;
    if (parent->type == GUMBO_NODE_DOCUMENT) return true;
    const std::string name = element_name(parent);
    return is_block_element_name(name) || name == "tbody" || name == "thead" || name == "tfoot";
}

// Start tags that imply the end tag of an open element of the named kind.
bool implies_end_of(std::string_view open, std::string_view next) {
    if (open == "li") return next == "li";
    if (open == "dt" || open == "dd") return next == "dt" || next == "dd";
    if (open == "td" || open == "th") return next == "td" || next == "th";
    if (open == "tr") return next == "tr";
    if (open == "thead" || open == "tbody" || open == "tfoot") return next == "tbody" || next == "tfoot";
    if (open == "option") return next == "option" || next == "optgroup";
    return true;
}

// Elements that a start tag right after an omitted body start tag would move
// into the head.
bool belongs_in_head(std::string_view name) {
    return name == "base" || name == "basefont" || name == "bgsound" || name == "link" || name == "meta" ||
           name == "noframes" || name == "script" || name == "style" || name == "template" || name == "title";
}

}  // namespace

namespace {

enum : std::uint8_t { kBlock = 1, kVerbatim = 2 };

// The table flags of each element kind the HTML5 parser knows, built once;
// elements it does not know are looked up by name.
std::uint8_t flags_of_name(std::string_view name) {
    std::uint8_t flags = 0;
    // Whitespace beside table sections and column groups is never shown, and
    // keeping it after one whose end tag is left out would move it inside.
    if (is_block_element_name(name) || name == "thead" || name == "tbody" || name == "tfoot" || name == "colgroup") {
        flags |= kBlock;
    }
    if (name == "pre" || name == "textarea" || is_raw_text_element(name)) flags |= kVerbatim;
    return flags;
}

std::uint8_t element_flags(const GumboNode* node) {
    static const std::vector<std::uint8_t> known = [] {
        std::vector<std::uint8_t> table(GUMBO_TAG_UNKNOWN + 1, 0);
        for (int tag = 0; tag < GUMBO_TAG_UNKNOWN; ++tag) {
            table[tag] = flags_of_name(gumbo_normalized_tagname(static_cast<GumboTag>(tag)));
        }
        return table;
    }();
    if (!is_element(node)) return 0;
    const GumboTag tag = node->v.element.tag;
    if (tag != GUMBO_TAG_UNKNOWN && tag < GUMBO_TAG_UNKNOWN) return known[tag];
    return flags_of_name(element_name(node));
}

bool is_block(const GumboNode* node) { return (element_flags(node) & kBlock) != 0; }

}  // namespace

WhitespaceKind is_whitespace(std::string_view text) {
    for (char c : text) {
        if (!is_space(c)) return is_space(text.front()) ? WhitespaceKind::BeginsWithWhitespace
                                                        : WhitespaceKind::BeginsWithOther;
    }
    return WhitespaceKind::Ignorable;
}

bool MinifyContext::trim_start() const {
    if (!parent) return true;
    if (has_preceding()) {
        if (previous_element) return is_block(previous_element);
        return parent_context ? parent_context->trim_start() : true;
    }
    if (parent->type == GUMBO_NODE_DOCUMENT || is_block(parent)) return true;
    return parent_context ? parent_context->trim_start() : true;
}

MinifyContext::Trim MinifyContext::trim(bool ends_with_whitespace) const {
    Trim trim;
    trim.start = ends_with_whitespace || trim_start();
    trim.end = !has_following() || !next_element || is_block(next_element);
    return trim;
}

platform::Result<void> Minifier::minify_node(const MinifyContext& context, GumboNode* node) {
    if (context.depth > kMaxDepth) return platform::Error("the HTML is nested too deeply to minify");
    switch (node->type) {
    case GUMBO_NODE_DOCUMENT: return minify_children(context, node);
    case GUMBO_NODE_COMMENT: return platform::success();
    case GUMBO_NODE_TEXT:
    case GUMBO_NODE_WHITESPACE:
    case GUMBO_NODE_CDATA: write_text(context, node); return platform::success();
    case GUMBO_NODE_ELEMENT:
    case GUMBO_NODE_TEMPLATE: {
        platform::Result<void> result;
        write_element(context, node, result);
        return result;
    }
    }
    return platform::success();
}

platform::Result<void> Minifier::minify_children(const MinifyContext& context, GumboNode* node) {
    const std::size_t count = child_count(node);
    const bool verbatim_node = is_element(node) && node->v.element.tag_namespace == GUMBO_NAMESPACE_HTML &&
                               (element_flags(node) & kVerbatim) != 0;
    const GumboNode* verbatim = verbatim_node ? node : context.verbatim_ancestor;
    const GumboNode* previous_element = nullptr;
    std::size_t next_scan = 0;
    for (std::size_t i = 0; i < count; ++i) {
        GumboNode* child = const_cast<GumboNode*>(child_at(node, i));
        if (ends_with_whitespace_ && (child->type == GUMBO_NODE_DOCUMENT || is_block(child))) {
            ends_with_whitespace_ = false;
        }
        if (next_scan <= i) {
            next_scan = i + 1;
            while (next_scan < count && !is_element(child_at(node, next_scan))) ++next_scan;
        }
        MinifyContext child_context;
        child_context.parent = node;
        child_context.parent_context = context.parent ? &context : nullptr;
        child_context.index = i;
        child_context.count = count;
        child_context.previous_element = previous_element;
        child_context.next_element = next_scan < count ? child_at(node, next_scan) : nullptr;
        child_context.verbatim_ancestor = verbatim;
        child_context.depth = context.depth + 1;
        if (auto result = minify_node(child_context, child); !result) return result;
        if (is_element(child)) previous_element = child;
    }
    return platform::success();
}

void Minifier::write_text(const MinifyContext& context, GumboNode* node) {
    const std::string_view text = text_view(node);
    if (const GumboNode* verbatim = context.verbatim_ancestor) {
        const std::string name = element_name(verbatim);
        if (name == "pre" || name == "textarea") {
            if (mode_ == Mode::Write) write_escaped(text, false);
            return;
        }
        const std::string_view trimmed = trim_spaces(text, true, true);
        if (mode_ == Mode::Write) {
            out_ += trimmed;
        } else {
            rewrite_text(node, trimmed);
        }
        return;
    }
    const MinifyContext::Trim trim = context.trim(ends_with_whitespace_);
    const std::string_view kept = trim_spaces(text, trim.start, trim.end);
    if (kept.empty()) {
        if (mode_ == Mode::RewriteTexts) rewrite_text(node, {});
        return;
    }
    if (mode_ == Mode::Write) {
        const std::string collapsed = collapse(kept);
        write_escaped(collapsed, false);
        ends_with_whitespace_ = is_space(collapsed.back()) && !trim.end;
    } else {
        const std::string_view collapsed = collapse_in_place(node, kept);
        ends_with_whitespace_ = is_space(collapsed.back()) && !trim.end;
    }
}

void Minifier::write_element(const MinifyContext& context, GumboNode* node, platform::Result<void>& result) {
    const bool html = node->v.element.tag_namespace == GUMBO_NAMESPACE_HTML;
    if (mode_ == Mode::RewriteTexts) {
        // Only the texts matter here: an image clears the whitespace state and
        // void elements have no children.
        if (html && node->v.element.tag == GUMBO_TAG_IMG) ends_with_whitespace_ = false;
        if (child_count(node) > 0) result = minify_children(context, node);
        return;
    }
    const std::string name = element_name(node);
    // The parser answers a stray </p> or </br> inside SVG or MathML with an
    // empty HTML element there, which no markup can give again (a <p> there
    // ends the foreign element): it is left out.
    if (html && (name == "p" || name == "br") && child_count(node) == 0 && context.parent &&
        is_element(context.parent) && context.parent->v.element.tag_namespace != GUMBO_NAMESPACE_HTML)
        return;
    if (html && is_self_closing(name)) {
        if (name == "img") ends_with_whitespace_ = false;
        write_start_tag(node);
        return;
    }

    bool omit_start = false;
    bool omit_end = false;
    if (context.parent && html) {
        if (name == "p") {
            const GumboNode* next = next_significant_sibling(context);
            omit_end = next ? is_element(next) && is_paragraph_closer(element_name(next))
                            : parent_closes_children(context.parent);
        } else if (name == "html") {
            omit_end = true;
            omit_start = !has_named_attributes(node);
        } else if (name == "head") {
            omit_end = !is_text_beginning_with_whitespace(next_significant_sibling(context));
            const GumboNode* first = first_significant_child(node);
            omit_start = !has_named_attributes(node) && omit_end &&
                         (!first || is_element(first) ||
                          (is_text(first) && is_whitespace(text_view(first)) == WhitespaceKind::BeginsWithOther));
        } else if (name == "body") {
            omit_end = true;
            const GumboNode* first = first_significant_child(node);
            // Leading whitespace of a first text is trimmed (the body is a
            // block), so it never comes right after an omitted start tag.
            omit_start = !has_named_attributes(node) &&
                         !(first && is_element(first) && belongs_in_head(element_name(first)));
        } else if (optional_end_tag(name)) {
            const GumboNode* next = next_significant_sibling(context);
            omit_end = next ? is_element(next) && implies_end_of(name, element_name(next))
                            : parent_closes_children(context.parent);
        }
    }

    if (!omit_start) {
        write_start_tag(node);
        // The tree builder drops a line feed right after these start tags.
        if (html && (name == "pre" || name == "textarea" || name == "listing") && child_count(node) > 0) {
            const GumboNode* first = child_at(node, 0);
            if (is_text(first) && text_view(first).starts_with('\n')) out_ += '\n';
        }
    }
    result = minify_children(context, node);
    if (!result) return;
    if (!omit_end) write_end_tag(name);
}

void Minifier::write_start_tag(const GumboNode* element) {
    out_ += '<';
    out_ += element_name(element);
    const GumboVector& attributes = element->v.element.attributes;
    for (unsigned i = 0; i < attributes.length; ++i) {
        const auto* attribute = static_cast<const GumboAttribute*>(attributes.data[i]);
        const std::string_view attribute_name = attribute->name;
        if (attribute_name.empty()) continue;
        out_ += ' ';
        if (attribute_name.find(':') == std::string_view::npos) {
            if (attribute->attr_namespace == GUMBO_ATTR_NAMESPACE_XLINK) out_ += "xlink:";
            if (attribute->attr_namespace == GUMBO_ATTR_NAMESPACE_XML) out_ += "xml:";
            if (attribute->attr_namespace == GUMBO_ATTR_NAMESPACE_XMLNS && attribute_name != "xmlns") out_ += "xmlns:";
        }
        for (const char* c = attribute->name; *c; ++c) {
            out_ += (*c >= 'A' && *c <= 'Z') ? static_cast<char>(*c - 'A' + 'a') : *c;
        }
        const std::string_view value = trim_spaces(attribute->value, true, true);
        if (value.empty()) continue;
        out_ += '=';
        bool plain = true;
        bool has_double_quote = false;
        for (char c : value) {
            if (is_space(c) || c == '=' || c == '\'' || c == '<' || c == '>' || c == '`' || c == '&') plain = false;
            if (c == '"') {
                plain = false;
                has_double_quote = true;
            }
        }
        if (plain) {
            out_ += value;
        } else {
            write_attribute_value(value, has_double_quote ? '\'' : '"');
        }
    }
    out_ += '>';
}

void Minifier::write_end_tag(std::string_view name) {
    out_ += "</";
    out_ += name;
    out_ += '>';
}

void Minifier::write_attribute_value(std::string_view value, char quote) {
    out_ += quote;
    write_escaped(collapse_runs_only(value), quote == '\'');
    out_ += quote;
}

void Minifier::write_escaped(std::string_view text, bool with_apos) {
    std::size_t from = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto entity = with_apos ? reserved_entity_with_apos(text[i]) : reserved_entity(text[i]);
        if (!entity) continue;
        out_.append(text, from, i - from);
        out_ += *entity;
        from = i + 1;
    }
    out_.append(text, from, text.size() - from);
}

platform::Result<std::string> minify(std::string_view html) {
    const std::optional<std::string> bounded = html::bound_nesting_depth(html);
    const auto tree = GumboTree::parse(bounded ? std::string_view(*bounded) : html);
    if (!tree) return platform::Error("the HTML parser could not read the text");
    Minifier minifier;
    if (auto result = minifier.minify_node(MinifyContext{}, tree->document()); !result) return result.error();
    return minifier.take_output();
}

}  // namespace html_minify
