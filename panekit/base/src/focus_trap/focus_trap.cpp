/*
 * Keeps a list of keyed focus containers and finds the one that holds the window's focus.
 * Containers are held weakly, so registering one does not keep it alive, and expired entries are
 * skipped during the lookup.
 */
#include "base/focus_trap.hpp"

#include "platform/app.hpp"

#include <algorithm>

namespace focus_trap {

void FocusTrapManager::register_trap(std::string key, const std::shared_ptr<platform::FocusHandle>& container) {
    for (auto& [k, handle] : traps_) {
        if (k == key) {
            // Registering a known key again swaps the handle in place, so a key occurs once and
            // keeps its position in the list.
            handle = container;
            return;
        }
    }
    traps_.emplace_back(std::move(key), container);
}

void FocusTrapManager::unregister_trap(const std::string& key) {
    traps_.erase(std::remove_if(traps_.begin(), traps_.end(), [&](const auto& e) { return e.first == key; }),
                 traps_.end());
}

std::optional<platform::FocusHandle> FocusTrapManager::active(
    const std::function<bool(const platform::FocusHandle&)>& holds_focus) const {
    for (const auto& [key, weak] : traps_) {
        auto handle = weak.lock();
        if (!handle) continue;
        // The first live match in registration order wins.
        if (holds_focus(*handle)) return *handle;
    }
    return std::nullopt;
}

void install_empty_manager(platform::App& app) { app.set_global(FocusTrapManager{}); }

std::optional<platform::FocusHandle> active_focus_trap(const platform::Window& window, const platform::App& app) {
    // Works before the manager is installed too, simply reporting no trap.
    if (!app.has_global<FocusTrapManager>()) return std::nullopt;
    const auto& manager = app.global<FocusTrapManager>();
    if (manager.empty()) return std::nullopt;
    return manager.active([&](const platform::FocusHandle& h) { return h.contains_focused(window); });
}

}  // namespace focus_trap
