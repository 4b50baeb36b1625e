#pragma once

// Focus handles. A handle is tracked by the element that draws it; the
// window keeps which one is focused and the tree order for tab navigation.

#include <cstdint>
#include <memory>

namespace platform {

class App;
class Window;

using FocusId = std::uint64_t;

class FocusHandle {
public:
    FocusHandle() = default;
    explicit FocusHandle(App& app);

    FocusId id() const { return state_ ? state_->id : 0; }
    explicit operator bool() const { return state_ != nullptr; }
    // Order among tab stops (lower first, then tree order).
    FocusHandle& tab_index(int index) { state_->tab_index = index; return *this; }
    FocusHandle& tab_stop(bool stop) { state_->tab_stop = stop; return *this; }
    int get_tab_index() const { return state_->tab_index; }
    bool is_tab_stop() const { return state_->tab_stop; }

    void focus(Window& window) const;
    bool is_focused(const Window& window) const;
    // This handle or one drawn inside its element holds the focus.
    bool contains_focused(const Window& window) const;
    bool operator==(const FocusHandle& o) const { return id() == o.id(); }

private:
    struct State {
        FocusId id = 0;
        int tab_index = 0;
        bool tab_stop = false;
    };
    std::shared_ptr<State> state_;
};

}  // namespace platform
