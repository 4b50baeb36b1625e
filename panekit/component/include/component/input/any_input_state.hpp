#pragma once
// Any focusable input entity a window root can remember as its focused input:
// a single-line input, a text area, a code editor or a one-time-code input.
// Two values are the same input when both the kind and the entity match.
// The entity of `Otp` is a `base::OtpState`, of the others the input state of
// that mode.

#include "platform/entity.hpp"
#include "platform/focus.hpp"

#include <cstdint>
#include <utility>

namespace component {

class AnyInputState {
public:
    enum class Kind : std::uint8_t { Input, Textarea, Editor, Otp };

    AnyInputState(Kind kind, platform::AnyEntity entity) : kind_(kind), entity_(std::move(entity)) {}

    Kind kind() const { return kind_; }
    const platform::AnyEntity& entity() const { return entity_; }
    bool operator==(const AnyInputState& o) const { return kind_ == o.kind_ && entity_ == o.entity_; }
    // The focus handle of whichever entity this holds.
    platform::FocusHandle focus_handle(const platform::App& app) const;

private:
    Kind kind_;
    platform::AnyEntity entity_;
};

}  // namespace component
