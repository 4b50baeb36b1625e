/*
 * Limits how deeply elements nest in a piece of HTML: start tags that would open past the limit
 * are left out along with their end tags, while the text between them stays. One forward scan
 * keeps a stack of open elements and applies the tree builder's rules for implied and misnested
 * ends, so it counts tree depth and not raw tags. For each "<", run picks a handler by the next
 * character; the handler reads the tag, changes the stack or cuts the tag out, and returns where
 * to go on. The rules are bits looked up once per tag from the name tables. When nothing is cut
 * the result is nullopt and the input stands as it is. The name predicates at the end answer from
 * the same tables, minus the names that are special only in SVG or MathML.
 */
#include "text/format/html/depth_bound.hpp"

#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace html {
namespace {

using NameSet = std::unordered_set<std::string_view>;

// The whitespace that separates names and attributes inside a tag. A vertical tab is not among it,
// and the locale plays no part.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }
bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

const NameSet& void_names() {
    // These hold no content, so start_tag returns without pushing them. On the stack they would
    // stay open for want of an end tag, and a long run of "<br>" would fill it.
    static const NameSet names{"area",  "base",   "basefont", "bgsound", "br",    "col",  "embed",
                               "frame", "hr",     "image",    "img",     "input", "keygen", "link",
                               "meta",  "param",  "source",   "track",   "wbr",   "command", "menuitem"};
    return names;
}

// Elements whose content the tokenizer reads as text up to their end tag.
const NameSet& raw_text_names() {
    // "plaintext" is not listed, because no end tag closes it; start_tag handles it by its own
    // bit.
    static const NameSet names{"script", "style", "xmp", "iframe", "noembed", "noframes", "noscript", "textarea",
                               "title"};
    return names;
}

// The tree builder's "special" elements: an end tag of another element does
// not close past them.
const NameSet& special_names() {
    static const NameSet names{
        "address", "applet",  "area",     "article",  "aside",    "base",   "basefont", "bgsound", "blockquote",
        "body",    "br",      "button",   "caption",  "center",   "col",    "colgroup", "dd",      "details",
        "dir",     "div",     "dl",       "dt",       "embed",    "fieldset", "figcaption", "figure", "footer",
        "form",    "frame",   "frameset", "h1",       "h2",       "h3",     "h4",       "h5",      "h6",
        "head",    "header",  "hgroup",   "hr",       "html",     "iframe", "img",      "input",   "keygen",
        "li",      "link",    "listing",  "main",     "marquee",  "menu",   "meta",     "nav",     "noembed",
        "noframes", "noscript", "object", "ol",       "p",        "param",  "plaintext", "pre",    "script",
        "search",  "section", "select",   "source",   "style",    "summary", "table",   "tbody",   "td",
        "template", "textarea", "tfoot",  "th",       "thead",    "title",  "tr",       "track",   "ul",
        "wbr",     "xmp",     "svg",      "math",     "foreignobject", "desc", "mi", "mo", "mn", "ms", "mtext",
        "annotation-xml"};
    return names;
}

// Boundaries of the "in scope" checks.
const NameSet& scope_boundaries() {
    // "title" is here for the SVG element. An HTML title is raw text and is never pushed, so in
    // the depth pass this boundary takes effect only inside svg or math.
    static const NameSet names{"applet", "caption", "html",          "table", "td",   "th",
                               "marquee", "object", "template",      "svg",   "math", "foreignobject",
                               "desc",    "title",  "annotation-xml", "mi",   "mo",   "mn",
                               "ms",      "mtext"};
    return names;
}

// Start tags that end an open "p" first, so that "<p>a<p>b" counts as two siblings and not as two
// levels.
const NameSet& paragraph_closing_starts() {
    static const NameSet names{"address", "article", "aside",   "blockquote", "center", "details", "dialog",
                               "dir",     "div",     "dl",      "fieldset",   "figcaption", "figure", "footer",
                               "header",  "hgroup",  "main",    "menu",       "nav",    "ol",      "p",
                               "search",  "section", "summary", "ul",         "h1",     "h2",      "h3",
                               "h4",      "h5",      "h6",      "pre",        "listing", "form",   "table",
                               "hr",      "xmp",     "plaintext", "dd",       "dt",     "li"};
    return names;
}

// Each value is a single bit, so a name can have several roles and one test can cover several
// kinds. For example "li" gets kSpecial, kClosesParagraph and kLi: 4 + 16 + 256 = 276.
enum : std::uint32_t {
    kVoid = 1,
    kRawText = 2,
    kSpecial = 4,
    kScopeBoundary = 8,
    kClosesParagraph = 16,
    kHeading = 32,
    // Single elements and groups the end-tag rules name, so that they test
    // bits instead of comparing names.
    kP = 1 << 6,
    kButton = 1 << 7,
    kLi = 1 << 8,
    kDdDt = 1 << 9,
    kCell = 1 << 10,      // td, th
    kRow = 1 << 11,       // tr
    kSection = 1 << 12,   // tbody, thead, tfoot
    kTableStop = 1 << 13, // table, html, template
    kListStopExempt = 1 << 14,  // address, div, p: special, yet no stop for li, dd and dt
    kOption = 1 << 15,
    kOptgroup = 1 << 16,
    kForeignRoot = 1 << 17,  // svg, math
    kDocumentFrame = 1 << 18,  // html, head, body: never nested, never counted
    kPlaintext = 1 << 19,
};

// Every table above in one lookup per tag: a small open-addressed table over
// the lowercased name, since a hash map's hashing and probing cost more than
// the rest of a tag's handling.
class FlagTable {
public:
    // Names longer than this are in no table.
    static constexpr std::size_t kMaxName = 15;

