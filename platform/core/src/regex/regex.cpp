// The regex facade over PCRE2 (8-bit code units, UTF + UCP).
#define PCRE2_CODE_UNIT_WIDTH 8
#include "platform/regex.hpp"

#include "platform/log.hpp"
#include "platform/unicode.hpp"
#include "regex/pattern_scan.hpp"

#include <pcre2.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace platform::regex {

namespace {

constexpr std::string_view kLogTarget = "platform::regex";

// Limits for patterns from users and files: generous for sane patterns,
// small enough that catastrophic backtracking ends quickly.
constexpr std::uint32_t kLimitedMatchLimit = 1'000'000;
constexpr std::uint32_t kLimitedDepthLimit = 250'000;
// PCRE2 takes this limit in KiB, so the value is 64 MiB; the JIT stack size below is in bytes.
constexpr std::uint32_t kLimitedHeapLimitKiB = 64 * 1024;
constexpr std::size_t kJitStackMax = 32 * 1024 * 1024;
// The limits above bound one search; a walk over a text can run one search per
// match, so a walk with a limited pattern also ends at this much time.
constexpr std::chrono::milliseconds kLimitedWalkTime{2000};

std::string pcre2_message(int code) {
    PCRE2_UCHAR buffer[256];
    const int n = pcre2_get_error_message(code, buffer, sizeof buffer);
    // Negative for a code PCRE2 does not know or a text that does not fit the buffer.
    if (n < 0) return fmt::format("error {}", code);
    return std::string(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(n));
}

// Ways a search can run out of its allowance. For limited patterns search() logs these at debug
// level, as they are expected there; other failures are warnings.
bool is_limit_error(int rc) {
    return rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT || rc == PCRE2_ERROR_HEAPLIMIT ||
           rc == PCRE2_ERROR_JIT_STACKLIMIT || rc == PCRE2_ERROR_NOMEMORY;
}

}  // namespace

// A compiled pattern with what is looked up from it. It is const once compile() hands it out, and
// shared through a pointer. It owns `code`, so it cannot be copied.
struct Regex::Compiled {
    std::string pattern;
    bool limited = false;
    pcre2_code* code = nullptr;
    // Counts the whole match as group 0, so it is 1 for a pattern without groups.
    std::size_t group_count = 1;
    // Held through its own shared pointer so that a Captures can share the list without copying
    // the names.
    std::shared_ptr<const std::vector<std::pair<std::string, std::size_t>>> names;

    Compiled() = default;
    Compiled(const Compiled&) = delete;
    Compiled& operator=(const Compiled&) = delete;
    ~Compiled() { pcre2_code_free(code); }
};

namespace {

// Match state for one call (or one walk over a text): the match data and,
// for limited patterns, a match context carrying the limits.
class Matcher {
public:
    explicit Matcher(const Regex::Compiled& compiled) : c_(compiled) {
        // Sized from the pattern, so there is a pair of offsets for every group.
        data_ = pcre2_match_data_create_from_pattern(c_.code, nullptr);
        if (c_.limited) context_ = pcre2_match_context_create(nullptr);
        if (context_ != nullptr) {
            pcre2_set_match_limit(context_, kLimitedMatchLimit);
            pcre2_set_depth_limit(context_, kLimitedDepthLimit);
            pcre2_set_heap_limit(context_, kLimitedHeapLimitKiB);
        }
    }
    ~Matcher() {
        pcre2_match_data_free(data_);
        pcre2_match_context_free(context_);
        pcre2_jit_stack_free(jit_stack_);
    }
    Matcher(const Matcher&) = delete;
    Matcher& operator=(const Matcher&) = delete;

    // Searches from `from` (a character boundary); true on a match.
    bool search(std::string_view text, std::size_t from) {
        // Without match data the search reports no match.
        if (data_ == nullptr) return false;
        const auto subject = reinterpret_cast<PCRE2_SPTR>(text.data());
        int rc = pcre2_match(c_.code, subject, text.size(), from, 0, data_, context_);
        // One retry with a larger stack. The stack stays attached, so later searches of the same
        // walk start with it.
        if (rc == PCRE2_ERROR_JIT_STACKLIMIT && jit_stack_ == nullptr && grow_jit_stack())
            rc = pcre2_match(c_.code, subject, text.size(), from, 0, data_, context_);
        if (rc == PCRE2_ERROR_JIT_STACKLIMIT) {
            // Even the large JIT stack ran out; the interpreter keeps its
            // backtracking state on the heap (within the heap limit).
            rc = pcre2_match(c_.code, subject, text.size(), from, PCRE2_NO_JIT, data_, context_);
        }
        // Callers cannot tell a failed search from one without a match; only the log shows the
        // difference.
        if (rc >= 0) return true;
        if (rc != PCRE2_ERROR_NOMATCH) {
            if (is_limit_error(rc) && c_.limited)
                log::debug(kLogTarget, "limit reached for pattern {:?}", c_.pattern);
            else
                log::warn(kLogTarget, "matching {:?} failed: {}", c_.pattern, pcre2_message(rc));
        }
        return false;
    }

