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
// tags: their text is written unescaped. Not "noscript": the parser runs
// without scripting, so it reads a noscript's content as markup.
bool is_raw_text_element(std::string_view name) {
    return name == "style" || name == "script" || name == "xmp" || name == "iframe" || name == "noembed" ||
           name == "noframes" || name == "plaintext";
}


// The next sibling that is written: not a comment, nor whitespace that goes
// (inside "pre" and its kind whitespace is written as it stands).
const GumboNode* next_significant_sibling(const MinifyContext& context) {
    for (std::size_t i = context.index + 1; i < context.count; ++i) {
        const GumboNode* sibling = child_at(context.parent, i);
        if (sibling->type == GUMBO_NODE_COMMENT) continue;
        if (is_text(sibling) && !context.verbatim_ancestor &&
            is_whitespace(text_view(sibling)) == WhitespaceKind::Ignorable)
            continue;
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

}  // namespace

// A NUL in an attribute name leaves the parser an attribute with an empty
// name, and a "=" after a "/" in a tag one whose name holds a "=" (at its
// start, or after a character the parser replaced): none is written (a tag
// written plainly cannot give them back, and the rich text parser reads none
// of them). Nor is a name that whitespace, "/" or ">" would cut short.
bool writable_attribute_name(std::string_view name) {
    return !name.empty() && name.find_first_of("= \t\n\f\r/>") == std::string_view::npos;
}

namespace {

bool has_named_attributes(const GumboNode* node) {
    if (!is_element(node)) return false;
    const GumboVector& attributes = node->v.element.attributes;
    for (unsigned i = 0; i < attributes.length; ++i)
        if (writable_attribute_name(static_cast<const GumboAttribute*>(attributes.data[i])->name)) return true;
    return false;
}

bool last_child_is_text(const GumboNode* node) {
    for (std::size_t i = child_count(node); i > 0; --i) {
        const GumboNode* child = child_at(node, i - 1);
        if (child->type != GUMBO_NODE_COMMENT) return is_text(child);
    }
    return false;
}

bool is_text_beginning_with_whitespace(const GumboNode* node) {
    return node && is_text(node) && is_whitespace(text_view(node)) == WhitespaceKind::BeginsWithWhitespace;
}

// The end tag of the parent closes an open element of these kinds: the tree
// builder implies the end tags of open children when it meets the end tag of
// these blocks (and the end of the text closes all). Other end tags, such as
// an option's, are dropped when a child is still open, so that child's end
// tag must be written.
bool parent_closes_children(const GumboNode* parent) {
    if (!parent) return false;
    if (parent->type == GUMBO_NODE_DOCUMENT) return true;
    const std::string name = element_name(parent);
    if (name == "option" || name == "title" || name == "script" || name == "head") return false;
    return is_block_element_name(name) || name == "tbody" || name == "thead" || name == "tfoot";
}

// The end of the parent closes an open child named `name` there: the
// parent's end tag does, or what ends the parent when that tag is left out
// does too. An end tag closes the nearest open element of its name, so it
// would close a child of that name instead of the element it is written for.
bool parent_closes_open_child(const MinifyContext& context, std::string_view name) {
    return context.end_closes_children && parent_closes_children(context.parent) &&
           name != context.closing_end_tag;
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
           name == "noframes" || name == "noscript" || name == "script" || name == "style" || name == "template" ||
           name == "title";
}

}  // namespace

namespace {

enum : std::uint8_t { kBlock = 1, kVerbatim = 2 };

// The elements at which the tree builder stops looking for an open list item
// or definition to close when a new one starts.
bool stops_item_closing(std::string_view name) {
    return html::is_special_element_name(name) && name != "address" && name != "div" && name != "p";
}

// The table flags of each element kind the HTML5 parser knows, built once;
// elements it does not know are looked up by name.
std::uint8_t flags_of_name(std::string_view name) {
    std::uint8_t flags = 0;
    // Whitespace beside table sections and column groups is never shown, and
    // keeping it after one whose end tag is left out would move it inside.
    if (is_block_element_name(name) || name == "thead" || name == "tbody" || name == "tfoot" || name == "colgroup") {
        flags |= kBlock;
    }
    if (name == "pre" || name == "listing" || name == "textarea" || is_raw_text_element(name)) flags |= kVerbatim;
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

bool is_item(const GumboNode* node, bool definition) {
    if (!is_element(node) || node->v.element.tag_namespace != GUMBO_NAMESPACE_HTML) return false;
    const GumboTag tag = node->v.element.tag;
    return definition ? tag == GUMBO_TAG_DD || tag == GUMBO_TAG_DT : tag == GUMBO_TAG_LI;
}

bool is_heading(std::string_view name) {
    return name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6';
}

// Elements the parser can leave where their start tag, written in place,
// would close an ancestor instead (a special element was open when the inner
// one started and closed later, or foster parenting put it there):
// - a list item inside a list item, or a definition inside a definition, with
//   nothing between that stops the search for one to close;
// - an element whose start tag closes an open "p" inside a "p", with no
//   button scope boundary between;
// - an "a" inside an "a" with no formatting marker between, a "nobr" or
//   "button" inside its kind with no scope boundary between;
// - a heading right inside a heading, an option or optgroup right inside an
//   option.
// An HTML "p" or "br" inside SVG or MathML with nothing the minifier writes in
// it: the element a stray end tag of its name leaves there, and is written as.
bool is_written_as_stray_end(const MinifyContext& context, const GumboNode* node, std::string_view name) {
    return (name == "p" || name == "br") && node->v.element.tag_namespace == GUMBO_NAMESPACE_HTML &&
           !first_significant_child(node) && !has_named_attributes(node) && context.parent &&
           is_element(context.parent) && context.parent->v.element.tag_namespace != GUMBO_NAMESPACE_HTML;
}

// Whether an element of MathML or SVG bounds the button scope.
bool foreign_bounds_scope(const GumboNode* node) {
    const std::string name = element_name(node);
    if (node->v.element.tag_namespace == GUMBO_NAMESPACE_SVG)
        return name == "foreignobject" || name == "desc" || name == "title";
    return name == "mi" || name == "mo" || name == "mn" || name == "ms" || name == "mtext" || name == "annotation-xml";
}

// The empty paragraph a stray </p> leaves inside SVG or MathML comes back from
// that end tag only while no paragraph is open in button scope there; with one
// open (the end tag was read while a table bounded the scope, and the foreign
// element was then put before the table), the end tag would close that one.
bool stray_paragraph_end_closes_open_one(const MinifyContext& context) {
    for (const MinifyContext* c = &context; c && c->parent; c = c->parent_context) {
        const GumboNode* ancestor = c->parent;
        if (!is_element(ancestor)) return false;
        if (ancestor->v.element.tag_namespace != GUMBO_NAMESPACE_HTML) {
            if (foreign_bounds_scope(ancestor)) return false;
            continue;
        }
        const std::string name = element_name(ancestor);
        if (name == "p") return true;
        if (html::bounds_button_scope(name)) return false;
    }
    return false;
}

bool nests_unwritably(const MinifyContext& context, const GumboNode* node) {
    if (!is_element(node) || node->v.element.tag_namespace != GUMBO_NAMESPACE_HTML || !context.parent) return false;
    const std::string own = element_name(node);
    if (is_element(context.parent) && context.parent->v.element.tag_namespace == GUMBO_NAMESPACE_HTML) {
        const std::string parent = element_name(context.parent);
        if (is_heading(own) && is_heading(parent)) return true;
        if ((own == "option" || own == "optgroup") && parent == "option") return true;
    }
    if (own == "p" && is_written_as_stray_end(context, node, own) && stray_paragraph_end_closes_open_one(context))
        return true;
    const bool definition = is_item(node, true), item = is_item(node, false);
    bool items_searched = definition || item;
    bool paragraph_searched = html::closes_open_paragraph(own);
    bool same_searched = own == "a" || own == "nobr" || own == "button";
    for (const MinifyContext* c = &context; c && c->parent && (items_searched || paragraph_searched || same_searched);
         c = c->parent_context) {
        const GumboNode* ancestor = c->parent;
        if (!is_element(ancestor) || ancestor->v.element.tag_namespace != GUMBO_NAMESPACE_HTML) return false;
        const std::string name = element_name(ancestor);
        if (items_searched && is_item(ancestor, definition)) return true;
        if (paragraph_searched && name == "p") return true;
        if (same_searched && name == own) return true;
        if (stops_item_closing(name)) items_searched = false;
        if (html::bounds_button_scope(name)) paragraph_searched = false;
        if (own == "a" ? html::is_formatting_marker(name) : html::bounds_scope(name)) same_searched = false;
    }
    return false;
}

}  // namespace

WhitespaceKind is_whitespace(std::string_view text) {
    for (char c : text) {
        if (!is_space(c)) return is_space(text.front()) ? WhitespaceKind::BeginsWithWhitespace
                                                        : WhitespaceKind::BeginsWithOther;
    }
    return WhitespaceKind::Ignorable;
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

platform::Result<void> Minifier::minify_children(const MinifyContext& context, GumboNode* node,
                                                 bool end_closes_children, std::string_view closing_end_tag) {
    const std::size_t count = child_count(node);
    const bool verbatim_node = is_element(node) && node->v.element.tag_namespace == GUMBO_NAMESPACE_HTML &&
                               (element_flags(node) & kVerbatim) != 0;
    const GumboNode* verbatim = verbatim_node ? node : context.verbatim_ancestor;
    for (std::size_t i = 0; i < count; ++i) {
        GumboNode* child = const_cast<GumboNode*>(child_at(node, i));
        const bool block = child->type == GUMBO_NODE_DOCUMENT || is_block(child);
        if (block) block_boundary();
        MinifyContext child_context;
        child_context.parent = node;
        child_context.parent_context = context.parent ? &context : nullptr;
        child_context.index = i;
        child_context.count = count;
        child_context.verbatim_ancestor = verbatim;
        child_context.end_closes_children = end_closes_children;
        child_context.closing_end_tag = closing_end_tag;
        child_context.depth = context.depth + 1;
        if (auto result = minify_node(child_context, child); !result) return result;
        if (block) block_boundary();
    }
    return platform::success();
}

void Minifier::void_element(const GumboNode* node) {
    // An image is content of the line: the whitespace before it stays, and
    // so does the whitespace after it.
    if (node->v.element.tag == GUMBO_TAG_IMG) commit_pending_space();
    if (!is_block(node)) at_line_start_ = false;
}

void Minifier::block_boundary() {
    pending_space_.reset();
    at_line_start_ = true;
}

void Minifier::commit_pending_space() {
    if (!pending_space_) return;
    const PendingSpace space = *pending_space_;
    pending_space_.reset();
    if (mode_ == Mode::Write) {
        out_.insert(space.offset, 1, space.c);
    } else {
        // The text was cut short by one character, which is put back.
        char* const storage = const_cast<char*>(space.node->v.text.text);
        storage[space.offset] = space.c;
        storage[space.offset + 1] = '\0';
    }
}

void Minifier::write_text(const MinifyContext& context, GumboNode* node) {
    const std::string_view text = text_view(node);
    if (const GumboNode* verbatim = context.verbatim_ancestor) {
        const std::string name = element_name(verbatim);
        if (name == "pre" || name == "listing" || name == "textarea") {
            if (mode_ == Mode::Write) write_text_escaped(text);
            return;
        }
        const std::string_view trimmed = trim_spaces(text, true, true);
        if (mode_ == Mode::Write) {
            out_ += trimmed;
            if (!trimmed.empty()) text_end_ = out_.size();
        } else {
            rewrite_text(node, trimmed);
        }
        return;
    }
    // Leading whitespace goes at the start of a line and after whitespace
    // already written; trailing whitespace waits for what follows (see
    // pending_space_).
    const std::string_view kept = trim_spaces(text, at_line_start_ || pending_space_.has_value(), false);
    if (kept.empty()) {
        if (mode_ == Mode::RewriteTexts) rewrite_text(node, {});
        return;
    }
    commit_pending_space();
    at_line_start_ = false;
    if (mode_ == Mode::Write) {
        std::string collapsed = collapse(kept);
        const char last = collapsed.back();
        if (is_space(last)) collapsed.pop_back();
        write_text_escaped(collapsed);
        if (is_space(last)) pending_space_ = PendingSpace{last, out_.size(), nullptr};
    } else {
        const std::string_view collapsed = collapse_in_place(node, kept);
        const char last = collapsed.back();
        if (is_space(last)) {
            rewrite_text(node, collapsed.substr(0, collapsed.size() - 1));
            pending_space_ = PendingSpace{last, collapsed.size() - 1, node};
        }
    }
}

void Minifier::write_element(const MinifyContext& context, GumboNode* node, platform::Result<void>& result) {
    const bool html = node->v.element.tag_namespace == GUMBO_NAMESPACE_HTML;
    // After a plaintext start tag the rest is text, so an element the tree
    // holds after it (foster parenting puts a table's plaintext before the
    // table) comes back from no markup.
    if (nests_unwritably(context, node) || in_plaintext_) {
        result = platform::Error(kUnwritableNesting);
        return;
    }
    if (mode_ == Mode::RewriteTexts) {
        // Only the texts matter here: an image clears the whitespace state and
        // void elements have no children. A plaintext start tag is written in
        // either mode, so what follows it is refused in either.
        if (html && node->v.element.tag != GUMBO_TAG_UNKNOWN &&
            is_self_closing(gumbo_normalized_tagname(node->v.element.tag)))
            void_element(node);
        if (html && node->v.element.tag == GUMBO_TAG_PLAINTEXT) in_plaintext_ = true;
        if (child_count(node) > 0) result = minify_children(context, node);
        return;
    }
    const std::string name = element_name(node);
    // The parser answers a stray </p> or </br> inside SVG or MathML with an
    // empty HTML element there, which only that end tag gives again (a <p>
    // there ends the foreign element). Leaving it out would join the texts
    // around it, which the tree keeps apart. One holding only whitespace
    // (inside an SVG title, say) is written so too: its whitespace goes.
    if (is_written_as_stray_end(context, node, name)) {
        write_end_tag(name);
        return;
    }
    // Void as the parser reads it: one it does not know ("command") is an
    // ordinary element there, with children and an end tag.
    if (html && is_self_closing(name) && node->v.element.tag != GUMBO_TAG_UNKNOWN) {
        void_element(node);
        write_start_tag(node);
        return;
    }

    bool omit_start = false;
    bool omit_end = false;
    bool end_closes_children = true;  // whatever ends this element closes its open children
    std::string_view closing_end_tag;  // the end tag that does, when it is one
    if (context.parent && html) {
        if (name == "p") {
            // A start tag that closes a "p" closes everything open inside it.
            const GumboNode* next = next_significant_sibling(context);
            omit_end = next ? is_element(next) && is_paragraph_closer(element_name(next))
                            : parent_closes_open_child(context, name);
            if (omit_end && !next) {
                end_closes_children = context.end_closes_children;
                closing_end_tag = context.closing_end_tag;
            }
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
            // The next start tag of a cell, row or section closes everything
            // open inside the one it ends; that of a list item, definition
            // or option may stop at an open child, whose end tag is then written.
            const GumboNode* next = next_significant_sibling(context);
            omit_end = next ? is_element(next) && implies_end_of(name, element_name(next))
                            : parent_closes_open_child(context, name);
            if (omit_end) {
                end_closes_children = next ? name == "td" || name == "th" || name == "tr" || name == "thead" ||
                                                 name == "tbody" || name == "tfoot"
                                           : context.end_closes_children;
                if (!next) closing_end_tag = context.closing_end_tag;
            }
        }
    }
    if (!omit_end) closing_end_tag = name;

    if (!omit_start) {
        write_start_tag(node);
        if (html && name == "plaintext") in_plaintext_ = true;
        // The tree builder drops a line feed right after these start tags.
        // Comments are dropped, so the first text may come right after it.
        if (html && (name == "pre" || name == "textarea" || name == "listing")) {
            for (std::size_t i = 0, n = child_count(node); i < n; ++i) {
                const GumboNode* first = child_at(node, i);
                if (first->type == GUMBO_NODE_COMMENT) continue;
                if (is_text(first) && text_view(first).starts_with('\n')) out_ += '\n';
                break;
            }
        }
    }
    result = minify_children(context, node, end_closes_children, closing_end_tag);
    if (!result) return;
    if (omit_end) return;
    // The tree builder moves a text that ends right at a form's end tag out of
    // the form; an empty comment between keeps it in.
    if (html && name == "form" && text_end_ == out_.size() && last_child_is_text(node)) out_ += "<!---->";
    // In SVG and MathML the tree builder matches an end tag against each open
    // element's name read from its start tag up to a vertical tab (where the
    // tokenizer's name goes on): only that shorter name closes the element.
    write_end_tag(html ? std::string_view(name) : std::string_view(name).substr(0, name.find('\v')));
}

void Minifier::write_start_tag(const GumboNode* element) {
    out_ += '<';
    out_ += element_name(element);
    const GumboVector& attributes = element->v.element.attributes;
    for (unsigned i = 0; i < attributes.length; ++i) {
        const auto* attribute = static_cast<const GumboAttribute*>(attributes.data[i]);
        const std::string_view attribute_name = attribute->name;
        if (!writable_attribute_name(attribute_name)) continue;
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
    // After a plaintext start tag the tokenizer reads the rest as text: no
    // end tag can follow.
    if (in_plaintext_) return;
    out_ += "</";
    out_ += name;
    out_ += '>';
}

void Minifier::write_attribute_value(std::string_view value, char quote) {
    out_ += quote;
    write_escaped(collapse_runs_only(value), quote == '\'');
    out_ += quote;
}

void Minifier::write_text_escaped(std::string_view text) {
    write_escaped(text, false);
    if (!text.empty()) text_end_ = out_.size();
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
