#pragma once
// The one place that owns the HTML5 parser's output. A GumboTree parses a text
// into the library's tree and frees everything at once when it goes: the parser
// allocates from an arena owned by the tree, so freeing never walks the tree
// (a recursive free would overflow the stack on deep input) and costs nothing.
//
// Helpers below read the library's nodes as the rich text code needs them:
// lowercase local names, attribute lookup, texts. Only the minifier and the HTML
// parser of this folder include this header.

#include <gumbo.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class Arena;
}

namespace rich_text_detail {

class GumboTree {
public:
    // The text is read as a complete document. Nothing when the library gives
    // up (it only does on allocation failure).
    static std::unique_ptr<GumboTree> parse(std::string_view html);
    // The same tree as `parse` gives, built without the library, for a text
    // of a simple shape (elements such as div, p, span, b and em without
    // attributes, properly nested; see gumbo_simple_tree.cpp); nothing for any
    // other text, which is mostly told at its first tag. Raw HTML in Markdown
    // is often that shape and short, where the library's set-up costs most.
    static std::unique_ptr<GumboTree> build_simple(std::string_view html);
    ~GumboTree();
    GumboTree(const GumboTree&) = delete;
    GumboTree& operator=(const GumboTree&) = delete;

    GumboNode* document() const { return output_->document; }

private:
    GumboTree() = default;
    std::unique_ptr<platform::Arena> arena_;
    GumboOutput* output_ = nullptr;
};

inline bool is_element(const GumboNode* node) {
    return node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE;
}
inline bool is_text(const GumboNode* node) {
    return node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE || node->type == GUMBO_NODE_CDATA;
}
inline const GumboVector* children_of(const GumboNode* node) {
    if (node->type == GUMBO_NODE_DOCUMENT) return &node->v.document.children;
    if (is_element(node)) return &node->v.element.children;
    return nullptr;
}
inline std::size_t child_count(const GumboNode* node) {
    const GumboVector* children = children_of(node);
    return children ? children->length : 0;
}
inline const GumboNode* child_at(const GumboNode* node, std::size_t index) {
    return static_cast<const GumboNode*>(children_of(node)->data[index]);
}
inline std::string_view text_view(const GumboNode* node) { return node->v.text.text; }

// HTML's whitespace: space, tab, line feed, form feed, carriage return.
inline bool is_html_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }
inline std::string_view trim_html_space(std::string_view text) {
    while (!text.empty() && is_html_space(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_html_space(text.back())) text.remove_suffix(1);
    return text;
}
// Calls f with each whitespace-separated token of a class list; stops when f
// returns true, and returns whether it did.
template <class F>
bool any_class_token(std::string_view classes, F&& f) {
    while (!classes.empty()) {
        const std::size_t start = classes.find_first_not_of(" \t\n\f\r");
        if (start == std::string_view::npos) break;
        classes.remove_prefix(start);
        const std::size_t end = classes.find_first_of(" \t\n\f\r");
        if (f(classes.substr(0, end))) return true;
        if (end == std::string_view::npos) break;
        classes.remove_prefix(end);
    }
    return false;
}

// The element's local name in ASCII lowercase ("" for a non-element).
std::string element_name(const GumboNode* node);
// True when the node is an element of the HTML namespace with that name.
bool is_html_element(const GumboNode* node, std::string_view name);
bool has_attributes(const GumboNode* node);

// Rewrites a text node's text in place to `text`, which must be no longer than
// the current text (the tree keeps owning the storage).
void rewrite_text(GumboNode* node, std::string_view text);

}  // namespace rich_text_detail
