#pragma once
// The control of a number setting: a number input whose text the user edits
// freely. A text that parses to a number inside the bounds is written at
// once; a finite number outside them is left as typed (so "12" can be typed
// with a minimum of 8) and is limited, written and rewritten when the user
// presses Enter or leaves the field. Infinities are limited at once; texts
// that do not parse ("", "-", "nan") write nothing. The increment and
// decrement buttons step the parsed text and always write.
//
// The input lives in a keyed `number::State` under
// "number-state-{page}-{group}-{item}", kept while the row is drawn in
// consecutive frames; a value changed elsewhere rewrites the text without
// calling the setter. UI thread only.

#include "component/input/text_input_state.hpp"
#include "component/setting/field.hpp"
#include "platform/subscription.hpp"

#include <optional>
#include <string_view>
#include <vector>

namespace component {

namespace number {

struct State {
    platform::Entity<SingleLineState> input;
    double value = 0;  // the value last written into, or accepted from, the input
    std::vector<platform::Subscription> subscriptions;
};

// What an event of the input does: the value to hand to the setter, and the
// text to put into the input instead of what it holds.
struct Outcome {
    std::optional<double> write;
    std::optional<SharedString> rewrite;
    bool operator==(const Outcome&) const = default;
};

// An edit left `text` in the input; `value` is the state's value.
Outcome on_edit(std::string_view text, double value, const NumberFieldOptions& options);
// Enter, or the input lost the focus.
Outcome on_commit(std::string_view text, double value, const NumberFieldOptions& options);
// One step up or down from `text`.
Outcome on_step(std::string_view text, bool increment, const NumberFieldOptions& options);

}  // namespace number

class NumberField final : public SettingFieldRender {
public:
    explicit NumberField(NumberFieldOptions options) : options_(options) {}
    const NumberFieldOptions& options() const { return options_; }

    platform::AnyElement render(const std::shared_ptr<const AnySettingField>& field, const RenderOptions& options,
                                platform::StyleRefinement style, platform::Window& window,
                                platform::App& app) const override;

private:
    NumberFieldOptions options_;
};

}  // namespace component