    Span span0() const {
        const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(data_);
        // A \K inside a look-ahead can, where PCRE2 permits it, put the start behind the end.
        // Offsets 5 and 3 then become the empty span 5 to 5, so lengths never wrap around.
        return {ov[0], std::max(ov[0], ov[1])};
    }

    // Defined further down, after CapturesBuilder, which it needs.
    Captures captures(std::string_view text) const;

private:
    // The JIT's default stack is 32 KiB of machine stack; deep backtracking
    // (a long run of a repeated group) needs a larger one, made on demand.
    bool grow_jit_stack() {
        jit_stack_ = pcre2_jit_stack_create(256 * 1024, kJitStackMax, nullptr);
        if (jit_stack_ == nullptr) return false;
        // Patterns without limits have no context yet, but a JIT stack can only be attached to
        // one.
        if (context_ == nullptr) context_ = pcre2_match_context_create(nullptr);
        if (context_ == nullptr) return false;
        // With a null callback, the last argument is the stack itself.
        pcre2_jit_stack_assign(context_, nullptr, jit_stack_);
        return true;
    }

    // A reference only: the compiled pattern must outlive the Matcher.
    const Regex::Compiled& c_;
    pcre2_match_data* data_ = nullptr;
    pcre2_match_context* context_ = nullptr;
    pcre2_jit_stack* jit_stack_ = nullptr;
};

// Runs `on_match(matcher)` for every match left to right. An empty match where
// the previous match ended is not reported; the search then starts one
// character further, so matches never overlap and the walk always advances.
template <class OnMatch>
void walk(const Regex::Compiled& compiled, std::string_view text, OnMatch on_match) {
    // One Matcher serves the whole walk, so match data and a grown JIT stack are made once.
    Matcher m(compiled);
    std::size_t pos = 0;
    // Empty until a match is reported, so an empty match at offset 0 counts as new.
    std::optional<std::size_t> last_end;
    const auto deadline = std::chrono::steady_clock::now() + kLimitedWalkTime;
    while (pos <= text.size()) {
        // Tested only after a first match, so a slow first search still gives its result. Matches
        // reported so far stand; the caller gets no sign that the walk was cut short.
        if (compiled.limited && last_end && std::chrono::steady_clock::now() > deadline) {
            log::debug(kLogTarget, "time limit reached for pattern {:?}", compiled.pattern);
            return;
        }
        if (!m.search(text, pos)) return;
        Span s = m.span0();
        // Pattern a* on "baac" reports 0-0. The search from 0 finds 0-0 again, so it moves to 1
        // and reports 1-3. At 3 the empty match touches the previous end, so the search moves to 4
        // and reports 4-4. The next repeat is at the end of the text and the walk stops.
        if (s.start == s.end && last_end == s.end) {
            if (pos >= text.size()) return;
            pos = unicode::next_char(text, pos);
            if (!m.search(text, pos)) return;
            s = m.span0();
        }
        if (!on_match(m)) return;
        pos = s.end;
        last_end = s.end;
    }
}

}  // namespace

class CapturesBuilder {
public:
    static Captures make(std::string_view text, const PCRE2_SIZE* ov, std::size_t groups,
                         const std::shared_ptr<const std::vector<std::pair<std::string, std::size_t>>>& names) {
        Captures c;
        c.text_ = text;
        c.names_ = names;
        c.spans_.resize(groups);
        for (std::size_t i = 0; i < groups; ++i) {
            // A group that took no part stays without a span, unlike one that matched the empty
            // string. For (a)|(b) on "b", group 1 has none and group 2 has 0-1.
            if (ov[2 * i] == PCRE2_UNSET) continue;
            c.spans_[i] = Span{ov[2 * i], std::max(ov[2 * i], ov[2 * i + 1])};
        }
        return c;
    }
};

namespace {

Captures Matcher::captures(std::string_view text) const {
    // The smaller count keeps the reads inside PCRE2's offset table.
    const auto groups = std::min<std::size_t>(c_.group_count, pcre2_get_ovector_count(data_));
    return CapturesBuilder::make(text, pcre2_get_ovector_pointer(data_), groups, c_.names);
}

}  // namespace

// ---- Captures

std::optional<Span> Captures::span(std::size_t i) const {
    // A number beyond the last group looks the same as a group that took no part.
    if (i >= spans_.size()) return std::nullopt;
    return spans_[i];
}

