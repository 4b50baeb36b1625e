// Line-break opportunities, grapheme clusters and words through ICU's break
// iterators (root locale), run straight over the UTF-8 bytes so that the
// positions they report are byte offsets.
#include "platform/unicode.hpp"
#include "platform/unicode_words.hpp"

#include <unicode/brkiter.h>
#include <unicode/utext.h>

#include <algorithm>
#include <memory>

namespace platform::unicode {

namespace {

enum class Kind { line, character, word };

// Building an iterator loads its rules; each thread keeps its own (they are
// not safe to share) for the life of the thread.
icu::BreakIterator* iterator(Kind kind) {
    auto make = [](Kind k) {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> it(
            k == Kind::line   ? icu::BreakIterator::createLineInstance(icu::Locale::getRoot(), status)
            : k == Kind::word ? icu::BreakIterator::createWordInstance(icu::Locale::getRoot(), status)
                              : icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status)) it.reset();
        return it;
    };
    thread_local std::unique_ptr<icu::BreakIterator> line = make(Kind::line);
    thread_local std::unique_ptr<icu::BreakIterator> character = make(Kind::character);
    thread_local std::unique_ptr<icu::BreakIterator> word = make(Kind::word);
    return kind == Kind::line ? line.get() : kind == Kind::word ? word.get() : character.get();
}

// Without ICU's rules (they failed to load): at the edges of white space, or at every character.
std::vector<std::size_t> fallback(std::string_view text, Kind kind) {
    std::vector<std::size_t> out;
    bool prev_space = false;
    for (std::size_t i = 0; i < text.size();) {
        auto d = decode_at(text, i);
        bool space = d.code_point == U' ' || d.code_point == U'\t';
        bool cut = kind == Kind::character || (kind == Kind::line ? prev_space && !space : prev_space != space);
        if (i > 0 && cut) out.push_back(i);
        prev_space = space;
        i += d.length;
    }
    return out;
}

std::vector<std::size_t> boundaries(std::string_view text, Kind kind) {
    std::vector<std::size_t> out;
    if (text.empty()) return out;
    icu::BreakIterator* it = iterator(kind);
    if (!it) return fallback(text, kind);
    UErrorCode status = U_ZERO_ERROR;
    UText* ut = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
    if (U_FAILURE(status)) {
        utext_close(ut);
        return fallback(text, kind);
    }
    it->setText(ut, status);
    if (U_SUCCESS(status)) {
        for (int32_t b = it->next(); b != icu::BreakIterator::DONE; b = it->next()) {
            auto pos = static_cast<std::size_t>(b);
            // ICU may read an ill-formed sequence differently; keep to our characters.
            if (pos > 0 && pos < text.size() && is_char_boundary(text, pos)) out.push_back(pos);
        }
    }
    // The iterator must not keep a pointer to text it does not own.
    UErrorCode reset = U_ZERO_ERROR;
    UText* empty = utext_openUTF8(nullptr, "", 0, &reset);
    it->setText(empty, reset);
    utext_close(ut);
    utext_close(empty);
    if (U_FAILURE(status)) return fallback(text, kind);
    return out;
}

}  // namespace

std::vector<std::size_t> line_break_opportunities(std::string_view text) { return boundaries(text, Kind::line); }

std::vector<std::size_t> grapheme_boundaries(std::string_view text) {
    // In ASCII every character is a cluster of its own except CR LF, which is
    // one (no ASCII character extends, prepends or joins): no need for ICU's
    // rules, which cost more than the wrap of a long line that asks for them.
    const bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (!ascii) return boundaries(text, Kind::character);
    std::vector<std::size_t> out;
    out.reserve(text.size());
    for (std::size_t i = 1; i < text.size(); ++i)
        if (text[i - 1] != '\r' || text[i] != '\n') out.push_back(i);
    return out;
}

std::vector<std::size_t> word_boundaries(std::string_view text) { return boundaries(text, Kind::word); }

}  // namespace platform::unicode
