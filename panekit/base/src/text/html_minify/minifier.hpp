#pragma once
// The minifier's walk over the HTML5 parser's tree (see base/text/html_minify.hpp
// for what it promises). It runs in one of two modes: writing the minified HTML
// into a buffer, or rewriting each text node of the tree in place to exactly the
// text a parse of the minified HTML would hold there. The HTML parser uses the
// second mode to walk one tree instead of parsing twice.

#include "text/gumbo_tree.hpp"
#include "platform/result.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace html_minify {

// Where a node stands: its parent, the parent's own context, and its place
// in the parent's child list (never a copied list).
struct MinifyContext {
    const GumboNode* parent = nullptr;
    const MinifyContext* parent_context = nullptr;
    std::size_t index = 0;  // position among the parent's children
    std::size_t count = 0;  // number of the parent's children
    // The nearest "pre", "listing", "textarea", "style", "script" or other raw-text
    // ancestor of the HTML namespace; null when there is none.
    const GumboNode* verbatim_ancestor = nullptr;
    // Whatever ends the parent (its end tag, or the start tag or end that
    // implies it when the tag is left out) closes a child still open.
    bool end_closes_children = true;
    // The end tag that does so, when it is one (a written "</dd>"): it closes
    // the nearest open element of its name, so no child of that name may be
    // left open for it. Empty when the end of the text or a start tag ends
    // the parent.
    std::string_view closing_end_tag;
    int depth = 0;
};

enum class WhitespaceKind { Ignorable, BeginsWithWhitespace, BeginsWithOther };
WhitespaceKind is_whitespace(std::string_view text);

class Minifier {
public:
    enum class Mode { Write, RewriteTexts };
    explicit Minifier(Mode mode = Mode::Write) : mode_(mode) {}

    platform::Result<void> minify_node(const MinifyContext& context, GumboNode* node);
    platform::Result<void> minify_children(const MinifyContext& context, GumboNode* node,
                                           bool end_closes_children = true, std::string_view closing_end_tag = {});

    const std::string& output() const { return out_; }
    std::string take_output() { return std::move(out_); }

    // Deeper trees than this are refused (the parser bounds depth well below).
    static constexpr int kMaxDepth = 2048;

private:
    void write_text(const MinifyContext& context, GumboNode* node);
    void write_element(const MinifyContext& context, GumboNode* node, platform::Result<void>& result);
    void write_start_tag(const GumboNode* element);
    void write_end_tag(std::string_view name);
    void write_attribute_value(std::string_view value, char quote);
    void write_escaped(std::string_view text, bool with_apos);
    void write_text_escaped(std::string_view text);  // a text's characters, noting where they end

    // Whitespace between texts. A text's leading whitespace is dropped at the
    // start of a line (nothing shown since the last block boundary) and after
    // whitespace already kept. Its trailing whitespace (one character once
    // collapsed) is held back until what follows is known: the next text or
    // image keeps it where it stood, even inside the inline elements closed
    // since; a block boundary or the end drops it.
    void block_boundary();
    void void_element(const GumboNode* node);
    void commit_pending_space();
    struct PendingSpace {
        char c = ' ';
        std::size_t offset = 0;     // where it goes: into out_, or into the node's text
        GumboNode* node = nullptr;  // the text cut short (rewriting mode)
    };

    Mode mode_;
    std::string out_;
    std::optional<PendingSpace> pending_space_;
    bool at_line_start_ = true;
    bool in_plaintext_ = false;  // a plaintext start tag is written
    std::size_t text_end_ = std::string::npos;  // where the last text written ends in out_
};

}  // namespace html_minify
