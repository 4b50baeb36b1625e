#pragma once
// The TODO keywords a file declares on its "#+TODO:", "#+SEQ_TODO:" and
// "#+TYP_TODO:" lines: each line is one sequence, its open states before a
// "|" and its done states after it (without a "|", the last word is the one
// done state). A key such as "WAIT(w@/!)" counts as "WAIT". A text without
// such a line has the one sequence TODO | DONE.

#include <string>
#include <string_view>
#include <vector>

namespace org_ops {

struct TodoSequence {
    std::vector<std::string> open;
    std::vector<std::string> done;
    bool operator==(const TodoSequence&) const = default;
};

struct TodoKeywords {
    std::vector<TodoSequence> sequences;
    bool operator==(const TodoKeywords&) const = default;

    // Every open (not done) state of every sequence, in order, without repeats.
    std::vector<std::string> open_states() const;
    std::vector<std::string> done_states() const;
    bool is_keyword(std::string_view word) const;
    // The state after `word` in its sequence; "" after the sequence's last
    // state, and the first state of the first sequence after "" (no keyword).
    std::string next_after(std::string_view word) const;
};

TodoKeywords parse_todo_keywords(std::string_view text);

}  // namespace org_ops