std::string_view Captures::get(std::size_t i) const {
    // An empty result may also be an empty match; span() tells the two apart.
    if (!has(i)) return {};
    return text_.substr(spans_[i]->start, spans_[i]->end - spans_[i]->start);
}

namespace {
// The first entry with the name wins. A null list, like an unknown name, gives no index, which the
// callers by name treat as a group without a match.
std::optional<std::size_t> index_of(const std::vector<std::pair<std::string, std::size_t>>* names,
                                    std::string_view name) {
    if (names == nullptr) return std::nullopt;
    for (const auto& [n, index] : *names)
        if (n == name) return index;
    return std::nullopt;
}
}  // namespace

bool Captures::has(std::string_view name) const {
    const auto i = index_of(names_.get(), name);
    return i && has(*i);
}

std::optional<Span> Captures::span(std::string_view name) const {
    const auto i = index_of(names_.get(), name);
    return i ? span(*i) : std::nullopt;
}

std::string_view Captures::get(std::string_view name) const {
    const auto i = index_of(names_.get(), name);
    return i ? get(*i) : std::string_view{};
}

// ---- Regex

Result<Regex> Regex::compile(std::string_view pattern, Limits limits) {
    const bool limited = limits == Limits::Limited;
    auto prepared = detail::prepare_pattern(pattern, limited);
    if (!prepared.ok()) return Error(fmt::format("Invalid regular expression \"{}\": {}", pattern,
                                                 prepared.error().message()));

    pcre2_compile_context* context = pcre2_compile_context_create(nullptr);
    // Must stay LF: the scanner ends extended comments at '\n' and would otherwise disagree with
    // PCRE2 about where they stop.
    pcre2_set_newline(context, PCRE2_NEWLINE_LF);
    pcre2_set_bsr(context, PCRE2_BSR_UNICODE);
    // Invalid UTF-8 in a text does not make a search fail. `$` does not match before a final
    // newline, and in multiline mode `^` also matches after one. \C is refused, as it could split
    // a character.
    const std::uint32_t options = PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF | PCRE2_DOLLAR_ENDONLY |
                                  PCRE2_ALT_CIRCUMFLEX | PCRE2_NEVER_BACKSLASH_C;
    int error_code = 0;
    PCRE2_SIZE error_offset = 0;
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(prepared->text.data()), prepared->text.size(),
                                     options, &error_code, &error_offset, context);
    pcre2_compile_context_free(context);
    if (code == nullptr) {
        const auto& origin = prepared->origin;
        // PCRE2's offset counts in the rewritten text, where \w has become a long class. For `\w(`
        // the missing parenthesis is noticed at the end of that text, and the last origin entry
        // turns this into 3.
        const std::size_t at = origin[std::min<std::size_t>(error_offset, origin.size() - 1)];
        return Error(fmt::format("Invalid regular expression \"{}\": {} (at offset {})", pattern,
                                 pcre2_message(error_code), at));
    }

    auto compiled = std::make_shared<Compiled>();
    compiled->pattern = std::string(pattern);
    compiled->limited = limited;
    // From here on Compiled frees the code.
    compiled->code = code;
    // Without JIT support the interpreter runs the same pattern.
    pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);

    std::uint32_t capture_count = 0;
    pcre2_pattern_info(code, PCRE2_INFO_CAPTURECOUNT, &capture_count);
    // For (a)(b) PCRE2 counts 2 groups, which gives 3 with the whole match.
    compiled->group_count = capture_count + 1;

    std::uint32_t name_count = 0, entry_size = 0;
    PCRE2_SPTR table = nullptr;
    pcre2_pattern_info(code, PCRE2_INFO_NAMECOUNT, &name_count);
    pcre2_pattern_info(code, PCRE2_INFO_NAMEENTRYSIZE, &entry_size);
    pcre2_pattern_info(code, PCRE2_INFO_NAMETABLE, &table);
    auto names = std::make_shared<std::vector<std::pair<std::string, std::size_t>>>();
    for (std::uint32_t i = 0; i < name_count; ++i) {
        const PCRE2_SPTR entry = table + static_cast<std::size_t>(i) * entry_size;
        // Each table entry starts with the group number in two bytes, high byte first, then the
        // name ending in NUL. Bytes 1 and 2 give 256 + 2 = 258.
        const std::size_t group = (static_cast<std::size_t>(entry[0]) << 8) | entry[1];
        names->emplace_back(reinterpret_cast<const char*>(entry + 2), group);
    }
    compiled->names = std::move(names);
    return Regex(std::shared_ptr<const Compiled>(std::move(compiled)));
}

