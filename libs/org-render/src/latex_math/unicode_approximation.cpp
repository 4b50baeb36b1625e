/*
 * Approximates LaTeX math as plain Unicode text. The input is first decoded to code points, so one
 * index steps over whole characters, and approximate appends UTF-8 to its output as it walks them.
 * The extract helpers return the text they took together with the index where scanning resumes,
 * and the walk continues from there. Script, fraction and root arguments go through approximate
 * again, so nested commands are converted from the inside out.
 */
#include "org_core/entities.hpp"
#include "org_render/html_helpers.hpp"
#include "org_render/latex_math.hpp"
#include "platform/unicode.hpp"

namespace preview {

namespace {

std::u32string to_chars(std::string_view text) {
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto d = platform::unicode::decode_at(text, i);
        out += d.code_point;
        // A decode that reports length 0 still moves on one byte, otherwise the loop would never
        // end.
        i += d.length == 0 ? 1 : d.length;
    }
    return out;
}

std::string to_utf8(const std::u32string& chars) {
    std::string out;
    for (char32_t c : chars) platform::unicode::append_utf8(out, c);
    return out;
}

bool is_ascii_letter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

// Returns the text inside the braces and the index after the closing one: "{a{b}c}d" from 0 gives
// "a{b}c" and 7. Without an opening brace at i the text is empty and the index unchanged; an
// unclosed group runs to the end of the input.
std::pair<std::u32string, std::size_t> extract_brace_group(const std::u32string& chars, std::size_t i) {
    if (i >= chars.size() || chars[i] != U'{') return {std::u32string(), i};
    std::u32string text;
    int depth = 1;
    std::size_t j = i + 1;
    for (; j < chars.size(); ++j) {
        if (chars[j] == U'{') ++depth;
        // Only the brace that brings depth to 0 ends the group; inner ones fall through and are
        // kept in the text.
        if (chars[j] == U'}' && --depth == 0) return {text, j + 1};
        text += chars[j];
    }
    return {text, j};
}

// An argument without braces is a single code point, so "x^10" raises just the 1.
std::pair<std::u32string, std::size_t> extract_sub_sup_arg(const std::u32string& chars, std::size_t i) {
    if (i >= chars.size()) return {std::u32string(), i};
    if (chars[i] == U'{') return extract_brace_group(chars, i);
    return {std::u32string(1, chars[i]), i + 1};
}

namespace {

std::string approximate(const std::u32string& chars) {
    std::string out;
    for (std::size_t i = 0; i < chars.size();) {
        const char32_t c = chars[i];
        if (c == U' ') {
            // Runs of spaces collapse to one. Looking at the last byte is enough, since a space
            // byte cannot be part of a longer UTF-8 sequence.
            if (out.empty() || out.back() != ' ') out += ' ';
            ++i;
        } else if (c == U'{' || c == U'}') {
            ++i;
        } else if (c == U'^' || c == U'_') {
            auto [arg, next] = extract_sub_sup_arg(chars, i + 1);
            // Converted before the mapping, so a command inside the script is already a character
            // when its raised or lowered form is looked up. A character without such a form,
            // reported as 0, is kept as it is.
            const std::string converted = approximate(arg);
            const auto form = c == U'^' ? superscript_of : subscript_of;
            for (std::size_t k = 0; k < converted.size();) {
                const auto d = platform::unicode::decode_at(converted, k);
                const char32_t mapped = form(d.code_point);
                platform::unicode::append_utf8(out, mapped != 0 ? mapped : d.code_point);
                k += d.length == 0 ? 1 : d.length;
            }
            i = next;
        } else if (c == U'\\') {
            std::size_t j = i + 1;
            while (j < chars.size() && is_ascii_letter(chars[j])) ++j;
            const std::string name = to_utf8(chars.substr(i + 1, j - i - 1));
            i = j;
            if (name.empty()) {
                out += '\\';
                continue;
            }
            // An empty group directly after a command merely ends its name, as in "\alpha{}x", and
            // is swallowed.
            if (i + 1 < chars.size() && chars[i] == U'{' && chars[i + 1] == U'}') i += 2;
            if (name == "mathrm" || name == "textrm" || name == "text") {
                auto [arg, next] = extract_brace_group(chars, i);
                // Copied without conversion, so spaces, carets and backslashes in text arguments
                // stay as typed.
                out += to_utf8(arg);
                i = next;
            } else if (name == "frac") {
                auto [a, after_a] = extract_brace_group(chars, i);
                // Starts where the first group ended; a missing group gives empty text and leaves
                // the index in place.
                auto [b, after_b] = extract_brace_group(chars, after_a);
                out += approximate(a);
                out += "\u2044";
                out += approximate(b);
                i = after_b;
            } else if (name == "sqrt") {
                out += "\u221A";
                auto [arg, next] = extract_brace_group(chars, i);
                if (!arg.empty()) out += approximate(arg);
                i = next;
            } else if (auto entity = entities::entity_to_unicode(name)) {
                out += *entity;
            } else {
                // An unknown command stays readable under its own name, backslash included.
                out += '\\';
                out += name;
            }
        } else {
            platform::unicode::append_utf8(out, c);
            ++i;
        }
    }
    return out;
}

}  // namespace

std::string latex_to_unicode(std::string_view latex) { return approximate(to_chars(latex)); }

}  // namespace preview
