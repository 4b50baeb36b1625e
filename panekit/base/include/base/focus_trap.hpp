#pragma once
// Focus traps: containers that keep Tab cycling inside them. The lookup of
// the active trap visits the traps in the order they were registered, so the
// answer never depends on hashing.

#include "platform/focus.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {
class App;
class Window;
}  // namespace platform

namespace focus_trap {

class FocusTrapManager {
public:
    // Registers (or re-points, keeping its place) the trap under `key`; the
    // manager holds it weakly, so a dropped container stops counting.
    void register_trap(std::string key, const std::shared_ptr<platform::FocusHandle>& container);
    void unregister_trap(const std::string& key);
    bool empty() const { return traps_.empty(); }

    // The first live trap, in registration order, for which `holds_focus` is true.
    std::optional<platform::FocusHandle> active(
        const std::function<bool(const platform::FocusHandle&)>& holds_focus) const;

private:
    std::vector<std::pair<std::string, std::weak_ptr<platform::FocusHandle>>> traps_;
};

// Installs a new, empty manager (replacing any existing one).
void install_empty_manager(platform::App& app);

// The trap that contains the window's focused element.
std::optional<platform::FocusHandle> active_focus_trap(const platform::Window& window, const platform::App& app);

}  // namespace focus_trap
