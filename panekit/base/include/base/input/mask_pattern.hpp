#pragma once
// Input masks of single-line inputs: a character pattern (each position a
// digit, letter or alphanumeric slot, or a fixed character) or a number format
// (integer digits grouped by a separator, a limit on fraction digits). Pure
// functions of their arguments.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace input {

struct MaskToken {
    enum class Kind { Digit, Letter, Alphanumeric, Literal };
    Kind kind = Kind::Literal;
    char32_t literal = 0;

    bool is_slot() const { return kind != Kind::Literal; }
    bool accepts(char32_t c) const;
    bool operator==(const MaskToken&) const = default;
};

class MaskPattern {
public:
    enum class Kind { None, Pattern, Number };

    MaskPattern() = default;
    // A character pattern: "9" a digit, "A" a letter, "*" a digit or letter,
    // every other character stands for itself.
    static MaskPattern pattern(std::string_view pattern_text);
    static MaskPattern from_tokens(std::vector<MaskToken> tokens, std::string pattern_text = {});
    static MaskPattern number(std::optional<char32_t> separator, std::optional<std::size_t> fraction);

    Kind kind() const { return kind_; }
    bool is_number() const { return kind_ == Kind::Number; }
    // A pattern mask with no tokens changes nothing.
    bool is_empty_pattern() const { return kind_ == Kind::Pattern && tokens_.empty(); }
    const std::vector<MaskToken>& tokens() const { return tokens_; }
    const std::string& pattern_text() const { return pattern_text_; }
    std::optional<char32_t> separator() const { return separator_; }
    std::optional<std::size_t> fraction() const { return fraction_; }

    bool is_valid(std::string_view text) const;
    std::string mask(std::string_view text) const;
    std::string unmask(std::string_view text) const;
    // Slots shown as "_", literals as themselves; none for the other kinds.
    std::optional<std::string> placeholder() const;

    bool operator==(const MaskPattern&) const = default;

private:
    Kind kind_ = Kind::None;
    std::vector<MaskToken> tokens_;
    std::string pattern_text_;
    std::optional<char32_t> separator_;
    std::optional<std::size_t> fraction_;
};

// Full-width digits and signs (as East Asian input methods type them) turned
// into ASCII; the text is handed back unchanged when it holds none of them.
std::string normalize_number_input(std::string text);

}  // namespace input
