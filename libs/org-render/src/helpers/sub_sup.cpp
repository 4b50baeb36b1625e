// Unicode sub- and superscript forms.
#include "org_render/html_helpers.hpp"

#include <vector>

#include "platform/unicode.hpp"

namespace preview {

// Returns 0 for a character without a superscript form, which is what is_superscriptable and
// emit_sub_sup test for. Capitals fall through to the switch and get 0.
char32_t superscript_of(char32_t c) {
    static constexpr char32_t digits[] = {U'⁰', U'¹', U'²', U'³', U'⁴', U'⁵', U'⁶', U'⁷', U'⁸', U'⁹'};
    // Indexed by distance from 'a', so all 26 slots must stay in place; the 0 stands at 'q', which
    // has no form here.
    static constexpr char32_t letters[] = {U'ᵃ', U'ᵇ', U'ᶜ', U'ᵈ', U'ᵉ', U'ᶠ', U'ᵍ', U'ʰ', U'ⁱ', U'ʲ', U'ᵏ', U'ˡ', U'ᵐ',
                                           U'ⁿ', U'ᵒ', U'ᵖ', 0,    U'ʳ', U'ˢ', U'ᵗ', U'ᵘ', U'ᵛ', U'ʷ', U'ˣ', U'ʸ', U'ᶻ'};
    if (c >= '0' && c <= '9') return digits[c - '0'];
    if (c >= 'a' && c <= 'z') return letters[c - 'a'];
    switch (c) {
        case '+': return U'⁺';
        case '-': return U'⁻';
        case '=': return U'⁼';
        case '(': return U'⁽';
        case ')': return U'⁾';
        case U'α': return U'ᵅ';
        case U'β': return U'ᵝ';
        case U'γ': return U'ᵞ';
        case U'δ': return U'ᵟ';
        case U'φ': return U'ᵠ';
        case U'χ': return U'ᵡ';
        default: return 0;
    }
}

// Same contract as superscript_of, with 0 for no form. Few letters are covered, so they are listed
// as cases rather than in a table with gaps.
char32_t subscript_of(char32_t c) {
    static constexpr char32_t digits[] = {U'₀', U'₁', U'₂', U'₃', U'₄', U'₅', U'₆', U'₇', U'₈', U'₉'};
    if (c >= '0' && c <= '9') return digits[c - '0'];
    switch (c) {
        case '+': return U'₊';
        case '-': return U'₋';
        case '=': return U'₌';
        case '(': return U'₍';
        case ')': return U'₎';
        case 'a': return U'ₐ';
        case 'e': return U'ₑ';
        case 'h': return U'ₕ';
        case 'k': return U'ₖ';
        case 'l': return U'ₗ';
        case 'm': return U'ₘ';
        case 'n': return U'ₙ';
        case 'o': return U'ₒ';
        case 'p': return U'ₚ';
        case 's': return U'ₛ';
        case 't': return U'ₜ';
        case 'x': return U'ₓ';
        default: return 0;
    }
}

bool is_superscriptable(char32_t c) { return superscript_of(c) != 0; }
bool is_subscriptable(char32_t c) { return subscript_of(c) != 0; }

// Appends the content to out in one of three ways: wholly converted, converted up to a capital
// letter, or unchanged. As a subscript, "12" becomes "₁₂", "2O" becomes "₂O", and "2,3" stays
// "2,3" because the comma has no form.
void emit_sub_sup(std::string_view content, bool superscript, std::string& out) {
    if (content.empty()) return;
    const auto form = superscript ? superscript_of : subscript_of;
    // The leading run of characters that have a form, and where it ends.
    std::size_t run_end = 0;
    std::size_t run_chars = 0;
    while (run_end < content.size()) {
        const auto d = platform::unicode::decode_at(content, run_end);
        if (form(d.code_point) == 0) break;
        run_end += d.length;
        ++run_chars;
    }
    // Decodes the run a second time instead of storing it; every character before run_end is
    // already known to have a form, so no 0 is appended.
    const auto append_run = [&] {
        for (std::size_t i = 0; i < run_end;) {
            const auto d = platform::unicode::decode_at(content, i);
            platform::unicode::append_utf8(out, form(d.code_point));
            i += d.length;
        }
    };
    if (run_end == content.size()) {
        append_run();
        return;
    }
    const char next = content[run_end];
    // An ASCII capital right after the run is taken as the start of ordinary text. With run_chars
    // at 0 there is nothing to convert, and the content goes out as it is.
    if (run_chars > 0 && next >= 'A' && next <= 'Z') {
        append_run();
        out += content.substr(run_end);
        return;
    }
    out += content;
}

}  // namespace preview
