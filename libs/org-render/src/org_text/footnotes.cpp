#include "org_text_passes.hpp"

#include <map>

#include "platform/unicode.hpp"
#include "org_core/org_ops/lines.hpp"
#include "text_lines.hpp"

namespace preview {

namespace {

bool is_label_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

struct FootnoteMatch {
    std::size_t start = 0;
    std::size_t end = 0;
    std::string_view label;
    std::optional<std::string_view> definition;  // after the second colon
};

// Finds «\[fn:([A-Za-z0-9_-]*)(?::([^\]]*))?\]» in one line. The position of
// the next "]" is kept, so a line full of unclosed markers stays linear.
class FootnoteFinder {
public:
    explicit FootnoteFinder(std::string_view line) : line_(line) {}

    std::optional<FootnoteMatch> next(std::size_t from) {
        while (true) {
            const std::size_t start = line_.find("[fn:", from);
            if (start == std::string_view::npos) return std::nullopt;
            std::size_t i = start + 4;
            while (i < line_.size() && is_label_char(line_[i])) ++i;
            const std::string_view label = line_.substr(start + 4, i - start - 4);
            if (i < line_.size() && line_[i] == ']') return FootnoteMatch{start, i + 1, label, std::nullopt};
            if (i < line_.size() && line_[i] == ':') {
                const std::size_t close = close_after(i + 1);
                if (close != std::string_view::npos)
                    return FootnoteMatch{start, close + 1, label, line_.substr(i + 1, close - i - 1)};
            }
            from = start + 1;
        }
    }

private:
    std::size_t close_after(std::size_t from) {
        if (!close_valid_ || (close_ != std::string_view::npos && close_ < from)) {
            close_ = line_.find(']', from);
            close_valid_ = true;
        }
        return close_;
    }

    std::string_view line_;
    std::size_t close_ = 0;
    bool close_valid_ = false;
};

bool is_blank_line(std::string_view line) { return lines::trim(line).empty(); }

// The label of a definition line: the first marker starts the line, has a
// label and is followed by a blank.
std::optional<FootnoteMatch> definition_at_start(std::string_view line) {
    if (!line.starts_with("[fn:")) return std::nullopt;
    FootnoteFinder finder(line);
    auto m = finder.next(0);
    if (!m || m->start != 0 || m->label.empty()) return std::nullopt;
    if (m->end >= line.size() || (line[m->end] != ' ' && line[m->end] != '\t')) return std::nullopt;
    return m;
}

class Numbers {
public:
    std::uint64_t of(const std::string& key) {
        auto [it, added] = numbers_.try_emplace(key, counter_);
        if (added) ++counter_;
        return it->second;
    }
    std::uint64_t counter() const { return counter_; }

private:
    std::map<std::string, std::uint64_t, std::less<>> numbers_;
    std::uint64_t counter_ = 1;
};

// For each "[" of the text, the index of the "]" that closes it (brackets
// nest, as they do in the links a note may hold); npos when none does.
std::vector<std::size_t> closing_brackets(std::string_view text) {
    std::vector<std::size_t> close(text.size(), std::string_view::npos);
    std::vector<std::size_t> open;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '[') {
            open.push_back(i);
        } else if (text[i] == ']' && !open.empty()) {
            close[open.back()] = i;
            open.pop_back();
        }
    }
    return close;
}

// The references of one paragraph as markers; an inline note ("[fn::…]",
// "[fn:label:…]") may hold brackets and line breaks of its own, and its text
// goes to `definitions`.
std::string mark_references(std::string_view text, Numbers& numbers, std::vector<FootnoteDefinition>& definitions) {
    if (text.find("[fn:") == std::string_view::npos) return std::string(text);
    const std::vector<std::size_t> close = closing_brackets(text);
    std::string out;
    out.reserve(text.size() + 32);
    std::size_t pos = 0, from = 0;
    while (true) {
        const std::size_t start = text.find("[fn:", from);
        if (start == std::string_view::npos) break;
        std::size_t i = start + 4;
        while (i < text.size() && is_label_char(text[i])) ++i;
        const std::string_view label = text.substr(start + 4, i - start - 4);
        std::optional<std::string_view> definition;
        std::size_t end = 0;
        if (i < text.size() && text[i] == ']') {
            end = i + 1;
        } else if (i < text.size() && text[i] == ':' && close[start] != std::string_view::npos) {
            definition = text.substr(i + 1, close[start] - i - 1);
            end = close[start] + 1;
        } else {
            from = start + 1;
            continue;
        }
        out += text.substr(pos, start - pos);
        // An anonymous note gets a key no label can spell ("." is no label
        // character), so it never shares a number with "[fn:1]".
        std::string key =
            definition && label.empty() ? "anon." + std::to_string(numbers.counter()) : std::string(label);
        const std::uint64_t n = numbers.of(key);
        if (definition) definitions.push_back({key, n, std::string(*definition)});
        out += "\u27E6FNREF:" + key + ":" + std::to_string(n) + "\u27E7";
        pos = from = end;
    }
    out += text.substr(pos);
    return out;
}

}  // namespace

