#pragma once
// Parsing Org text into the lossless tree. Parsing never fails: any byte
// sequence gives a tree whose leaves concatenate to the input, in time linear
// in its length, and nothing is parsed by recursion.
//
// Shape: document -> [section] headline*; headline -> stars [todo_keyword]
// [priority] [title] [tag_list] [section] headline* (a headline node spans its
// whole subtree); a section holds elements, the first of which may be a
// planning line. Greater elements (quote/center/special blocks, dynamic
// blocks, drawers) keep their elements in a `contents` node; lists hold
// items, items hold elements after their bullet, counter, checkbox and tag.
// Paragraphs, titles, item tags, table cells, verse blocks and link
// descriptions hold objects. A headline line (stars and a space at column 0)
// always starts a headline, even inside an unfinished block.

#include <string>
#include <string_view>
#include <vector>

#include "org_syntax/tree.hpp"

namespace org_syntax {

struct Config {
    std::vector<std::string> todo_keywords{"TODO"};  // not-done keywords
    std::vector<std::string> done_keywords{"DONE"};
    bool sub_superscripts = true;  // "a_b" and "a^b" are sub- and superscripts
    bool braced_scripts_only = false;  // with them: only "a_{b}" and "a^{b}" are
};

Tree parse(std::string_view text, const Config& config = {});

// `config` as the text's own "#+OPTIONS:" lines set it: "^:nil" turns sub-
// and superscripts off, "^:{}" keeps only the braced ones, "^:t" all (the
// last such option wins).
Config with_document_options(std::string_view text, Config config = {});

}  // namespace org_syntax
