#include "llm/llm_prompts.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "platform/unicode.hpp"

namespace quorvel {

const std::vector<std::string>& llm_action_names() {
    static const std::vector<std::string> names = {"Summarize", "Rewrite", "Continue writing", "Fix grammar"};
    return names;
}

std::string build_llm_prompt(std::string_view answer, std::string_view subtree) {
    if (answer == "Summarize") return fmt::format("Summarize the following org-mode notes:\n\n{}", subtree);
    if (answer == "Continue writing") return fmt::format("Continue writing the following org-mode notes:\n\n{}", subtree);
    if (answer == "Rewrite") return fmt::format("Rewrite the following org-mode text more clearly:\n\n{}", subtree);
    if (answer == "Fix grammar") return fmt::format("Fix the grammar in the following org-mode text:\n\n{}", subtree);
    return fmt::format("{}:\n\n{}", answer, subtree);
}

std::string ai_block(std::string_view answer) {
    return fmt::format("\n#+BEGIN_AI\n{}\n#+END_AI\n", platform::unicode::trim(answer));
}

std::size_t insertion_offset(std::string_view text, std::size_t remembered_end) {
    std::size_t at = platform::unicode::floor_char_boundary(text, std::min(remembered_end, text.size()));
    if (at > 0 && at < text.size() && text[at - 1] == '\r' && text[at] == '\n') --at;
    return at;
}

}  // namespace quorvel
