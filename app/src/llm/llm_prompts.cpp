/*
 * Builds the prompt from an instruction and a subtree, wraps the model's answer as a block, and
 * finds that block's place in a text that may have changed meanwhile. The receiving side calls
 * answer_offset first and passes its result through insertion_offset before it inserts. Offsets
 * count bytes.
 */
#include "llm/llm_prompts.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "org_core/org_ops/lines.hpp"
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
    // In "a\r\n" an end of 2 steps back to 1, so the block goes before the pair.
    if (at > 0 && at < text.size() && text[at - 1] == '\r' && text[at] == '\n') --at;
    return at;
}

namespace {

std::size_t distance(std::size_t a, std::size_t b) { return a > b ? a - b : b - a; }

// The start of the occurrence of `what` in `text` nearest `near`, at a line
// start when `whole_line` asks for one.
std::optional<std::size_t> nearest(std::string_view text, std::string_view what, std::size_t near, bool whole_line) {
    std::optional<std::size_t> best;
    for (std::size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, at + 1)) {
        const std::size_t end = at + what.size();
        // A heading "** Plan" must not match inside "*** Plan" or "** Plan B".
        if (whole_line && ((at > 0 && text[at - 1] != '\n') || (end < text.size() && text[end] != '\n' && text[end] != '\r')))
            continue;
        // Only a strictly smaller distance wins, so of two equally near places the earlier stays.
        if (!best || distance(at, near) < distance(*best, near)) best = at;
    }
    return best;
}

}  // namespace

std::optional<std::size_t> answer_offset(std::string_view text, std::string_view subtree, std::size_t remembered_end) {
    // The limit keeps the unsigned subtraction from wrapping: end 50 and length 20 give 30, end 10
    // and length 20 give 0.
    const std::size_t start = remembered_end - std::min(remembered_end, subtree.size());
    if (!subtree.empty()) {
        if (auto at = nearest(text, subtree, start, false)) return *at + subtree.size();
    }
    const std::string_view first_line = subtree.substr(0, subtree.find('\n'));
    const std::string_view heading =
        first_line.ends_with('\r') ? first_line.substr(0, first_line.size() - 1) : first_line;
    if (org_ops::org_heading_level(heading)) {
        // The body was edited, so its old length is useless and the end is worked out again from
        // the heading found.
        if (auto at = nearest(text, heading, start, true)) return org_ops::extract_subtree_at_cursor(text, *at).end;
        return std::nullopt;
    }
    return text.size();
}

}  // namespace quorvel
