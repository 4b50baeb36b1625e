// Letter case: full case mappings of the root locale through ICU, with an
// offset map so that searches over lower-cased text report original offsets.
#include "platform/unicode.hpp"

#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/edits.h>

#include <algorithm>

namespace platform::unicode {

namespace {

constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";
constexpr const char* kRootLocale = "";

enum class Direction { Lower, Upper };

// Case-maps one well-formed run, appending to `out`; with `offsets`, records
// for every output byte the original offset (`base` + position in the run) of
// the character that produced it.
void map_run(std::string_view run, std::size_t base, Direction direction, std::string& out,
             std::vector<std::size_t>* offsets) {
    // The sink appends to out, so this marks where to cut back if the mapping fails.
    const std::size_t out_start = out.size();
    icu::StringByteSink<std::string> sink(&out);
    icu::Edits edits;
    UErrorCode status = U_ZERO_ERROR;
    const icu::StringPiece piece(run.data(), static_cast<int32_t>(run.size()));
    if (direction == Direction::Lower)
        icu::CaseMap::utf8ToLower(kRootLocale, 0, piece, sink, offsets ? &edits : nullptr, status);
    else
        icu::CaseMap::utf8ToUpper(kRootLocale, 0, piece, sink, offsets ? &edits : nullptr, status);
    if (U_FAILURE(status)) {
        // Only an allocation failure can get here; keep the text as it was.
        out.resize(out_start);
        out.append(run);
        // The text went in unchanged, so one offset per byte keeps the offsets in step with out.
        if (offsets) {
            for (std::size_t i = 0; i < run.size(); ++i)
                offsets->push_back(base + floor_char_boundary(run, i));
        }
        return;
    }
    if (!offsets) return;
    // The fine iterator reports neighbouring changes one by one. The coarse one would merge them,
    // and every byte of the group would point to its first character.
    icu::Edits::Iterator it = edits.getFineIterator();
    while (it.next(status)) {
        const auto src = static_cast<std::size_t>(it.sourceIndex());
        const auto old_len = static_cast<std::size_t>(it.oldLength());
        const auto new_len = static_cast<std::size_t>(it.newLength());
        if (it.hasChange()) {
            // A mapping may change the length: "İ" has 2 bytes and its lower case 3, and all 3 map
            // to where the "İ" began.
            offsets->insert(offsets->end(), new_len, base + src);
        } else {
            // Unchanged bytes: each maps to the start of its own character.
            std::size_t char_start = src;
            // An unchanged stretch can hold many characters, so the start is moved along at each
            // boundary.
            for (std::size_t k = 0; k < old_len; ++k) {
                const std::size_t at = src + k;
                if (is_char_boundary(run, at)) char_start = at;
                offsets->push_back(base + char_start);
            }
        }
    }
}

void map_text(std::string_view text, Direction direction, std::string& out, std::vector<std::size_t>* offsets) {
    out.reserve(text.size());
    // One more than the text, for the closing entry added at the end.
    if (offsets) offsets->reserve(text.size() + 1);
    std::size_t i = 0;
    while (i < text.size()) {
        // The longest well-formed run from i.
        std::size_t end = i;
        while (end < text.size()) {
            // A U+FFFD written in the text itself takes three bytes, so a length of 1 marks a byte
            // that could not be decoded.
            const Decoded d = decode_at(text, end);
            if (d.code_point == 0xFFFD && d.length == 1) break;
            end += d.length;
        }
        if (end > i) {
            map_run(text.substr(i, end - i), i, direction, out, offsets);
            i = end;
        } else {
            // Each bad byte gets a replacement of its own, whose bytes all map back to it. This
            // keeps ill-formed input away from ICU.
            out.append(kReplacementUtf8);
            if (offsets) offsets->insert(offsets->end(), kReplacementUtf8.size(), i);
            ++i;
        }
    }
    // The closing entry stands for the end of the text. It also keeps the list from being empty,
    // which to_source relies on.
    if (offsets) offsets->push_back(text.size());
}

}  // namespace

std::string to_lower(std::string_view text) {
    // ASCII maps to ASCII alone; the common case needs no decoding.
    if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return ascii_lower(text);
    std::string out;
    map_text(text, Direction::Lower, out, nullptr);
    return out;
}

std::string to_upper(std::string_view text) {
    std::string out;
    map_text(text, Direction::Upper, out, nullptr);
    return out;
}

// Bytes outside A to Z pass unchanged, so the length stays the same and multi-byte characters are
// not disturbed.
std::string ascii_lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string ascii_upper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

bool ascii_iequals(std::string_view a, std::string_view b) {
    // ASCII folding never changes a length, so texts of different sizes cannot match.
    if (a.size() != b.size()) return false;
    auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (std::size_t i = 0; i < a.size(); ++i)
        if (fold(a[i]) != fold(b[i])) return false;
    return true;
}

LoweredText lower_with_offsets(std::string_view text) {
    LoweredText lowered;
    map_text(text, Direction::Lower, lowered.text, &lowered.source_offsets);
    return lowered;
}

Span LoweredText::to_source(Span lowered, std::string_view original) const {
    // The index of the closing entry; positions past it are clamped to it.
    const std::size_t last = source_offsets.size() - 1;
    const std::size_t s = std::min(lowered.start, last);
    const std::size_t e = std::min(std::max(lowered.end, s), last);
    const std::size_t start = source_offsets[s];
    if (e == s) return {start, start};
    // The end comes from the last byte covered, then moves past its whole character. For "xİ" the
    // offsets are 0, 1, 1, 1, 3; the lowered span 1 to 2 covers just the "i" but maps back to 1 to
    // 3, all of "İ".
    return {start, std::max(start, next_char(original, source_offsets[e - 1]))};
}

std::optional<Span> find_case_insensitive(std::string_view haystack, std::string_view needle, std::size_t from) {
    if (from > haystack.size()) return std::nullopt;
    from = ceil_char_boundary(haystack, from);
    // An empty needle matches at once, at from after it was moved up to a character boundary.
    if (needle.empty()) return Span{from, from};
    const LoweredText hay = lower_with_offsets(haystack);
    const std::string low_needle = to_lower(needle);
    // First lowered byte produced at or after `from`.
    const auto first = std::lower_bound(hay.source_offsets.begin(), hay.source_offsets.end(), from);
    const auto lowered_from = static_cast<std::size_t>(first - hay.source_offsets.begin());
    const std::size_t at = hay.text.find(low_needle, lowered_from);
    if (at == std::string::npos) return std::nullopt;
    // The match was found in lowered text, whose positions can differ from those in haystack, so
    // it is mapped back.
    return hay.to_source({at, at + low_needle.size()}, haystack);
}

}  // namespace platform::unicode
