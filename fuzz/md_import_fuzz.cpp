// Markdown import on arbitrary bytes: it never fails, and its result is
// valid UTF-8 that is empty or ends with exactly one line feed.

#include "org_core/md_import.hpp"
#include "platform/unicode.hpp"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view markdown(reinterpret_cast<const char*>(data), size);
    const std::string org = md_import::markdown_to_org(markdown);
    if (!platform::unicode::is_valid_utf8(org)) std::abort();
    if (!org.empty() && (org.back() != '\n' || org.ends_with("\n\n"))) std::abort();
    return 0;
}
