#include "org_core/org_ops/todo_keywords.hpp"

#include <algorithm>

#include "org_core/org_ops/lines.hpp"
#include "text_util.hpp"

namespace org_ops {

namespace {

// The keyword lines' names, as Org files write them (upper or lower case).
bool is_todo_keyword_line(std::string_view line, std::string_view& rest) {
    for (std::string_view name : {"#+TODO:", "#+SEQ_TODO:", "#+TYP_TODO:"}) {
        if (line.size() < name.size()) continue;
        if (detail::ascii_lower(line.substr(0, name.size())) != detail::ascii_lower(name)) continue;
        rest = line.substr(name.size());
        return true;
    }
    return false;
}

// "WAIT(w@/!)" → "WAIT".
std::string_view key_of(std::string_view word) {
    const std::size_t paren = word.find('(');
    // A word that begins with the bracket is kept whole, so the key is never cut down to nothing.
    if (paren != std::string_view::npos && paren > 0 && word.back() == ')') return word.substr(0, paren);
    return word;
}

void add_unique(std::vector<std::string>& list, const std::string& word) {
    if (std::find(list.begin(), list.end(), word) == list.end()) list.push_back(word);
}

}  // namespace

TodoKeywords parse_todo_keywords(std::string_view text) {
    TodoKeywords out;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t nl = text.find('\n', start);
        const std::size_t end = nl == std::string_view::npos ? text.size() : nl;
        const std::string_view line = detail::trim(strip_cr(text.substr(start, end - start)));
        // Moving on before the checks lets the `continue` below reach the next line; after the
        // last line this is past the size, which ends the loop.
        start = end + 1;
        std::string_view rest;
        if (line.size() < 7 || line[0] != '#' || !is_todo_keyword_line(line, rest)) continue;
        TodoSequence seq;
        bool after_bar = false, bar = false;
        for (std::string_view word : detail::split_white_space(rest)) {
            if (word == "|") {
                bar = after_bar = true;
                continue;
            }
            const std::string_view key = key_of(word);
            if (key.empty()) continue;
            (after_bar ? seq.done : seq.open).emplace_back(key);
        }
        if (!bar && seq.open.size() > 1) {
            seq.done.push_back(seq.open.back());
            seq.open.pop_back();
        }
        if (!seq.open.empty() || !seq.done.empty()) out.sequences.push_back(std::move(seq));
    }
    if (out.sequences.empty()) out.sequences.push_back(TodoSequence{{"TODO"}, {"DONE"}});
    return out;
}

std::vector<std::string> TodoKeywords::open_states() const {
    std::vector<std::string> out;
    for (const auto& s : sequences)
        for (const auto& w : s.open) add_unique(out, w);
    return out;
}

std::vector<std::string> TodoKeywords::done_states() const {
    std::vector<std::string> out;
    for (const auto& s : sequences)
        for (const auto& w : s.done) add_unique(out, w);
    return out;
}

bool TodoKeywords::is_keyword(std::string_view word) const {
    for (const auto& s : sequences) {
        if (std::find(s.open.begin(), s.open.end(), word) != s.open.end()) return true;
        if (std::find(s.done.begin(), s.done.end(), word) != s.done.end()) return true;
    }
    return false;
}

std::string TodoKeywords::next_after(std::string_view word) const {
    if (word.empty()) {
        for (const auto& s : sequences) {
            if (!s.open.empty()) return s.open.front();
            if (!s.done.empty()) return s.done.front();
        }
        return {};
    }
    for (const auto& s : sequences) {
        std::vector<std::string> all = s.open;
        all.insert(all.end(), s.done.begin(), s.done.end());
        auto at = std::find(all.begin(), all.end(), word);
        if (at == all.end()) continue;
        return ++at == all.end() ? std::string() : *at;
    }
    return {};
}

}  // namespace org_ops