    // Gathers the roles of each name in a map first, since a name may stand in several tables,
    // then writes each name to one slot. A name added to the tables must fit in kMaxName
    // characters, or the memcpy below runs past the slot.
    FlagTable() {
        std::unordered_map<std::string_view, std::uint32_t> map;
        for (std::string_view n : void_names()) map[n] |= kVoid;
        for (std::string_view n : raw_text_names()) map[n] |= kRawText;
        for (std::string_view n : special_names()) map[n] |= kSpecial;
        for (std::string_view n : scope_boundaries()) map[n] |= kScopeBoundary;
        for (std::string_view n : paragraph_closing_starts()) map[n] |= kClosesParagraph;
        for (std::string_view n : {"h1", "h2", "h3", "h4", "h5", "h6"}) map[n] |= kHeading;
        const std::pair<std::string_view, std::uint32_t> single[] = {
            {"p", kP | kListStopExempt}, {"address", kListStopExempt}, {"div", kListStopExempt},
            {"button", kButton},         {"li", kLi},                  {"dd", kDdDt},
            {"dt", kDdDt},               {"td", kCell},                {"th", kCell},
            {"tr", kRow},                {"tbody", kSection},          {"thead", kSection},
            {"tfoot", kSection},         {"table", kTableStop},        {"html", kTableStop | kDocumentFrame},
            {"template", kTableStop},    {"option", kOption},          {"optgroup", kOptgroup},
            {"svg", kForeignRoot},       {"math", kForeignRoot},       {"head", kDocumentFrame},
            {"body", kDocumentFrame},    {"plaintext", kPlaintext}};
        for (const auto& [n, flag] : single) map[n] |= flag;
        for (const auto& [name, flags] : map) {
            std::size_t slot = hash(name) & kMask;
            while (slots_[slot].length != 0) slot = (slot + 1) & kMask;
            Slot& entry = slots_[slot];
            std::memcpy(entry.name, name.data(), name.size());
            entry.length = static_cast<std::uint8_t>(name.size());
            entry.flags = flags;
        }
    }

    // `name` is lowercase.
    std::uint32_t find(std::string_view name) const {
        if (name.empty() || name.size() > kMaxName) return 0;
        // Probing starts at the same slot as in the constructor and ends at the first empty one.
        // Slots are never freed, so an empty slot proves that the name is absent; the table must
        // therefore never be full.
        for (std::size_t slot = hash(name) & kMask;; slot = (slot + 1) & kMask) {
            const Slot& entry = slots_[slot];
            if (entry.length == 0) return 0;
            if (entry.length == name.size() && std::memcmp(entry.name, name.data(), name.size()) == 0) {
                return entry.flags;
            }
        }
    }

private:
    static std::size_t hash(std::string_view name) {
        std::size_t h = name.size();
        for (char c : name) h = h * 33 ^ static_cast<unsigned char>(c);
        return h;
    }

