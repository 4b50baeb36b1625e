#pragma once
// Front matter: a block of metadata at the very top of a Markdown text, between
// "---" lines (YAML; "..." may close it too) or "+++" lines (TOML). Finding it
// is a pure function over the text; the views point into the caller's text.
//
// Rules: the opening line is the delimiter alone (trailing white space allowed,
// a CR before the LF too); an opening "---" followed by a blank line or by the
// end of the text is a horizontal rule, not front matter; a block that is never
// closed is ordinary Markdown.

#include <cstddef>
#include <string_view>

namespace platform::text {

enum class FrontMatterStyle { Yaml, Toml };

struct FrontMatterSplit {
    bool found = false;
    FrontMatterStyle style = FrontMatterStyle::Yaml;
    std::string_view content;  // the lines between the delimiters
    std::string_view rest;     // the Markdown after the closing line
    std::size_t rest_offset = 0;  // where `rest` starts in the text
};

FrontMatterSplit split_front_matter(std::string_view markdown);

}  // namespace platform::text
