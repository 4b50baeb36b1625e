// Any input converts to the preview's HTML: the wrapper is there, valid UTF-8
// stays valid (no pass splits a character), and every pre-pass finishes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include <unistd.h>

#include "org_render/prepasses.hpp"
#include "org_render/preview.hpp"
#include "platform/unicode.hpp"

namespace {

// The abort is what tells libFuzzer that an input failed: a plain return would count as success,
// and the message on stderr is the only clue to which check stopped the run.
[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "org_render_html_fuzz: %s\n", what);
    std::abort();
}

}  // namespace

// libFuzzer calls this once, before the first input, so the variable is set before any conversion
// can look for the cache folder.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Planning icons go to a cache folder of this run, not the user's.
    char folder[] = "/tmp/quorvel-render-fuzz-XXXXXX";
    // mkdtemp writes the final name over the X's, so the template must be a writable array; the
    // same array then holds the name for setenv, which copies it.
    if (::mkdtemp(folder) == nullptr) fail("no temporary folder");
    ::setenv("XDG_CACHE_HOME", folder, 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const bool valid = platform::unicode::is_valid_utf8(text);
    const std::string html = preview::org_to_html(text, std::string("/tmp"), "1a1a1a", 16.0f);
    if (text.empty() != html.empty()) fail("empty input and empty output must go together");
    // Empty text is left out because the check above already demands empty output for it, without
    // a wrapper.
    if (!text.empty() && (!html.starts_with("<div>") || !html.ends_with("</div>"))) fail("wrapper missing");
    if (valid && !platform::unicode::is_valid_utf8(html)) fail("a character was split");
    // Each pre-pass gets the raw input, not the result of the one before. The braced list runs all
    // seven before the first check.
    for (const std::string& out : {preview::preprocess_fixed_width(text), preview::preprocess_block_star_escape(text),
                                   preview::preprocess_captions(text), preview::preprocess_table_empty_cells(text),
                                   preview::preprocess_checkboxes(text), preview::preprocess_angle_bracket_links(text),
                                   preview::preprocess_special_symbols(text)}) {
        if (valid && !platform::unicode::is_valid_utf8(out)) fail("a pre-pass split a character");
    }
    // Ranges are half-open: an end equal to the text size is allowed, an empty range is not.
    for (const preview::PreformattedRange& r : preview::find_preformatted_ranges(text))
        if (r.start >= r.end || r.end > text.size()) fail("range outside the text");
    return 0;
}
