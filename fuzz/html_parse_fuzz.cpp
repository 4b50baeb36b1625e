// The HTML parser on arbitrary bytes: it never fails, the one-tree walk gives
// the tree that walking a second parse of the minified text gives, minifying
// the minified text changes nothing (unless the minifier refuses the tree as
// one no markup gives back), and parsed segment by segment (every container cut;
// after the text's first half, whose segments it may reuse) the text lists the
// blocks its whole parse lists.

#include "../panekit/base/tests/rich_text_dump.hpp"
#include "base/text/format/html.hpp"
#include "base/text/format/html_segments.hpp"
#include "base/text/html_minify.hpp"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view html(reinterpret_cast<const char*>(data), size);
    const auto fast = html::parse(html);
    const auto reference = html::parse_reparsed(html);
    if (!fast.ok() || !reference.ok()) std::abort();
    if (rich_text_test::document(*fast) != rich_text_test::document(*reference)) std::abort();
    const auto minified = html_minify::minify(html);
    // The one tree the minifier refuses is one no markup gives back; html::parse
    // then reads the text unminified, by either road (checked above).
    const bool refused = !minified.ok() && minified.error().message() == html_minify::kUnwritableNesting;
    if (!minified.ok() && !refused) std::abort();
    if (!refused) {
        const auto again = html_minify::minify(*minified);
        if (!again.ok() || *again != *minified) std::abort();
    }
    html::SegmentParser segments(0);
    (void)segments.parse(html.substr(0, size / 2));
    const auto by_segments = segments.parse(html);
    if (!by_segments.ok() || rich_text_test::listed(*by_segments) != rich_text_test::listed(*fast)) std::abort();
    return 0;
}