    // The name has no terminator; length gives its extent, and length 0 marks an empty slot, whose
    // name bytes are left unset and never compared.
    struct Slot {
        char name[kMaxName];
        std::uint8_t length = 0;
        std::uint32_t flags = 0;
    };
    static constexpr std::size_t kSlots = 512;  // a quarter full at most
    // Works as a modulus only while kSlots is a power of two: 512 gives 511, which keeps the low
    // nine bits of the hash.
    static constexpr std::size_t kMask = kSlots - 1;
    Slot slots_[kSlots];
};

// The table is built on the first call and shared from then on. Uppercase letters would not match,
// so read_tag lowers the name beforehand.
std::uint32_t flags_of(std::string_view lowercase_name) {
    static const FlagTable table;
    return table.find(lowercase_name);
}

// ASCII case-insensitive equality, as the tree builder compares tag names.
bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

std::string lowercase(std::string_view name) {
    std::string out(name);
    for (char& c : out) c = lower(c);
    return out;
}

// Serves one run over one text: stack, counts and output carry over and are not reset. The stack
// holds views into the text, which must outlive the object.
class DepthBound {
public:
    DepthBound(std::string_view html, std::size_t max_depth) : html_(html), max_depth_(max_depth) {}

    std::optional<std::string> run() {
        std::size_t pos = 0;
        const std::size_t n = html_.size();
        while (pos < n) {
            const std::size_t open = html_.find('<', pos);
            // A "<" as the last character begins nothing, and the handlers below read the
            // character after it.
            if (open == std::string_view::npos || open + 1 >= n) break;
            const char c = html_[open + 1];
            if (c == '!') {
                pos = skip_markup_declaration(open);
            } else if (c == '?') {
                pos = find_after(open + 2, '>');
            } else if (c == '/' && open + 2 < n && is_alpha(html_[open + 2])) {
                pos = end_tag(open);
            } else if (c == '/') {
                pos = find_after(open + 2, '>');  // a bogus comment
            } else if (is_alpha(c)) {
                pos = start_tag(open);
            } else {
                // A bare "<", as in "a < b", is text. Only that one character is passed over, so a
                // tag right behind it is still found.
                pos = open + 1;
            }
        }
        // No tag was cut, so no copy was ever started.
        if (!out_) return std::nullopt;
        // The text after the last cut has not been copied yet.
        out_->append(html_.substr(copied_));
        return std::move(out_);
    }

private:
    // Without a match this gives the text size, which ends the loop in run: an unclosed construct
    // takes in the rest of the text.
    std::size_t find_after(std::size_t from, char c) const {
        const std::size_t at = html_.find(c, from);
        return at == std::string_view::npos ? html_.size() : at + 1;
    }

    std::size_t skip_markup_declaration(std::size_t open) const {
        const std::string_view rest = html_.substr(open);
        if (rest.starts_with("<!--")) {
            // The two short forms are complete comments. The search below starts at open + 4, past
            // their dashes, and would run on to some later "-->", hiding the tags between.
            if (rest.starts_with("<!-->")) return open + 5;
            if (rest.starts_with("<!--->")) return open + 6;
            const std::size_t end = html_.find("-->", open + 4);
            return end == std::string_view::npos ? html_.size() : end + 3;
        }
        if (rest.starts_with("<![CDATA[")) {
            const std::size_t end = html_.find("]]>", open + 9);
            return end == std::string_view::npos ? html_.size() : end + 3;
        }
        return find_after(open + 2, '>');
    }

    struct Tag {
        std::string_view name;  // as written; compared without regard to ASCII case
        std::uint32_t flags = 0;
        std::size_t end = 0;  // just after ">" (the text size when unterminated)
        bool self_closing = false;
        bool terminated = false;
    };

