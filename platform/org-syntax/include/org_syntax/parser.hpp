#pragma once
// Parsing Org text into the lossless tree. Parsing never fails: any byte
// sequence gives a tree whose leaves concatenate to the input.

#include <string>
#include <string_view>
#include <vector>

#include "org_syntax/tree.hpp"

namespace org_syntax {

struct Config {
    std::vector<std::string> todo_keywords{"TODO"};  // not-done keywords
    std::vector<std::string> done_keywords{"DONE"};
    bool sub_superscripts = true;  // "a_b" and "a^b" are sub- and superscripts
};

Tree parse(std::string_view text, const Config& config = {});

}  // namespace org_syntax
