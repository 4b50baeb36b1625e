/*
 * Finds the focus handle of a type-erased text input by choosing the concrete state type from its
 * kind and reading that state.
 */
#include "component/input/any_input_state.hpp"

#include "base/input/state.hpp"
#include "base/otp_state.hpp"

namespace component {

namespace {
// T must be the state type the cell really holds; the switch on kind_ below is what picks it.
template <class T>
platform::FocusHandle handle_of(const platform::AnyEntity& e, const platform::App& app) {
    return platform::Entity<T>(e.cell()).read(app).focus_handle;
}
}  // namespace

platform::FocusHandle AnyInputState::focus_handle(const platform::App& app) const {
    switch (kind_) {
        case Kind::Input: return handle_of<input::InputBaseState<input::InputMode>>(entity_, app);
        case Kind::Textarea: return handle_of<input::InputBaseState<input::TextareaMode>>(entity_, app);
        case Kind::Editor: return handle_of<input::InputBaseState<input::EditorMode>>(entity_, app);
        // Leaves the switch for the final return, which also covers a kind outside the enum.
        case Kind::Otp: break;
    }
    return handle_of<base::OtpState>(entity_, app);
}

}  // namespace component
