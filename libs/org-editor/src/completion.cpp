/*
 * Offers completions for drawers, keywords and source block languages, judged from the text
 * between the start of the line and the cursor. items_at picks the kind, filters a fixed table of
 * rows by what was typed, ignoring ASCII case, and returns items that replace the typed part.
 * completions wraps that in a task that is already finished, and is_completion_trigger decides
 * which typed text opens the list. The table is built once on first use and is read-only
 * afterwards.
 */
#include "org_editor/completion.hpp"

#include <algorithm>
#include <string>

#include <fmt/format.h>

#include "base/input/rope_ext.hpp"
#include "platform/unicode.hpp"

namespace org_editor {

namespace {

// The 55 rows; the rows view their insert texts, which the table owns.
struct Table {
    // One insert text per row, in the order of the add calls.
    std::vector<std::string> storage;
    std::vector<OrgCompletionRow> drawers, keywords, languages;

    // The insert text is left empty for now: `storage` still grows, and a reallocation would leave
    // views into its strings dangling. Labels may be stored as views because they are string
    // literals.
    void add(std::vector<OrgCompletionRow>& group, std::string_view label, bool line_break, std::uint32_t rank) {
        group.push_back({label, {}, rank});
        storage.push_back(std::string(label) + (line_break ? "\n" : " "));
    }