// For patterns written in the program: a bad one ends the process. Patterns that arrive at run
// time belong in compile(), which returns the error.
Regex::Regex(std::string_view pattern) {
    auto compiled = compile(pattern);
    if (!compiled.ok()) {
        std::fprintf(stderr, "built-in pattern does not compile: %s\n", compiled.error().message().c_str());
        std::abort();
    }
    compiled_ = std::move(compiled->compiled_);
}

const std::string& Regex::pattern() const { return compiled_->pattern; }
bool Regex::limited() const { return compiled_->limited; }
std::size_t Regex::group_count() const { return compiled_->group_count; }

std::optional<std::size_t> Regex::group_index(std::string_view name) const {
    return index_of(compiled_->names.get(), name);
}

bool Regex::is_match(std::string_view text, std::size_t from) const { return find(text, from).has_value(); }

std::optional<Span> Regex::find(std::string_view text, std::size_t from) const {
    // `from` equal to the size is allowed, since an empty match can lie at the end.
    if (from > text.size()) return std::nullopt;
    Matcher m(*compiled_);
    // The whole text is passed with an offset, not a cut-off piece, so look-behinds and \b see
    // what stands before it: `\bb` does not match in "ab" from 1.
    if (!m.search(text, unicode::ceil_char_boundary(text, from))) return std::nullopt;
    return m.span0();
}

std::optional<Captures> Regex::captures(std::string_view text, std::size_t from) const {
    if (from > text.size()) return std::nullopt;
    Matcher m(*compiled_);
    // The offset rules are those of find(); only the result differs.
    if (!m.search(text, unicode::ceil_char_boundary(text, from))) return std::nullopt;
    return m.captures(text);
}

// For a limited pattern the list may stop early at the walk's time limit. This holds for the other
// methods built on walk() too.
std::vector<Span> Regex::find_all(std::string_view text) const {
    std::vector<Span> spans;
    walk(*compiled_, text, [&](const Matcher& m) {
        spans.push_back(m.span0());
        return true;
    });
    return spans;
}

std::vector<Captures> Regex::captures_all(std::string_view text) const {
    std::vector<Captures> all;
    walk(*compiled_, text, [&](const Matcher& m) {
        all.push_back(m.captures(text));
        return true;
    });
    return all;
}

// A false from `each` ends the walk.
void Regex::for_each(std::string_view text, const std::function<bool(const Captures&)>& each) const {
    walk(*compiled_, text, [&](const Matcher& m) { return each(m.captures(text)); });
}

std::string Regex::replace_all(std::string_view text,
                               const std::function<std::string(const Captures&)>& replacement) const {
    std::string out;
    // End of the last match, up to which the text has been handled. Replacing \d+ by "#" in
    // "a1b22" appends "a", "#", "b", "#", with `copied` at 2 and then 5.
    std::size_t copied = 0;
    walk(*compiled_, text, [&](const Matcher& m) {
        const Captures c = m.captures(text);
        out.append(text.substr(copied, c.start() - copied));
        out += replacement(c);
        copied = c.end();
        return true;
    });
    // The rest after the last match: the whole text if there was none, or the unchanged remainder
    // if the walk stopped early.
    out.append(text.substr(copied));
    return out;
}

// The replacement goes in byte for byte, so "$1" stays "$1". Spans are enough here, so no Captures
// are built.
std::string Regex::replace_all_literal(std::string_view text, std::string_view replacement) const {
    std::string out;
    std::size_t copied = 0;
    walk(*compiled_, text, [&](const Matcher& m) {
        const Span s = m.span0();
        out.append(text.substr(copied, s.start - copied));
        out.append(replacement);
        copied = s.end;
        return true;
    });
    out.append(text.substr(copied));
    return out;
}

// Makes a pattern that matches `literal` itself: "a.b" becomes "a\.b", and a line feed becomes
// \x{A}.
std::string escape(std::string_view literal) {
    std::string out;
    out.reserve(literal.size() * 2);
    for (char ch : literal) {
        // Unsigned, because a plain char may be negative for bytes from 0x80 up and would fail the
        // range tests.
        const auto c = static_cast<unsigned char>(ch);
        const bool word = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
        // Letters and digits must stay bare, as a backslash would give them a meaning: d would
        // become \d. Bytes from 0x80 up are parts of UTF-8 characters, which a backslash in
        // between would break.
        if (c >= 0x80 || word) {
            out.push_back(ch);
        } else if (c < 0x20 || c == 0x7F) {
            out += fmt::format("\\x{{{:X}}}", c);  // literal even under (?x)
        } else {
            // PCRE2 takes a backslash before ASCII punctuation or a space as that character, also
            // under the extended flag, where a bare space or '#' would be dropped.
            out.push_back('\\');
            out.push_back(ch);
        }
    }
    return out;
}

}  // namespace platform::regex