std::string mark_footnotes(std::string_view text, std::vector<FootnoteDefinition>& definitions) {
    if (text.find("[fn:") == std::string_view::npos) return std::string(text);
    const std::vector<std::string_view> all = lines::split(text);

    // Definition lines, outside code blocks.
    std::vector<std::optional<FootnoteMatch>> defs(all.size());
    std::vector<bool> verbatim(all.size(), false);
    {
        lines::BlockTracker blocks;
        for (std::size_t i = 0; i < all.size(); ++i) {
            verbatim[i] = blocks.verbatim(all[i]);
            if (!verbatim[i]) defs[i] = definition_at_start(all[i]);
        }
    }

    // Definition texts: the rest of the line and the lines after it, up to the
    // next definition, a heading or a second blank line. A block the
    // definition reaches is taken whole, blank lines and all, up to its end line.
    std::vector<bool> consumed(all.size(), false);
    std::map<std::string, std::string, std::less<>> texts;
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (!defs[i]) continue;
        std::vector<std::string_view> taken;
        taken.push_back(all[i].substr(defs[i]->end + 1));
        bool previous_blank = false;
        lines::BlockTracker blocks;
        for (std::size_t j = i + 1; j < all.size(); ++j) {
            const std::string_view line = all[j];
            if (!blocks.in_block()) {
                const bool blank = is_blank_line(line);
                if (defs[j] || line.starts_with("*") || (blank && previous_blank)) break;
                previous_blank = blank;
            }
            blocks.verbatim(line);
            taken.push_back(line);
            consumed[j] = true;
        }
        while (!taken.empty() && is_blank_line(taken.back())) taken.pop_back();
        std::string joined;
        for (std::size_t k = 0; k < taken.size(); ++k) {
            if (k > 0) joined += '\n';
            joined += taken[k];
        }
        texts[std::string(defs[i]->label)] = std::move(joined);
    }

    Numbers numbers;
    lines::Joined out(text.size() + 64);
    for (std::size_t i = 0; i < all.size();) {
        const std::string_view line = all[i];
        if (consumed[i]) {
            out.line({});
            ++i;
            continue;
        }
        if (verbatim[i]) {
            out.line(line);
            ++i;
            continue;
        }
        if (defs[i]) {
            const std::string key(defs[i]->label);
            const std::uint64_t n = numbers.of(key);
            const auto found = texts.find(key);
            definitions.push_back({key, n, found == texts.end() ? std::string() : found->second});
            out.line("\u27E6FNDEF:" + key + ":" + std::to_string(n) + "\u27E7");
            ++i;
            continue;
        }
        // The lines of one paragraph: an inline note may run over several.
        std::size_t end = i + 1;
        while (end < all.size() && !consumed[end] && !verbatim[end] && !defs[end] && !is_blank_line(all[end]) &&
               !org_ops::org_heading_level(all[end]) && !org_ops::org_heading_level(all[end - 1]))
            ++end;
        std::string paragraph(all[i]);
        for (std::size_t k = i + 1; k < end; ++k) {
            paragraph += '\n';
            paragraph += all[k];
        }
        const std::string marked = mark_references(paragraph, numbers, definitions);
        for (std::size_t start = 0;;) {
            const std::size_t nl = marked.find('\n', start);
            out.line(std::string_view(marked).substr(start, nl == std::string::npos ? std::string::npos : nl - start));
            if (nl == std::string::npos) break;
            start = nl + 1;
        }
        i = end;
    }
    return out.finish(lines::ends_with_newline(text));
}

}  // namespace preview
