#pragma once
// The texts of the LLM text actions: the instructions offered, the prompt each
// answer sends, the AI block that carries the model's answer into the note,
// and where that block may go once the text has changed. Plain functions.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

// "Summarize", "Rewrite", "Continue writing", "Fix grammar", in that order.
const std::vector<std::string>& llm_action_names();

// The prompt for an answer of the action prompt (compared exactly, case
// included); any other answer is sent as "{answer}:\n\n{subtree}".
std::string build_llm_prompt(std::string_view answer, std::string_view subtree);

// "\n#+BEGIN_AI\n{}\n#+END_AI\n" around the answer trimmed of white space.
std::string ai_block(std::string_view answer);

// The remembered end offset limited to the text, moved back onto a character
// boundary and off the middle of a CR LF pair.
std::size_t insertion_offset(std::string_view text, std::size_t remembered_end);

// Where the answer about `subtree` (which ended at `remembered_end` when it was
// asked about) goes in the text as it is now, after the edits made meanwhile:
// the end of that subtree's text where it is found unchanged (the place
// nearest the old one), else the end of the subtree of its heading line found
// again. Without a heading line the subtree was the whole text, and the
// answer goes to its end. None when the subtree's heading is gone.
std::optional<std::size_t> answer_offset(std::string_view text, std::string_view subtree, std::size_t remembered_end);

}  // namespace quorvel
