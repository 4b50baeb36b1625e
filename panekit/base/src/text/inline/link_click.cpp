#include "base/text/link_click.hpp"

#include "base/text/format/html.hpp"
#include "platform/app.hpp"
#include "platform/log.hpp"
#include "platform/services.hpp"
#include "platform/system_services.hpp"
#include "platform/unicode.hpp"

#include <sys/stat.h>

namespace base {

namespace {

// A file link may name anything on disk; only a plain document is handed to
// the desktop: a regular file that is not executable and not a desktop entry
// (either would run a program).
bool is_openable_file(std::string_view url) {
    auto path = html::resolve_local_image_path(url);
    if (!path) return false;
    std::string_view name = *path;
    if (name.size() >= 8 && platform::unicode::ascii_iequals(name.substr(name.size() - 8), ".desktop")) return false;
    struct stat st {};
    if (::stat(path->c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    return (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) == 0;
}

}  // namespace

bool is_openable_link(std::string_view url) {
    if (platform::checked_open_target(url, {"http", "https", "mailto"})) return true;
    if (url.size() < 5 || !platform::unicode::ascii_iequals(url.substr(0, 5), "file:")) return false;
    return platform::checked_open_target(url, {"file"}).ok() && is_openable_file(url);
}

void handle_link_click(const LinkClickHandler& handler, const std::string& url, const platform::ClickEvent& event,
                       platform::Window& window, platform::App& app) {
    if (handler && *handler) {
        (*handler)(url, event, window, app);
        return;
    }
    auto button = event.up.button;
    if (button != platform::MouseButton::left && button != platform::MouseButton::middle) return;
    if (!is_openable_link(url)) {
        platform::log::debug("base::text", "link not opened: {}", url);
        return;
    }
    if (auto& opener = app.services().url_opener) opener->open_url(url);
}

}  // namespace base
