/*
 * Puts a note together from small generators that each draw from the given `Choices` and return
 * text: words and inline objects form sentences, and these fill headings, lists, tables and
 * blocks. Preamble lines, headings and elements all end with a newline, so `random_note` can join
 * them freely and each starts on its own line. Repeat counts are drawn once, before their loop, so
 * generation ends even when a fuzzer's bytes run out and every draw gives 0. The order of the
 * draws is part of what a seed means.
 */
#include "org_editor_random/random_note.hpp"

#include <array>
#include <string_view>

namespace org_editor_random {

namespace {

// The items must outlive the returned view; the callers pass constant arrays. An exhausted source
// picks the first item.
template <std::size_t N>
std::string_view pick(Choices& c, const std::array<std::string_view, N>& items) {
    return items[c.below(N)];
}

// Characters of one to four bytes and a tab, so that byte offsets, character counts and display
// widths differ.
constexpr std::array<std::string_view, 14> kWords = {
    "alpha", "beta",  "note", "idea", "plan", "x",          "42",
    "été",   "naïve", "日本語", "Ωμέγα", "emoji😀", "tab\there", "a-b",
};

std::string word(Choices& c) { return std::string(pick(c, kWords)); }

std::string inline_object(Choices& c) {
    // Some of these have targets elsewhere in the note: "[[*Heading]]" the fixed title in
    // `heading`, "[[#custom]]" its CUSTOM_ID, and "[fn:1]" the definition in `element`. Whether a
    // given note contains the target is left to chance.
    static constexpr std::array<std::string_view, 24> kObjects = {
        "*bold*",
        "/italic/",
        "_under_",
        "~code~",
        "=verb=",
        "+strike+",
        "[[https://example.com][a link]]",
        "[[*Heading]]",
        "[[#custom]]",
        "<<target>>",
        "[fn:1]",
        "[fn:n2]",
        "[fn::inline note]",
        "\\alpha",
        "\\to",
        "$x^2$",
        "\\(a_i\\)",
        "<2024-05-01 Wed>",
        "[2024-05-02 Thu 10:00]",
        "x_{sub}",
        "y^{sup}",
        "--",
        "...",
        "src_sh{echo}",
    };
    return std::string(pick(c, kObjects));
}

// One to six parts joined by single blanks, about a third of them markup. It is never empty and
// holds no newline, so callers add their own.
std::string sentence(Choices& c) {
    std::string out;
    const std::size_t n = 1 + c.below(6);
    for (std::size_t i = 0; i < n; ++i) {
        if (i) out += ' ';
        out += c.one_in(3) ? inline_object(c) : word(c);
    }
    return out;
}

// `level` must be at least 1, as it is the number of stars.
std::string heading(Choices& c, std::size_t level) {
    std::string out(level, '*');
    out += ' ';
    // The empty entry lowers the odds: a heading has a keyword in 1/2 * 3/4 = 3/8 of the cases.
    static constexpr std::array<std::string_view, 4> kKeywords = {"TODO ", "DONE ", "NEXT ", ""};
    if (c.one_in(2)) out += pick(c, kKeywords);
    if (c.one_in(5)) out += "[#A] ";
    out += c.one_in(4) ? std::string("Heading") : sentence(c);
    if (c.one_in(3)) out += c.one_in(2) ? "   :work:" : " :a:b_c:";
    out += '\n';
    // The planning line goes before the property drawer, the order in which Org expects them after
    // a headline.
    if (c.one_in(5)) out += c.one_in(2) ? "SCHEDULED: <2024-05-01 Wed>\n" : "DEADLINE: <2024-06-01 Sat> CLOSED: [2024-05-30 Thu]\n";
    if (c.one_in(4)) {
        out += ":PROPERTIES:\n:CUSTOM_ID: custom\n";
        if (c.one_in(2)) out += ":Effort: 1:00\n:Effort_ALL: 0:30 1:00 2:00\n";
        out += ":END:\n";
    }
    return out;
}

// All items share one bullet, nested ones too, so an ordered list repeats "1. " and does not count
// up.
std::string list(Choices& c) {
    std::string out;
    const std::size_t items = 1 + c.below(5);
    std::size_t depth = 0;
    static constexpr std::array<std::string_view, 4> kBullets = {"- ", "+ ", "1. ", "2) "};
    const std::string_view bullet = pick(c, kBullets);
    for (std::size_t i = 0; i < items; ++i) {
        // The depth moves by at most one per item and stays within 0..3. The first item may
        // already be at depth 1, which indents it by two blanks.
        if (c.one_in(3) && depth < 3) ++depth;
        else if (depth > 0 && c.one_in(3)) --depth;
        out += std::string(depth * 2, ' ');
        out += bullet;
        // Half of the items have no checkbox, a quarter are open, an eighth done and an eighth
        // partial.
        if (c.one_in(2)) out += c.one_in(2) ? "[ ] " : (c.one_in(2) ? "[X] " : "[-] ");
        if (c.one_in(5)) out += "term :: ";
        out += sentence(c);
        out += '\n';
    }
    return out;
}

std::string table(Choices& c) {
    const std::size_t columns = 1 + c.below(4);
    const std::size_t rows = 1 + c.below(4);
    std::string out;
    for (std::size_t r = 0; r < rows; ++r) {
        out += '|';
        for (std::size_t k = 0; k < columns; ++k) {
            // Cells hold numbers or plain words, none with a '|', so each row has exactly
            // `columns` cells. They are not padded, which leaves the columns unaligned.
            out += ' ';
            out += c.one_in(2) ? std::to_string(c.below(100)) : word(c);
            out += " |";
        }
        out += '\n';
        if (r == 0 && c.one_in(2)) {
            out += '|';
            // Two columns give "|---+---|": the first has no plus sign in front.
            for (std::size_t k = 0; k < columns; ++k) out += k ? "+---" : "---";
            out += "|\n";
        }
    }
    // The first formula needs a second column, so a table with one column gets the one that stays
    // in column 1.
    if (c.one_in(2)) out += columns > 1 ? "#+TBLFM: $2=$1*2\n" : "#+TBLFM: @2$1=vsum(@1..@1)\n";
    return out;
}

std::string block(Choices& c) {
    switch (c.below(4)) {
    // The bodies here and in the example hold lines that look like a heading, bold text or a table
    // row.
    case 0: return "#+BEGIN_SRC python\nprint('*not* a heading')\n* inside\n#+END_SRC\n";
    case 1: return "#+begin_quote\n" + sentence(c) + "\n#+end_quote\n";
    case 2: return "#+BEGIN_EXAMPLE\n| not | a table |\n#+END_EXAMPLE\n";
    default: return ":LOGBOOK:\n- State \"DONE\" from \"TODO\" [2024-05-01 Wed 10:00]\n:END:\n";
    }
}

std::string element(Choices& c) {
    switch (c.below(9)) {
    case 0:
    case 1: return sentence(c) + "\n";
    case 2: return list(c);
    case 3: return table(c);
    case 4: return block(c);
    // The label is fixed, so a note with several of these defines footnote 1 more than once.
    case 5: return "[fn:1] " + sentence(c) + "\n";
    case 6: return c.one_in(2) ? "# a comment\n" : "-----\n";
    case 7: return "\\begin{equation}\nx = 1\n\\end{equation}\n";
    default: return "\n";
    }
}

std::string preamble(Choices& c) {
    std::string out;
    if (c.one_in(3)) out += "#+TITLE: " + sentence(c) + "\n";
    if (c.one_in(4)) {
        static constexpr std::array<std::string_view, 5> kStartup = {"overview", "content", "showall", "fold",
                                                                    "show2levels"};
        out += "#+STARTUP: " + std::string(pick(c, kStartup)) + "\n";
    }
    // Headings may use NEXT whether or not this line is present, so the word also occurs
    // undeclared.
    if (c.one_in(4)) out += "#+TODO: TODO NEXT | DONE\n";
    if (c.one_in(4)) out += "#+LAST_MODIFIED: [2024-01-01 Mon]\n";
    if (c.one_in(5)) out += "#+COLUMNS: %25ITEM %TODO\n";
    return out;
}

// Expects text without CR, which holds for all the generators here; an existing "\r\n" would
// become "\r\r\n".
std::string with_crlf(std::string_view text) {
    std::string out;
    for (char ch : text) {
        if (ch == '\n') out += '\r';
        out += ch;
    }
    return out;
}

}  // namespace

std::string random_note(Choices& c) {
    std::string note = preamble(c);
    std::size_t level = 1;
    const std::size_t sections = c.below(7);
    if (c.one_in(2)) note += element(c);
    for (std::size_t s = 0; s < sections; ++s) {
        // Headings go at most one level deeper at a time, down to 4, but may jump back several:
        // from level 3 the second branch gives 1, 2 or 3.
        if (c.one_in(2) && level < 4) ++level;
        else if (level > 1 && c.one_in(2)) level = 1 + c.below(level);
        note += heading(c, level);
        const std::size_t elements = c.below(4);
        for (std::size_t e = 0; e < elements; ++e) note += element(c);
    }
    // Every non-empty note ends with a newline here, so this never cuts a character in two. It has
    // to happen before the CR LF conversion, or a lone CR would be left at the end.
    if (!note.empty() && c.one_in(6)) note.pop_back();  // no final newline
    if (c.one_in(8)) note = with_crlf(note);
    return note;
}

// Never empty. Pieces are often half of a construct, such as "[" or "#+", so the text passes
// through unfinished markup as a person's typing does.
std::string random_typing(Choices& c) {
    static constexpr std::array<std::string_view, 20> kPieces = {
        "\n", " ", "* ", "** ", "- ", "- [ ] ", "1. ", "| ", "|", "*", "/", "_", "~", "=", "[", "]", "\t", ":", "$", "#+",
    };
    switch (c.below(4)) {
    case 0: return std::string(pick(c, kPieces));
    case 1: return inline_object(c);
    case 2: return word(c);
    default: return word(c) + std::string(pick(c, kPieces));
    }
}

}  // namespace org_editor_random
