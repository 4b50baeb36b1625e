// After any run of edits, a highlighter kept up to date edit by edit must
// style the text exactly as one that parsed the final text afresh: the
// injection layers it kept, moved or parsed again included.

#include "component/highlighter/highlighter.hpp"

#include "highlight_test_support.hpp"

#include <gtest/gtest.h>

#include <random>

namespace incremental_highlight_test {

namespace {

using highlight_test::NameResolver;
using highlight_test::replace;
using highlighter::SyntaxHighlighter;
using platform::Rope;

// One row of the test: a text to start from, built by repeating `unit`, and the pieces that random
// edits insert into it. All of it is ASCII, so an edit at any byte offset cannot split a
// character.
struct Language {
    const char* name;
    std::string unit;        // repeated to the size below
    std::size_t bytes;       // past the 512 separate injections for rust
    std::vector<std::string> snippets;  // what the edits type
};

// The snippets are mostly delimiters (quotes, comment marks, braces, fences) because a single one
// can change how everything after it parses, which is where reused trees and layers are most
// easily wrong.
const std::vector<Language>& languages() {
    static const std::vector<Language> table{
        {"rust",
         "/// Adds things.\npub fn add(a: i32, b: i32) -> i32 {\n    let s = format!(\"{} {}\", a, b);\n"
         "    if a > b { return a - b; }\n    a + b // sum\n}\n\n",
         80 * 1024,
         {"x", "/", "!", "(", ")", "\"", "vec![1]", "\n", "{", "}", "/*", "*/", "//"}},
        {"python",
         "class Point:\n    \"\"\"A point.\"\"\"\n    def __init__(self, x, y):\n        self.x = x  # x\n"
         "        self.y = [y, None, True]\n\n    def norm(self):\n        return (self.x ** 2) ** 0.5\n\n",
         24 * 1024,
         {"x", " ", "\"\"\"", "#", "(", ":", "\n    ", "def f():\n", "'"}},
        {"markdown",
         "## Section\n\nSome *emphasis* and `code` with a [link](http://x).\n\n```rust\nfn main() {\n"
         "    let v = vec![1, 2];\n}\n```\n\n- item one\n- item two\n\n",
         48 * 1024,
         {"x", "*", "`", "```", "```python\n", "\n", "#", "[", "](", "- ", "<b>"}},
    };
    return table;
}

// Appends whole units until the size is reached, so the text may run past `bytes` by less than one
// unit. A unit must not be empty, or the loop would not end.
std::string repeated(const std::string& unit, std::size_t bytes) {
    std::string text;
    while (text.size() < bytes) text += unit;
    return text;
}

// Compares after every edit and not only at the end, so a failure's trace names the language and
// the first step that broke the match.
TEST(IncrementalHighlight, CapturesAfterEditsEqualAFreshParse) {
    NameResolver resolver;
    for (const auto& language : languages()) {
        SCOPED_TRACE(language.name);
        // A fixed seed, started again for each language, makes a failure repeatable with the same
        // standard library; the distributions may draw other values in another one.
        std::mt19937 random(20240611);
        Rope text(repeated(language.unit, language.bytes));
        auto kept = SyntaxHighlighter::make(language.name);
        ASSERT_TRUE(kept.update(std::nullopt, text));
        for (int step = 0; step < 10; ++step) {
            SCOPED_TRACE(step);
            // Edits near one another, as typing makes them, or anywhere.
            std::size_t len = text.len();
            std::size_t at = std::uniform_int_distribution<std::size_t>(0, len)(random);
            // Removes up to 3 bytes but never past the end: with 2 bytes left a draw of 3 removes
            // 2, and at the very end nothing is removed.
            std::size_t removed = std::min<std::size_t>(len - at, std::uniform_int_distribution<std::size_t>(0, 3)(random));
            const auto& typed = language.snippets[std::uniform_int_distribution<std::size_t>(
                0, language.snippets.size() - 1)(random)];
            // Steps 3 and 7 only delete. When such a step also draws 0 bytes to remove, the edit
            // changes nothing, and the highlighter has to cope with that too.
            std::string inserted = step % 4 == 3 ? std::string() : typed;
            // `replace` changes `text` itself and returns the matching edit, so `update` gets the
            // edit together with the text after it.
            TSInputEdit edit = replace(text, at, at + removed, inserted);
            ASSERT_TRUE(kept.update(edit, text));

            auto fresh = SyntaxHighlighter::make(language.name);
            ASSERT_TRUE(fresh.update(std::nullopt, text));
            // Stops the test on a mismatch, because the loop indexes both lists by the same
            // number.
            ASSERT_EQ(kept.injection_layers().size(), fresh.injection_layers().size());
            for (std::size_t i = 0; i < fresh.injection_layers().size(); ++i) {
                EXPECT_EQ(kept.injection_layers()[i].language, fresh.injection_layers()[i].language);
                EXPECT_EQ(kept.injection_layers()[i].start_byte, fresh.injection_layers()[i].start_byte);
                EXPECT_EQ(kept.injection_layers()[i].end_byte, fresh.injection_layers()[i].end_byte);
                // The ranges, points included, were moved through the edits, not found again.
                const auto& moved = kept.injection_layers()[i].ranges;
                const auto& found = fresh.injection_layers()[i].ranges;
                ASSERT_EQ(moved.size(), found.size());
                for (std::size_t r = 0; r < found.size(); ++r) {
                    EXPECT_EQ(moved[r].start_byte, found[r].start_byte);
                    EXPECT_EQ(moved[r].end_byte, found[r].end_byte);
                    EXPECT_EQ(moved[r].start_point.row, found[r].start_point.row);
                    EXPECT_EQ(moved[r].start_point.column, found[r].start_point.column);
                    EXPECT_EQ(moved[r].end_point.row, found[r].end_point.row);
                    EXPECT_EQ(moved[r].end_point.column, found[r].end_point.column);
                }
            }
            highlighter::ByteRange all{0, text.len()};
            // The layers alone say nothing about the host language's own tree, so the styles over
            // the whole text are compared as well.
            ASSERT_EQ(kept.styles(all, resolver), fresh.styles(all, resolver));
        }
    }
}

}  // namespace

}  // namespace incremental_highlight_test
