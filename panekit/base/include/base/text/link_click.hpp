#pragma once
// What a click on a link of rich text does: the view's handler when it has
// one, else the system opener for the primary and the middle button, and only
// for web and mail targets (http, https, mailto) and "file:" links to regular,
// non-executable files that are not desktop entries. A document's links come
// from outside (a note's raw HTML, a language server's Markdown), so anything
// else is ignored rather than handed to the desktop. UI thread only.

#include "base/text/document.hpp"

#include <string>
#include <string_view>

namespace base {

// Whether a link is opened when no handler takes it (see above).
bool is_openable_link(std::string_view url);

void handle_link_click(const LinkClickHandler& handler, const std::string& url, const platform::ClickEvent& event,
                       platform::Window& window, platform::App& app);

}  // namespace base
