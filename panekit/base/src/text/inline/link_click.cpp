#include "base/text/link_click.hpp"

#include "platform/app.hpp"
#include "platform/log.hpp"
#include "platform/services.hpp"
#include "platform/system_services.hpp"

namespace base {

bool is_openable_link(std::string_view url) {
    auto checked = platform::checked_open_target(url, {"http", "https", "mailto"});
    return checked.ok();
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
