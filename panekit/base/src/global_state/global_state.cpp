/*
 * Keeps app-wide interface state in one global. A deferred popover counts as present while the
 * token returned to its caller is alive; the list holds weak references only, so dropping the
 * token ends the registration.
 */
#include "base/global_state.hpp"

#include "platform/app.hpp"

#include <algorithm>

namespace base {

void GlobalState::init(platform::App& app) {
    if (!app.has_global<GlobalState>()) app.set_global(GlobalState{});
}

std::shared_ptr<DeferredPopoverToken> GlobalState::register_deferred_popover(platform::App& app) {
    auto& state = app.default_global<GlobalState>();
    auto token = std::make_shared<DeferredPopoverToken>();
    auto& list = state.deferred_popovers;
    // Expired entries are removed here, where the list grows, because the query takes a const app
    // and merely skips them.
    list.erase(std::remove_if(list.begin(), list.end(), [](const auto& w) { return w.expired(); }), list.end());
    list.push_back(token);
    return token;
}

bool GlobalState::is_in_deferred_context(const platform::App& app) {
    if (!app.has_global<GlobalState>()) return false;
    const auto& list = app.global<GlobalState>().deferred_popovers;
    return std::any_of(list.begin(), list.end(), [](const auto& w) { return !w.expired(); });
}

void GlobalState::suppress_text_selection(platform::App& app) {
    app.default_global<GlobalState>().suppress_selection = true;
}

}  // namespace base
