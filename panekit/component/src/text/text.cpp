/*
 * Serves text that is either a shared plain string or a shared TextView, choosing the branch by
 * what content_ holds.
 */
#include "component/text/text.hpp"

namespace component {

std::string Text::get_text(const platform::App& app) const {
    if (const auto* plain = std::get_if<std::shared_ptr<const std::string>>(&content_)) return **plain;
    const auto& view = std::get<std::shared_ptr<const TextView>>(content_);
    return base::Text::from(view->base_view()).get_text(app);
}

platform::AnyElement Text::render() const {
    if (const auto* plain = std::get_if<std::shared_ptr<const std::string>>(&content_)) return platform::AnyElement(**plain);
    // Copies the view: the shared one is const, while TextView::request_layout changes its own
    // base view.
    return platform::AnyElement(TextView(*std::get<std::shared_ptr<const TextView>>(content_)));
}

}  // namespace component
