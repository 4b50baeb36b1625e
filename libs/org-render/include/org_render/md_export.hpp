#pragma once
// Org text to Markdown, for the Markdown export: a YAML front matter block from
// the TITLE, AUTHOR and DATE keywords, then the body with pipe tables, task-list
// boxes, "~~" strike-through, "[^label]" footnotes, "$" mathematics and inline
// HTML for underline, sub- and superscripts and centred blocks.
//
// Subtrees marked as not for export (a COMMENT heading, a "noexport" tag) are
// left out. The text goes through the shared Org pre-passes (the checkbox pass last),
// the Org parser, and one walk of the syntax tree by `MarkdownExporter`.
//
// Guarantees: never fails; any text gives Markdown, an empty text an empty
// result. Returns a value and touches no file (the export command writes it).
// Threads: no shared state; any thread, several at once.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "org_syntax/traverse.hpp"

namespace md_export {

std::string org_to_markdown(std::string_view text);

// A backslash before each of * [ \ ] _ ` | , and before a "<" or "&" that
// could open raw HTML or a character reference (followed by a letter, or by
// "/" "!" "?" or "#" as fits, or ending the text); nothing else changes.
std::string md_escape(std::string_view text);

struct FootnoteText {
    std::string label;
    std::string text;
    bool operator==(const FootnoteText&) const = default;
};
// A definition's source "[fn:label] text": every leading "[fn:" removed, the
// label up to the first "]", the text after it without leading white space.
// Without a "]" the label is the whole rest and the text is empty.
FootnoteText parse_fn_def(std::string_view source);
// A reference's source "[fn:label]" or "[fn:label:text]": the label.
std::string parse_fn_ref_label(std::string_view source);

// Whether the path ends with .png .jpg .jpeg .gif .svg or .webp, in any case.
bool is_image_path(std::string_view path);

// The walk's state and writer. Made by `org_to_markdown` for one tree and one
// walk; public so the writer's rules can be seen and tried on their own.
class MarkdownExporter : public org_syntax::Visitor {
public:
    // Reads the footnote labels the document names, so anonymous footnotes
    // get numbers no named one uses.
    explicit MarkdownExporter(const org_syntax::Tree& tree);

    org_syntax::Walk enter(const org_syntax::Tree& tree, org_syntax::NodeId node) override;
    void leave(const org_syntax::Tree& tree, org_syntax::NodeId node) override;
    void leaf(const org_syntax::Tree& tree, org_syntax::NodeId node) override;

    // Into the open table cell; else into the output, every line inside a
    // list item at the item's column (a quote block's lines get their "> "
    // when it closes).
    void push(std::string_view text);
    // Tops the newlines at the end of a non-empty output up to two.
    void ensure_blank_line();

    // The body written so far, and the front matter values found.
    const std::string& output() const;
    const std::optional<std::string>& title() const;
    const std::optional<std::string>& author() const;
    const std::optional<std::string>& date() const;

    ~MarkdownExporter() override;
    MarkdownExporter(const MarkdownExporter&) = delete;
    MarkdownExporter& operator=(const MarkdownExporter&) = delete;

private:
    void text(std::string_view text);
    void footnote_reference(const org_syntax::Tree& tree, org_syntax::NodeId node);
    std::string next_anonymous_label();
    void write_table();
    void write_footnotes();

    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace md_export
