// UTF-8 validation, decoding and lossy conversion must agree with each other
// and with ICU's converter (which substitutes maximal ill-formed subparts).
#include "platform/unicode.hpp"

#include <unicode/ustring.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace u = platform::unicode;

namespace {

void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "utf8 check failed: %s\n", what);
        std::abort();
    }
}

// ICU's reading of the bytes: UTF-16 with U+FFFD for every ill-formed subpart.
std::u16string icu_lossy(std::string_view bytes, bool* valid) {
    // A UTF-8 byte gives at most one UTF-16 unit, even when each byte is replaced, so the input
    // size plus one for the closing zero is enough.
    std::u16string out(bytes.size() + 1, u'\0');
    // Validity comes from the number of substitutions, not from looking for U+FFFD in the output,
    // since the input may hold a genuine, well-formed U+FFFD.
    int32_t length = 0, substitutions = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(out.data(), static_cast<int32_t>(out.size()), &length, bytes.data(),
                         static_cast<int32_t>(bytes.size()), 0xFFFD, &substitutions, &status);
    check(U_SUCCESS(status), "ICU conversion");
    out.resize(static_cast<std::size_t>(length));
    *valid = substitutions == 0;
    return out;
}

// Unlike icu_lossy this makes no substitutions: ill-formed input makes ICU return an error and the
// check fails, so callers must have proved the text valid first.
std::u16string to_utf16(std::string_view valid) {
    std::u16string out(valid.size() + 1, u'\0');
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8(out.data(), static_cast<int32_t>(out.size()), &length, valid.data(),
                  static_cast<int32_t>(valid.size()), &status);
    check(U_SUCCESS(status), "ICU conversion of valid text");
    out.resize(static_cast<std::size_t>(length));
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    // Validation agrees with ICU and with the first invalid offset.
    bool icu_valid = false;
    const std::u16string icu = icu_lossy(bytes, &icu_valid);
    const auto first_bad = u::first_invalid_utf8(bytes);
    check(u::is_valid_utf8(bytes) == icu_valid, "is_valid_utf8 vs ICU");
    // An offset must be there exactly when ICU had to substitute something.
    check(first_bad.has_value() != icu_valid, "first_invalid_utf8 vs ICU");
    if (first_bad) {
        check(*first_bad < size, "first invalid offset in range");
        check(u::is_valid_utf8(bytes.substr(0, *first_bad)), "prefix before the first invalid byte is valid");
    }

    // Lossy conversion: valid output, same as ICU's substitution, identity on valid text.
    const std::string lossy = u::to_valid_utf8_lossy(bytes);
    // Must come before the comparison below, because to_utf16 accepts valid text only.
    check(u::is_valid_utf8(lossy), "lossy output is valid");
    check(to_utf16(lossy) == icu, "lossy conversion vs ICU");
    if (icu_valid) check(lossy == bytes, "lossy conversion keeps valid text");

    // Forward decoding: every step is a boundary, valid characters re-encode to
    // their bytes, invalid bytes are single replacement characters.
    std::vector<std::size_t> boundaries;
    std::size_t utf16 = 0;
    for (std::size_t i = 0; i < size;) {
        boundaries.push_back(i);
        const u::Decoded d = u::decode_at(bytes, i);
        // A length of at least 1 also keeps the loop moving forward, and the last part keeps it
        // within the input.
        check(d.length >= 1 && d.length <= 4 && i + d.length <= size, "decode length");
        const std::string encoded = u::encode_utf8(d.code_point);
        // Re-encoding tells a real U+FFFD from a bad byte: EF BF BD decodes with length 3 and
        // matches its bytes, while a stray 0x82 gives U+FFFD with length 1 and does not. Decoding
        // goes byte by byte where the lossy conversion replaces whole subparts: E2 82 41 takes
        // three steps here but becomes two characters there.
        const bool well_formed = bytes.substr(i, d.length) == encoded;
        check(well_formed || (d.code_point == 0xFFFD && d.length == 1), "decoded character re-encodes");
        check(u::utf8_length(d.code_point) == encoded.size(), "utf8_length");
        check(u::next_char(bytes, i) == i + d.length, "next_char");
        // Decoding back from the end of this step must land on its start, for bad bytes as well.
        const u::Decoded back = u::decode_before(bytes, i + d.length);
        check(back.code_point == d.code_point && back.length == d.length, "decode_before mirrors decode_at");
        check(u::prev_char(bytes, i + d.length) == i, "prev_char");
        utf16 += d.code_point >= 0x10000 ? 2 : 1;
        i += d.length;
    }
    check(u::char_count(bytes) == boundaries.size(), "char_count");
    check(u::utf16_length(bytes) == utf16, "utf16_length");
    // The list built by the walk is the reference: its n-th entry is where character n starts.
    for (std::size_t n = 0; n < boundaries.size(); ++n)
        check(u::offset_of_char(bytes, n) == boundaries[n], "offset_of_char");
    // The index one past the last character is allowed and gives the size; for empty input that is
    // index 0 and offset 0.
    check(u::offset_of_char(bytes, boundaries.size()) == size, "offset_of_char at the end");

    // Boundary queries agree with the decoding walk.
    std::size_t next_boundary = 0;
    for (std::size_t off = 0; off <= size; ++off) {
        // Offsets and recorded boundaries both ascend, so one index into the list is enough. The
        // end of the input counts as a boundary though the walk did not record it.
        const bool expected = off == size || (next_boundary < boundaries.size() && boundaries[next_boundary] == off);
        if (expected && off < size) ++next_boundary;
        check(u::is_char_boundary(bytes, off) == expected, "is_char_boundary");
        const std::size_t floor = u::floor_char_boundary(bytes, off);
        const std::size_t ceil = u::ceil_char_boundary(bytes, off);
        check(floor <= off && u::is_char_boundary(bytes, floor), "floor_char_boundary");
        check(ceil >= off && u::is_char_boundary(bytes, ceil), "ceil_char_boundary");
    }

    // Trimming and case mapping never split characters and give valid text
    // for valid input.
    const std::string_view trimmed = u::trim(bytes);
    // The trimmed view points into the input, so the pointer difference is its offset; this needs
    // an empty result to point into the input too.
    const auto trim_start = static_cast<std::size_t>(trimmed.data() - bytes.data());
    check(u::is_char_boundary(bytes, trim_start) && u::is_char_boundary(bytes, trim_start + trimmed.size()),
          "trim keeps boundaries");
    const u::LoweredText lowered = u::lower_with_offsets(bytes);
    // Checked whatever the input, so case mapping has to turn invalid bytes into valid text.
    check(u::is_valid_utf8(lowered.text), "lowered text is valid");
    check(lowered.text == u::to_lower(bytes), "lower_with_offsets agrees with to_lower");
    // The extra entry maps the end of the lowered text, so that a half-open range there can be
    // carried back to the source.
    check(lowered.source_offsets.size() == lowered.text.size() + 1, "one offset per byte");
    for (std::size_t i = 0; i < lowered.source_offsets.size(); ++i) {
        check(u::is_char_boundary(bytes, lowered.source_offsets[i]), "offsets are boundaries");
        // Equal neighbours are fine, as the bytes of one lowered character can share a source
        // offset.
        if (i > 0) check(lowered.source_offsets[i - 1] <= lowered.source_offsets[i], "offsets ascend");
    }
    check(u::is_valid_utf8(u::to_upper(bytes)), "upper-cased text is valid");

    // A case-insensitive search for a piece of the text finds a span on boundaries.
    if (size >= 2) {
        const std::size_t cut = u::floor_char_boundary(bytes, size / 2);
        // The end of the piece may fall inside a character, and the lossy conversion makes it
        // valid again. For 8 ASCII bytes the cut is 4 and the piece is bytes 4 to 6; for 2 bytes
        // it is empty.
        const std::string needle = u::to_valid_utf8_lossy(bytes.substr(cut, (size - cut) / 2));
        const auto found = u::find_case_insensitive(bytes, needle);
        // Finding nothing is accepted, since a repaired piece need not occur in the input. An
        // earlier occurrence may be found as well, so the position is not compared with the cut.
        if (found) {
            check(found->start <= found->end && found->end <= size, "search span in range");
            check(u::is_char_boundary(bytes, found->start) && u::is_char_boundary(bytes, found->end),
                  "search span on boundaries");
        }
    }
    return 0;
}