    // Walks the attributes instead of searching for ">", because a quoted value may contain one:
    // in <a title="x>y"> the tag ends at the second ">". If the text ends first, terminated stays
    // false and end is the text size.
    Tag read_tag(std::size_t name_start) const {
        Tag tag;
        const std::size_t n = html_.size();
        std::size_t i = name_start;
        while (i < n && !is_space(html_[i]) && html_[i] != '/' && html_[i] != '>') ++i;
        tag.name = html_.substr(name_start, i - name_start);
        // Guards the fixed buffer. A longer name is in no table, so its flags stay 0 and it is
        // treated as an ordinary element.
        if (tag.name.size() <= FlagTable::kMaxName) {
            char lowered[FlagTable::kMaxName];
            for (std::size_t k = 0; k < tag.name.size(); ++k) lowered[k] = lower(tag.name[k]);
            tag.flags = flags_of(std::string_view(lowered, tag.name.size()));
        }
        bool slash = false;
        while (i < n) {
            const char c = html_[i];
            if (c == '>') {
                tag.end = i + 1;
                tag.terminated = true;
                tag.self_closing = slash;
                return tag;
            }
            if (is_space(c) || c == '/') {
                // Only a slash directly before ">" makes the tag self-closing; a space or an
                // attribute after it clears the mark, so "<g / >" is not.
                slash = c == '/';
                ++i;
                continue;
            }
            slash = false;
            // An attribute name, then perhaps "=" and a value.
            ++i;
            while (i < n && !is_space(html_[i]) && html_[i] != '/' && html_[i] != '>' && html_[i] != '=') ++i;
            std::size_t j = i;
            while (j < n && is_space(html_[j])) ++j;
            if (j < n && html_[j] == '=') {
                ++j;
                while (j < n && is_space(html_[j])) ++j;
                if (j < n && (html_[j] == '"' || html_[j] == '\'')) {
                    const std::size_t close = html_.find(html_[j], j + 1);
                    // An unclosed quote swallows the rest of the text, so the tag counts as
                    // unterminated.
                    if (close == std::string_view::npos) break;
                    i = close + 1;
                } else {
                    while (j < n && !is_space(html_[j]) && html_[j] != '>') ++j;
                    i = j;
                }
            }
        }
        tag.end = n;
        return tag;
    }

    // Copies the kept text since the last cut and skips the tag, so cuts must come in text order.
    // With a limit of 1, "<b><i>x</i></b>" cuts 3 to 6 and then 7 to 11; the output grows from
    // "<b>" to "<b>x", and run adds "</b>".
    void drop(std::size_t from, std::size_t to) {
        if (!out_) out_.emplace();
        out_->append(html_.substr(copied_, from - copied_));
        copied_ = to;
    }

    bool in_foreign() const { return !foreign_.empty() && foreign_.back() > 0; }

    void push(std::string_view name, std::uint32_t flags) {
        // Each entry stores a running count, so cutting the stack back restores the right value
        // without a recount. stack_ and foreign_ must keep the same length, which is why they
        // change only in push and resize.
        const std::size_t below = foreign_.empty() ? 0 : foreign_.back();
        stack_.push_back(Open{name, flags});
        foreign_.push_back(below + ((flags & kForeignRoot) ? 1 : 0));
    }
    void resize(std::size_t size) {
        stack_.resize(size);
        foreign_.resize(size);
    }

    // Pops up to and including the nearest element accepted by `is_target`,
    // unless an element accepted by `stops` comes first.
    template <class Target, class Stop>
    bool pop_to(Target is_target, Stop stops) {
        // The target is tested before the stop, since an element can be both: "li" is special, yet
        // it must be found when an "li" is sought. On failure the stack is unchanged.
        for (std::size_t i = stack_.size(); i-- > 0;) {
            if (is_target(stack_[i])) {
                resize(i);
                return true;
            }
            if (stops(stack_[i])) return false;
        }
        return false;
    }

    // Pops up to the nearest element with one of the `target` bits unless one
    // with a `stop` bit comes first.
    bool pop_to_flags(std::uint32_t target, std::uint32_t stop) {
        return pop_to([&](const Open& open) { return (open.flags & target) != 0; },
                      [&](const Open& open) { return (open.flags & stop) != 0; });
    }

