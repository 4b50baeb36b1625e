#pragma once
// The kinds of element the HTML parser's walk tells apart. Looked up by the
// HTML5 parser's tag number in a table built once from the tag names, so the
// walk compares no names; an element the library does not know is looked up by
// its lowercase name. Either way the kind is what its name gives.

#include <gumbo.h>

#include <cstdint>

namespace html {

enum class ElementKind : std::uint8_t {
    Other,
    // Elements that make blocks.
    Style,
    Script,
    P,
    H1,
    H2,
    H3,
    H4,
    H5,
    H6,
    Ul,
    Ol,
    Li,
    Blockquote,
    Div,
    Pre,
    Table,
    Hr,
    Br,
    Img,
    Term,         // dt
    Description,  // dd
    BlockList,  // another element whose children are read as blocks (body, section, …)
    // Inline elements with a rule of their own.
    A,
    Bold,       // b, strong
    Italic,     // i, em
    Strike,     // s, del
    Underline,  // u
    Code,
    SubSup,  // sub, sup
    Mark,
    Span,
    // Parts of a table.
    TableSection,  // thead, tbody
    Cell,          // td, th
};

// Other for a node that is not an element.
ElementKind element_kind(const GumboNode* node);

// 1 to 6 for H1 to H6, else 0.
inline int heading_level(ElementKind kind) {
    const int level = static_cast<int>(kind) - static_cast<int>(ElementKind::H1) + 1;
    return level >= 1 && level <= 6 ? level : 0;
}

}  // namespace html
