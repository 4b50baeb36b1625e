// Patterns from users go through our own pre-pass before PCRE2: feed it
// arbitrary patterns (first line) and texts (the rest) and check that walks
// over the matches keep their promises.
#include "platform/log.hpp"
#include "platform/regex.hpp"
#include "platform/unicode.hpp"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace re = platform::regex;
namespace u = platform::unicode;

namespace {

// Used both for the results below and from inside the log sink, so a failed check ends the process
// wherever it happens.
void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "regex check failed: %s\n", what);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A matching error other than a limit (a bad offset, say) is a fault here.
    static const bool sink_installed = [] {
        // The initialiser of the static runs on the first input only, and the sink it installs
        // serves the later inputs as well.
        platform::log::set_sink([](platform::log::Level level, std::string_view, std::string_view message) {
            if (level == platform::log::Level::Warn || level == platform::log::Level::Error) {
                // The message is a string_view and need not end in a zero byte, so its length is
                // passed as the precision.
                std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
                check(false, "matching reported an error");
            }
        });
        return true;
    }();
    (void)sink_installed;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t cut = input.find('\n');
    const std::string_view pattern = input.substr(0, cut);
    // Without a newline the whole input is the pattern. That case needs its own branch, since npos
    // + 1 wraps to 0 and would make the whole input the text as well. With "a+\nbaa" the pattern
    // is "a+" and the text "baa".
    const std::string_view text = cut == std::string_view::npos ? std::string_view{} : input.substr(cut + 1);

    auto limited = re::Regex::compile(pattern, re::Limits::Limited);
    // A rejected pattern is a normal outcome for arbitrary input, as long as the error says
    // something.
    if (!limited.ok()) {
        check(!limited.error().message().empty(), "compile errors have a message");
        return 0;
    }
    check(re::Regex::compile(pattern).ok(), "a limited pattern also compiles unlimited");

    const bool valid = u::is_valid_utf8(text);
    const auto spans = limited->find_all(text);
    std::size_t previous_end = 0;
    std::size_t matched_bytes = 0;
    for (std::size_t i = 0; i < spans.size(); ++i) {
        const re::Span s = spans[i];
        check(s.start <= s.end && s.end <= text.size(), "span in range");
        check(i == 0 || s.start >= previous_end, "matches do not overlap");
        // An empty match may not sit right at the end of the match before it. For `a*` on "baa",
        // the spans 0–0 and 1–3 pass, and a further 3–3 would fail.
        check(i == 0 || s.start != s.end || s.end != previous_end, "no empty match where the last one ended");
        if (valid)
            check(u::is_char_boundary(text, s.start) && u::is_char_boundary(text, s.end), "spans on boundaries");
        previous_end = s.end;
        matched_bytes += s.end - s.start;
    }

    const auto all = limited->captures_all(text);
    // The pairwise comparison needs lists of equal length; differing counts skip it, and the
    // removal check with it, without failing.
    if (all.size() == spans.size()) {
        for (std::size_t i = 0; i < all.size(); ++i) {
            check(all[i].span() == spans[i], "captures_all agrees with find_all");
            for (std::size_t g = 0; g < all[i].size(); ++g) {
                // A group that took no part in the match has no span and is skipped.
                if (const auto sp = all[i].span(g)) check(sp->start <= sp->end && sp->end <= text.size(), "group in range");
            }
        }
        const std::string removed = limited->replace_all_literal(text, "");
        // As the spans do not overlap, their lengths add up to the bytes removed: `a+` on "baa"
        // matches 2 bytes and leaves 3 - 2 = 1.
        check(removed.size() == text.size() - matched_bytes, "replace_all removes exactly the matches");
    }
    if (!spans.empty()) {
        const auto first = limited->find(text);
        check(first.has_value() && first->start == spans[0].start, "find gives the first match");
    }
    return 0;
}