    // A button shields a paragraph around it: in "<p><button><div>" the div finds the button first
    // and the "p" stays open.
    void close_paragraph() { pop_to_flags(kP, kButton | kScopeBoundary); }

    // Pops what a start tag closes without an end tag. The paragraph goes first, because the
    // heading rule looks only at the top of the stack: in "<h1><p><h2>" the "p" must be gone
    // before the "h1" can be seen and popped.
    void imply_end_tags(std::uint32_t flags) {
        if (flags & kClosesParagraph) close_paragraph();
        if ((flags & kHeading) && !stack_.empty() && (stack_.back().flags & kHeading)) resize(stack_.size() - 1);
        // Looks for an open item but stops at the enclosing list. In "<ul><li><ul><li>" the inner
        // "ul" is special and not exempt, so the outer item stays open.
        const auto list_rule = [&](std::uint32_t target) {
            pop_to([&](const Open& open) { return (open.flags & target) != 0; },
                   [](const Open& open) { return (open.flags & kSpecial) && !(open.flags & kListStopExempt); });
        };
        if (flags & kLi) list_rule(kLi);
        if (flags & kDdDt) list_rule(kDdDt);
        // A row or table stops the search, so a cell in a nested table leaves the outer cell open.
        // The row and section rules below stop only at the table and take the cells above their
        // target along.
        if (flags & kCell) pop_to_flags(kCell, kRow | kTableStop);
        if (flags & kRow) pop_to_flags(kRow, kTableStop);
        if (flags & kSection) pop_to_flags(kSection, kTableStop);
        // The option must go before the optgroup test below, which also sees only the top:
        // "<optgroup><option><optgroup>" pops both.
        if ((flags & (kOption | kOptgroup)) && !stack_.empty() && (stack_.back().flags & kOption)) {
            resize(stack_.size() - 1);
        }
        if ((flags & kOptgroup) && !stack_.empty() && (stack_.back().flags & kOptgroup)) resize(stack_.size() - 1);
    }

    std::size_t start_tag(std::size_t open) {
        const Tag tag = read_tag(open + 1);
        if (!tag.terminated) return html_.size();
        const std::uint32_t flags = tag.flags;
        if (flags & (kDocumentFrame | kVoid)) return tag.end;
        const bool foreign = in_foreign();
        // Outside svg and math the slash has no effect, so "<div/>" opens an element and goes on
        // to be counted.
        if (tag.self_closing && (foreign || (flags & kForeignRoot))) return tag.end;
        // All that follows is text, so no tag is left to count.
        if (!foreign && (flags & kPlaintext)) return html_.size();
        // The element is not pushed: its content is text and cannot nest. The scan resumes at its
        // end tag.
        if (!foreign && (flags & kRawText)) return skip_raw_text(tag.name, tag.end);
        // Left-out elements are not on the stack, so an implied end could close the wrong one.
        // With a limit of 2, "<ul><li><ul><li>" leaves out the inner "ul"; the last "li" would
        // then find no list to stop at and pop the outer item.
        if (dropped_total_ == 0) imply_end_tags(flags);
        // Tested after the implied ends, which may have made room. A sibling such as the second
        // "p" of "<p>a<p>b" therefore fits at the limit.
        if (stack_.size() >= max_depth_) {
            drop(open, tag.end);
            // Counted by name, so that a later end tag of that name is cut as well. The key is
            // lowercase because "</B>" closes "<b>".
            ++dropped_[lowercase(tag.name)];
            ++dropped_total_;
            return tag.end;
        }
        push(tag.name, flags);
        return tag.end;
    }

    // Returns the position of the end tag, not the one after it, so run still passes it to
    // end_tag. Without an end tag the rest of the text is content.
    std::size_t skip_raw_text(std::string_view name, std::size_t from) const {
        const std::size_t n = html_.size();
        for (std::size_t at = html_.find("</", from); at != std::string_view::npos; at = html_.find("</", at + 2)) {
            if (at + 2 + name.size() > n) break;
            const std::size_t after = at + 2 + name.size();
            // The name must end here too: "</scripts>" does not close a script.
            if (same_name(html_.substr(at + 2, name.size()), name) &&
                (after == n || is_space(html_[after]) || html_[after] == '/' || html_[after] == '>')) {
                return at;
            }
        }
        return n;
    }

