#pragma once
// Any focusable input entity a window root can remember as its focused input:
// a single-line input, a text area, a code editor or a one-time-code input.
// Two values are the same input when both the kind and the entity match.

#include "platform/entity.hpp"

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

private:
    Kind kind_;
    platform::AnyEntity entity_;
};

}  // namespace component