    Table() {
        add(drawers, ":PROPERTIES:", true, 10);
        add(drawers, ":END:", true, 10);
        add(drawers, ":LOGBOOK:", true, 20);
        static const std::string_view begin[] = {"#+BEGIN_SRC",    "#+BEGIN_EXAMPLE", "#+BEGIN_QUOTE",
                                                 "#+BEGIN_VERSE",  "#+BEGIN_CENTER",  "#+BEGIN_EXPORT",
                                                 "#+BEGIN_COMMENT"};
        // The source and export openers are followed by an argument on the same line, so they end
        // in a space; the others end in a line break.
        for (std::string_view label : begin)
            add(keywords, label, !(label == "#+BEGIN_SRC" || label == "#+BEGIN_EXPORT"), 10);
        for (std::string_view label : {"#+END_SRC", "#+END_EXAMPLE", "#+END_QUOTE", "#+END_VERSE", "#+END_CENTER",
                                       "#+END_EXPORT", "#+END_COMMENT"})
            add(keywords, label, true, 50);
        for (std::string_view label : {"#+TITLE:", "#+AUTHOR:", "#+DATE:", "#+OPTIONS:", "#+PROPERTY:", "#+STARTUP:",
                                       "#+FILETAGS:", "#+SETUPFILE:", "#+INCLUDE:", "#+LATEX_HEADER:", "#+HTML_HEAD:"})
            add(keywords, label, false, 20);
        add(keywords, "#+NAME:", false, 30);
        add(keywords, "#+CAPTION:", false, 30);
        add(keywords, "#+RESULTS:", true, 30);
        add(keywords, "#+ATTR_HTML:", false, 30);
        add(keywords, "#+ATTR_LATEX:", false, 30);
        for (std::string_view label : {"python", "rust", "elisp", "javascript", "typescript", "shell", "bash", "sql",
                                       "html", "css", "c", "cpp", "java", "go", "ruby", "swift", "org", "latex",
                                       "yaml", "json", "toml", "markdown"})
            add(languages, label, true, 10);
        // Storage is complete, so views into it now stay valid. The groups are walked in the order
        // they were filled: a drawer added after the first keyword would shift the insert texts of
        // later rows.
        std::size_t i = 0;
        for (auto* group : {&drawers, &keywords, &languages})
            for (auto& row : *group) row.insert_text = storage[i++];
    }
};

const Table& table() {
    // Handed out by reference, since a copy's rows would still view this object's strings.
    static const Table t;
    return t;
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

const std::vector<OrgCompletionRow>& completion_rows(OrgCompletionContext context) {
    switch (context) {
        case OrgCompletionContext::Drawer: return table().drawers;
        case OrgCompletionContext::Keyword: return table().keywords;
        case OrgCompletionContext::Language: break;
    }
    // Language sits after the switch so that each path returns a row list.
    return table().languages;
}

std::vector<lsp::CompletionItem> OrgCompletionProvider::items_at(const platform::Rope& text, std::size_t offset) {
    // Held to the text length and clipped to the left, so the slice below ends at a valid
    // position.
    offset = text.clip_offset(std::min(offset, text.len()), platform::Rope::Bias::Left);
    const std::size_t line_start = text.line_to_offset(text.offset_to_line(offset));
    const std::string prefix = text.slice_string(line_start, offset);
    std::size_t blanks = 0;
    while (blanks < prefix.size() && is_blank(prefix[blanks])) ++blanks;
    const std::string_view rest = std::string_view(prefix).substr(blanks);
    // Upper-casing ASCII keeps the byte length, so offsets found in `rest` hold in `upper` too.
    const std::string upper = platform::unicode::ascii_upper(rest);
    const std::size_t word = line_start + blanks;

    OrgCompletionContext context;
    std::size_t replace_from = word;
    // Must come before the "#+" test, which would match this line as well. The opener with its
    // space is 12 bytes: for "  #+begin_src py" the word starts at 2, replacement at 14, and the
    // query is "PY".
    if (upper.size() > 11 && upper.starts_with("#+BEGIN_SRC ")) {
        context = OrgCompletionContext::Language;
        replace_from = word + 12;
    } else if (rest.starts_with("#+")) {
        context = OrgCompletionContext::Keyword;
    } else if (rest.starts_with(":") && rest.find(' ') == std::string_view::npos) {
        // A space after the colon rules a drawer out, so ": text" offers nothing.
        context = OrgCompletionContext::Drawer;
    } else {
        return {};
    }

    const std::string query = upper.substr(replace_from - word);
    // Covers the typed part up to the cursor, so accepting "#+TITLE:" after "#+ti" replaces those
    // four characters instead of adding to them.
    const lsp::Range range{input::offset_to_position(text, replace_from), input::offset_to_position(text, offset)};
    std::vector<lsp::CompletionItem> items;
    for (const OrgCompletionRow& row : completion_rows(context)) {
        // An empty query, as right after the source opener, matches each row.
        if (!platform::unicode::ascii_upper(row.label).starts_with(query)) continue;
        lsp::CompletionItem item;
        item.label = std::string(row.label);
        item.kind = lsp::CompletionItemKind::Keyword;
        // Zero padding makes text order equal rank order: "010_" sorts before "020_". Equal ranks
        // fall back to the label.
        item.sort_text = fmt::format("{:03}_{}", row.rank, row.label);
        item.filter_text = item.label;
        item.text_edit = lsp::TextEdit{range, std::string(row.insert_text)};
        items.push_back(std::move(item));
    }
    std::stable_sort(items.begin(), items.end(), [](const lsp::CompletionItem& a, const lsp::CompletionItem& b) {
        return *a.sort_text < *b.sort_text;
    });
    return items;
}

input::ProviderTask<lsp::CompletionResponse> OrgCompletionProvider::completions(const platform::Rope& text,
                                                                                std::size_t offset,
                                                                                const lsp::CompletionContext&,
                                                                                platform::Window&, platform::App&) {
    return input::ready_task(platform::Result<lsp::CompletionResponse>(lsp::CompletionResponse(items_at(text, offset))));
}

bool OrgCompletionProvider::is_completion_trigger(std::size_t, std::string_view typed, platform::App&) {
    if (typed.size() == 1 && std::string_view(" #+:_").find(typed[0]) != std::string_view::npos) return true;
    // Without this an empty insertion would skip the loop and count as a trigger.
    if (typed.empty()) return false;
    for (std::size_t i = 0; i < typed.size();) {
        const auto decoded = platform::unicode::decode_at(typed, i);
        // One character that is not a letter or digit rejects the whole insertion. The zero-length
        // test also keeps the loop from standing still on bytes that do not decode.
        if (decoded.length == 0 || !platform::unicode::is_alphanumeric(decoded.code_point)) return false;
        i += decoded.length;
    }
    return true;
}

}  // namespace org_editor
