#include "text/gumbo_tree.hpp"

#include "platform/unicode.hpp"
#include "platform/arena.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace rich_text_detail {

namespace {

void* arena_allocate(void* userdata, std::size_t size) {
    // The parser cannot fail gracefully mid-way, and nothing can unwind
    // through it: running out of memory ends the program, as it does elsewhere.
    void* piece = static_cast<platform::Arena*>(userdata)->allocate_sized(size, false);
    if (!piece) std::abort();
    return piece;
}
void arena_free(void* userdata, void* piece) { static_cast<platform::Arena*>(userdata)->release(piece); }

}  // namespace

std::unique_ptr<GumboTree> GumboTree::parse(std::string_view html) {
    std::unique_ptr<GumboTree> tree(new GumboTree);
    tree->arena_ = std::make_unique<platform::Arena>();
    GumboOptions options = kGumboDefaultOptions;
    options.allocator = arena_allocate;
    options.deallocator = arena_free;
    options.userdata = tree->arena_.get();
    options.max_errors = 0;  // the errors are never read
    tree->output_ = gumbo_parse_with_options(&options, html.data(), html.size());
    if (!tree->output_ || !tree->output_->document) return nullptr;
    return tree;
}

GumboTree::~GumboTree() = default;  // the arena holds everything the parser allocated

std::string element_name(const GumboNode* node) {
    if (!is_element(node)) return {};
    const GumboElement& element = node->v.element;
    if (element.tag != GUMBO_TAG_UNKNOWN) return gumbo_normalized_tagname(element.tag);
    // The name as the tokenizer read it from the tag's original text: from
    // the "<" to the first tab, line feed, form feed, carriage return, space,
    // "/" or ">" (the library's own helper also stops at a vertical tab, which
    // HTML reads as part of the name).
    std::string_view tag(element.original_tag.data, element.original_tag.length);
    // The tokenizer skips an end tag without a name ("</>") but leaves it at
    // the front of the next tag's original text.
    while (tag.size() > 3 && tag.starts_with("</>")) tag.remove_prefix(3);
    if (!tag.starts_with('<')) return {};
    tag.remove_prefix(tag.starts_with("</") ? 2 : 1);
    const std::size_t end = tag.find_first_of(" \t\n\f\r/>");
    return platform::unicode::ascii_lower(tag.substr(0, end));
}

bool is_html_element(const GumboNode* node, std::string_view name) {
    return is_element(node) && node->v.element.tag_namespace == GUMBO_NAMESPACE_HTML && element_name(node) == name;
}

bool has_attributes(const GumboNode* node) { return is_element(node) && node->v.element.attributes.length > 0; }

void rewrite_text(GumboNode* node, std::string_view text) {
    char* storage = const_cast<char*>(node->v.text.text);
    // An empty view may carry a null pointer, which memmove must not be given.
    if (!text.empty() && text.data() != storage) std::memmove(storage, text.data(), text.size());
    storage[text.size()] = '\0';
}

}  // namespace rich_text_detail
