// The tree of a text of the simple shape, built without the HTML5 parser.
//
// The shape: optional leading whitespace, then texts and tags of the elements
// below, written "<name>" and "</name>" in lowercase without attributes, each
// end tag closing the element opened last, none left open at the end; no "div"
// or "p" opened inside a "p"; texts without "<", "&", NUL, CR, form feeds,
// control characters or noncharacters. For such a text the tree builder only
// appends and pops: leading whitespace is dropped before the implied html,
// head and body, every other text becomes one node of the element around it,
// and no formatting element is ever reconstructed or adopted (each is closed
// while it is the current node). The tree is built here node by node, as the
// library would, into the tree's arena.

#include "text/gumbo_tree.hpp"

#include "platform/arena.hpp"
#include "platform/unicode.hpp"

#include <cstring>
#include <vector>

namespace rich_text_detail {

namespace {

// Elements the shape allows; none of them closes or reopens another on its own.
constexpr std::string_view kSimpleElements[] = {"div", "p",   "span", "b",   "i",   "em", "strong",
                                                "code", "s",  "u",    "del", "sub", "sup"};
constexpr std::size_t kMaxSimpleDepth = 32;

// The library's tag of a simple element's name, GUMBO_TAG_UNKNOWN for others.
GumboTag simple_tag(std::string_view name) {
    for (std::string_view simple : kSimpleElements) {
        if (simple == name) return gumbo_tagn_enum(name.data(), static_cast<unsigned>(name.size()));
    }
    return GUMBO_TAG_UNKNOWN;
}

bool is_tree_space(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// Length of an allowed character at `i`, 0 for one the shape leaves out.
std::size_t allowed_char(std::string_view text, std::size_t i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) return (b >= 0x20 && b < 0x7F && b != '<' && b != '&') || b == '\t' || b == '\n' ? 1 : 0;
    // The whole text is checked for valid UTF-8 once its shape is known.
    const std::size_t n = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
    if (i + n > text.size()) return 0;
    char32_t c = b & (n == 2 ? 0x1F : n == 3 ? 0x0F : 0x07);
    for (std::size_t k = 1; k < n; ++k) c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    if (c < 0xA0 || (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE) return 0;
    return n;
}

class SimpleTreeBuilder {
public:
    explicit SimpleTreeBuilder(platform::Arena& arena) : arena_(arena) {}

    GumboOutput* build(std::string_view html) {
        std::size_t i = 0;
        while (i < html.size() && is_tree_space(html[i])) ++i;

        GumboNode* document = new_node(GUMBO_NODE_DOCUMENT);
        GumboNode* root = new_element(GUMBO_TAG_HTML);
        GumboNode* head = new_element(GUMBO_TAG_HEAD);
        GumboNode* body = new_element(GUMBO_TAG_BODY);
        if (!document || !root || !head || !body) return nullptr;
        open_.reserve(kMaxSimpleDepth + 2);
        children_.reserve(16);
        open_.push_back({body, 0});

        std::size_t text_start = i;
        while (i < html.size()) {
            if (html[i] != '<') {
                const std::size_t n = allowed_char(html, i);
                if (n == 0) return nullptr;
                i += n;
                continue;
            }
            if (!add_text(html.substr(text_start, i - text_start))) return nullptr;
            const bool end = i + 1 < html.size() && html[i + 1] == '/';
            const std::size_t name_start = i + (end ? 2 : 1);
            const std::size_t close = html.find('>', name_start);
            if (close == std::string_view::npos) return nullptr;
            const GumboTag tag = simple_tag(html.substr(name_start, close - name_start));
            if (tag == GUMBO_TAG_UNKNOWN) return nullptr;
            if (end ? !close_element(tag) : !open_element(tag)) return nullptr;
            i = close + 1;
            text_start = i;
        }
        if (!add_text(html.substr(text_start))) return nullptr;
        if (open_.size() != 1) return nullptr;  // an element left open
        // Checked last: most texts of another shape are told apart sooner.
        if (!platform::unicode::is_valid_utf8(html)) return nullptr;

        if (!set_children(body, children_.data(), children_.size())) return nullptr;
        GumboNode* const frame[] = {head, body};
        if (!set_children(root, frame, 2)) return nullptr;
        if (!set_children(document, &root, 1)) return nullptr;
        document->v.document.name = "";
        document->v.document.public_identifier = "";
        document->v.document.system_identifier = "";
        document->v.document.doc_type_quirks_mode = GUMBO_DOCTYPE_QUIRKS;

        auto* output = static_cast<GumboOutput*>(arena_.allocate(sizeof(GumboOutput)));
        if (!output) return nullptr;
        std::memset(output, 0, sizeof(GumboOutput));
        output->document = document;
        output->root = root;
        return output;
    }

private:
    struct Open {
        GumboNode* element;
        std::size_t first_child;  // in children_
    };

    GumboNode* new_node(GumboNodeType type) {
        auto* node = static_cast<GumboNode*>(arena_.allocate(sizeof(GumboNode)));
        if (!node) return nullptr;
        std::memset(node, 0, sizeof(GumboNode));
        node->type = type;
        return node;
    }

    GumboNode* new_element(GumboTag tag) {
        GumboNode* node = new_node(GUMBO_NODE_ELEMENT);
        if (!node) return nullptr;
        node->v.element.tag = tag;
        node->v.element.tag_namespace = GUMBO_NAMESPACE_HTML;
        return node;
    }

    bool paragraph_open() const {
        for (const Open& open : open_) {
            if (open.element->v.element.tag == GUMBO_TAG_P) return true;
        }
        return false;
    }

    bool open_element(GumboTag tag) {
        // Either would close an open paragraph first.
        if ((tag == GUMBO_TAG_DIV || tag == GUMBO_TAG_P) && paragraph_open()) return false;
        if (open_.size() > kMaxSimpleDepth) return false;
        GumboNode* element = new_element(tag);
        if (!element) return false;
        children_.push_back(element);
        open_.push_back({element, children_.size()});
        return true;
    }

    bool close_element(GumboTag tag) {
        if (open_.size() < 2 || open_.back().element->v.element.tag != tag) return false;
        const std::size_t first = open_.back().first_child;
        if (!set_children(open_.back().element, children_.data() + first, children_.size() - first)) return false;
        children_.resize(first);
        open_.pop_back();
        return true;
    }

    bool add_text(std::string_view text) {
        if (text.empty()) return true;
        GumboNode* node = new_node(GUMBO_NODE_WHITESPACE);
        char* storage = static_cast<char*>(arena_.allocate(text.size() + 1));
        if (!node || !storage) return false;
        std::memcpy(storage, text.data(), text.size());
        storage[text.size()] = '\0';
        for (char c : text) {
            if (!is_tree_space(c)) {
                node->type = GUMBO_NODE_TEXT;
                break;
            }
        }
        node->v.text.text = storage;
        node->v.text.original_text = {storage, text.size()};
        children_.push_back(node);
        return true;
    }

    bool set_children(GumboNode* parent, GumboNode* const* children, std::size_t count) {
        GumboVector& vector = parent->type == GUMBO_NODE_DOCUMENT ? parent->v.document.children
                                                                   : parent->v.element.children;
        if (count == 0) return true;
        void** data = static_cast<void**>(arena_.allocate(count * sizeof(void*)));
        if (!data) return false;
        for (std::size_t k = 0; k < count; ++k) {
            data[k] = children[k];
            children[k]->parent = parent;
            children[k]->index_within_parent = k;
        }
        vector.data = data;
        vector.length = static_cast<unsigned>(count);
        vector.capacity = vector.length;
        return true;
    }

    platform::Arena& arena_;
    std::vector<Open> open_;
    std::vector<GumboNode*> children_;  // the open elements' children so far, the innermost's last
};

}  // namespace

std::unique_ptr<GumboTree> GumboTree::build_simple(std::string_view html) {
    std::unique_ptr<GumboTree> tree(new GumboTree);
    tree->arena_ = std::make_unique<platform::Arena>();
    tree->output_ = SimpleTreeBuilder(*tree->arena_).build(html);
    if (!tree->output_) return nullptr;
    return tree;
}

}  // namespace rich_text_detail