    std::size_t end_tag(std::size_t open) {
        const Tag tag = read_tag(open + 2);
        if (!tag.terminated) return html_.size();
        // Left-out elements are the innermost ones, so they claim an end tag before any open
        // element of the same name. Otherwise the kept outer element would be closed too early.
        if (dropped_total_ > 0) {
            if (const auto found = dropped_.find(lowercase(tag.name)); found != dropped_.end() && found->second > 0) {
                drop(open, tag.end);
                --found->second;
                --dropped_total_;
                return tag.end;
            }
        }
        // The end tag of a special element reaches past other special ones up to a scope boundary;
        // an ordinary one stops at the first special element. "</b>" in "<b><div></b>" closes
        // nothing, while "</div>" in "<div><b></div>" closes both.
        const std::uint32_t stop = (tag.flags & kSpecial) ? kScopeBoundary : kSpecial;
        const bool popped = pop_to([&](const Open& open) { return same_name(open.name, tag.name); },
                                   [&](const Open& open) { return (open.flags & stop) != 0; });
        if (popped && dropped_total_ > 0) {
            // The left-out elements sat above the closed one; their own end
            // tags, if any come, are kept as the stray end tags they now are.
            dropped_.clear();
            dropped_total_ = 0;
        }
        return tag.end;
    }

    std::string_view html_;
    std::size_t max_depth_;
    struct Open {
        std::string_view name;  // as written
        std::uint32_t flags = 0;
    };
    // Open elements, outermost first; never more than max_depth_, so a search through it is
    // bounded however long the text is.
    std::vector<Open> stack_;
    std::vector<std::size_t> foreign_;  // svg and math elements at or below each entry
    std::unordered_map<std::string, std::size_t> dropped_;  // by lowercase name
    // The sum of the counts in dropped_, kept so that the common case needs no lookup. While it is
    // above 0 the stack is full, since any pop clears both.
    std::size_t dropped_total_ = 0;
    // Set by the first cut; until then nothing is copied.
    std::optional<std::string> out_;
    // The input before this offset is already in out_ or was cut.
    std::size_t copied_ = 0;
};

}  // namespace

std::optional<std::string> bound_nesting_depth(std::string_view html, std::size_t max_depth) {
    // The shortest start tag, "<a>", takes three characters, so with a limit of 2, six characters
    // hold two tags at most, and a cut needs a third.
    if (html.size() <= 3 * max_depth) return std::nullopt;  // too short to hold that many start tags
    return DepthBound(html, max_depth).run();
}

namespace {

// Names whose special or scope-bounding part belongs to the MathML or SVG
// element of that name only: an HTML element so named is an ordinary one.
// (The pass above reads tags by name alone and keeps them.)
bool is_foreign_only_name(std::string_view name) {
    // "title" is missing here, because the HTML element of that name is special as well;
    // bounds_scope excludes it by itself.
    return name == "svg" || name == "math" || name == "foreignobject" || name == "desc" || name == "mi" ||
           name == "mo" || name == "mn" || name == "ms" || name == "mtext" || name == "annotation-xml";
}

}  // namespace

// Like the predicates below, this matches exactly and needs a lowercase name.
bool is_special_element_name(std::string_view name) {
    return special_names().contains(name) && !is_foreign_only_name(name);
}
bool closes_open_paragraph(std::string_view name) {
    // "table" is excluded here, although the depth pass lets it close a paragraph.
    return name != "table" && paragraph_closing_starts().contains(name);
}
bool bounds_button_scope(std::string_view name) { return name == "button" || bounds_scope(name); }
// An HTML "title" is special but bounds no scope; an SVG one does.
bool bounds_scope(std::string_view name) {
    return scope_boundaries().contains(name) && name != "title" && !is_foreign_only_name(name);
}
bool is_formatting_marker(std::string_view name) {
    // Each of these also bounds scope, but not the reverse: "table" bounds scope and is no marker.
    return name == "td" || name == "th" || name == "caption" || name == "applet" || name == "object" ||
           name == "marquee" || name == "template" || name == "html";
}

}  // namespace html
