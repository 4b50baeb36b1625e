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
    GumboStringPiece piece = element.original_tag;
    gumbo_tag_from_original_text(&piece);
    return platform::unicode::ascii_lower(std::string_view(piece.data, piece.length));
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
