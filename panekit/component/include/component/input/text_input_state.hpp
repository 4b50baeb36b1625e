#pragma once
// The text input state an `Input` renders: the input state entity in one of
// its three modes (single line, text area, code editor). Every operation
// dispatches on the mode to the same operation of that mode's state.

#include <variant>

#include "base/input/state.hpp"
#include "component/input/any_input_state.hpp"
#include "platform/element.hpp"
#include "platform/entity.hpp"

namespace component {

using SingleLineState = input::InputBaseState<input::InputMode>;
using TextareaState = input::InputBaseState<input::TextareaMode>;
using EditorState = input::InputBaseState<input::EditorMode>;

class TextInputState {
public:
    using Value =
        std::variant<platform::Entity<SingleLineState>, platform::Entity<TextareaState>, platform::Entity<EditorState>>;

    TextInputState(platform::Entity<SingleLineState> e) : value_(std::move(e)) {}
    TextInputState(platform::Entity<TextareaState> e) : value_(std::move(e)) {}
    TextInputState(platform::Entity<EditorState> e) : value_(std::move(e)) {}

    AnyInputState::Kind kind() const { return static_cast<AnyInputState::Kind>(value_.index()); }
    platform::EntityId entity_id() const {
        return std::visit([](const auto& e) { return e.id(); }, value_);
    }
    AnyInputState any() const {
        return std::visit([this](const auto& e) { return AnyInputState(kind(), platform::AnyEntity(e)); }, value_);
    }
    bool is_multi_line() const { return value_.index() != 0; }
    bool is_code_editor() const { return value_.index() == 2; }
    const platform::FocusHandle& focus_handle(const platform::App& app) const {
        return std::visit([&](const auto& e) -> const platform::FocusHandle& { return e.read(app).focus_handle; },
                          value_);
    }
    // The state as a view element (it renders its text element).
    platform::AnyElement into_any_element() const {
        return std::visit([](const auto& e) { return platform::view(e); }, value_);
    }
    // `f(const Entity<State>&)` for the entity of whichever mode this holds.
    template <class F>
    decltype(auto) visit(F&& f) const {
        return std::visit(std::forward<F>(f), value_);
    }

private:
    Value value_;
};

}  // namespace component
