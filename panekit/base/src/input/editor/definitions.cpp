/*
 * Decides where a definition target opens by reading the scheme of its URI.
 */
#include "base/input/editor/definitions.hpp"

#include <algorithm>

namespace input {

std::string uri_scheme(std::string_view uri) {
    std::size_t colon = uri.find(':');
    if (colon == std::string_view::npos || colon == 0) return {};
    std::string scheme(uri.substr(0, colon));
    auto ok = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '-' ||
               c == '.';
    };
    if (!std::all_of(scheme.begin(), scheme.end(), ok) || !((scheme[0] | 0x20) >= 'a' && (scheme[0] | 0x20) <= 'z'))
        return {};
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
    return scheme;
}

DefinitionRoute route_definition(std::string_view target_uri, std::string_view buffer_uri) {
    std::string scheme = uri_scheme(target_uri);
    // Tested before the buffer comparison, so a web address goes to Web even when it equals the
    // buffer's own URI.
    if (scheme == "http" || scheme == "https") return DefinitionRoute::Web;
    if (target_uri.empty() || target_uri == buffer_uri) return DefinitionRoute::Buffer;
    return DefinitionRoute::OpenerOnly;
}

}  // namespace input
