#pragma once
// Where a followed definition leads. Only a target in this buffer moves the
// cursor; a web page (http or https) goes to the system's URL opener unless the
// host's definition opener takes it; any other target (another file, an
// unknown scheme) is left to the definition opener alone, never opened blindly.

#include <string>
#include <string_view>

#include "base/input/editor/lsp_types.hpp"

namespace input {

enum class DefinitionRoute {
    Buffer,      // a place in the editor's own text
    Web,         // an http or https page
    OpenerOnly,  // elsewhere: only the installed opener may handle it
};

// The URI's scheme in lower case; empty without one.
std::string uri_scheme(std::string_view uri);
// `buffer_uri` names the editor's own document (may be empty: an unsaved buffer,
// whose own targets carry no URI or an empty one).
DefinitionRoute route_definition(std::string_view target_uri, std::string_view buffer_uri);

}  // namespace input
