/*
 * Draws a numeric setting as a text input and keeps its text and the stored number in agreement.
 * The functions in `number` decide what an edit, a commit or a step leads to and return an
 * Outcome: a value to write, sometimes with a replacement text, or nothing. apply carries the
 * outcome out. NumberField::render keeps one State per page, group and item index in the window;
 * the subscriptions from make_state carry input to the setter, and render carries outside changes
 * back to the text.
 */
#include "component/setting/fields/number.hpp"

#include "component/input/number_input.hpp"
#include "component/setting/fields/string.hpp"
#include "base/number_input_element.hpp"
#include "platform/context.hpp"
#include "platform/numbers.hpp"
#include "platform/window.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

#include <fmt/format.h>

namespace component {

SharedString NumberFieldOptions::format_value(double value) const {
    if (precision) return platform::numbers::format_fixed(value, static_cast<int>(*precision));
    return platform::numbers::format_f64(value);
}

namespace number {

namespace {

// A number the text reads as, NaN excluded.
std::optional<double> parse(std::string_view text) {
    auto v = platform::numbers::parse_f64(text);
    // NaN compares false with both bounds, so it would pass through the clamp unchanged and be
    // written.
    if (!v || std::isnan(*v)) return std::nullopt;
    return v;
}

// Needs o.min <= o.max, the precondition of std::clamp.
double limit(double v, const NumberFieldOptions& o) { return std::clamp(v, o.min, o.max); }

Outcome write_limited(double parsed, const NumberFieldOptions& o) {
    const double c = limit(parsed, o);
    Outcome out{c, std::nullopt};
    // The text is replaced only if the limit changed the number, so a typed "1.50" within the
    // bounds keeps its last zero.
    if (c != parsed) out.rewrite = o.format_value(c);
    return out;
}

}  // namespace

Outcome on_edit(std::string_view text, double value, const NumberFieldOptions& o) {
    // Text that merely shows the current value is no edit. With a precision of 2, a value of 1.234
    // shows as "1.23"; without this test that text would be written back as 1.23 and the rest
    // lost.
    if (text == o.format_value(value).str()) return {};
    auto parsed = parse(text);
    if (!parsed) return {};
    // A finite number outside the bounds may be the start of one inside
    // ("1" on the way to "12" with a minimum of 8): it waits for the commit.
    if (std::isfinite(*parsed) && limit(*parsed, o) != *parsed) return {};
    // A number that gets here is within the bounds and is written as it is, or it is infinite and
    // is limited at once.
    return write_limited(*parsed, o);
}

Outcome on_commit(std::string_view text, double, const NumberFieldOptions& o) {
    auto parsed = parse(text);
    // Numbers within the bounds were already written by on_edit, so a commit handles those left
    // waiting. With bounds of 8 and 20, a lone "1" is written as 8 on Enter or blur and the text
    // becomes the formatted 8.
    if (!parsed || limit(*parsed, o) == *parsed) return {};
    return write_limited(*parsed, o);
}

Outcome on_step(std::string_view text, bool increment, const NumberFieldOptions& o) {
    auto parsed = parse(text);
    if (!parsed) return {};
    // The step starts from the text, not from the stored value. With a step of 5 and a maximum of
    // 10, "8" goes up to 13 and is limited to 10; the text is rewritten even when no limit
    // applied.
    const double n = limit(increment ? *parsed + o.step : *parsed - o.step, o);
    return {n, o.format_value(n)};
}

}  // namespace number

namespace {

using Setter = std::shared_ptr<const SettingField<double>::Setter>;

// Hands the outcome to the setter and the input.
void apply(const number::Outcome& out, const std::shared_ptr<number::State>& state, const Setter& setter,
           platform::App& app) {
    if (out.write) {
        // Recorded before the setter and the rewrite run, so on_edit compares any change event
        // they cause with the new number, and render does not take this write for an outside
        // change.
        state->value = *out.write;
        (*setter)(*out.write, app);
    }
    if (out.rewrite)
        state->input.update(app, [&](SingleLineState& s, SingleLineState::Cx& cx) { s.set_value(out.rewrite->str(), cx); });
}

std::shared_ptr<number::State> make_state(double value, const NumberFieldOptions& options, const Setter& setter,
                                          platform::Window& window, platform::App& app) {
    const std::string text = options.format_value(value).str();
    auto input = app.new_entity<SingleLineState>([&](SingleLineState::Cx& cx) {
        SingleLineState s = SingleLineState::make(window, cx).with_default_value(text);
        // Steps come to the field as events, so it can limit and write them.
        s.number_step.reset();
        return s;
    });
    auto state = std::make_shared<number::State>(number::State{input, value, {}});
    // The state owns the subscriptions, so a strong reference in their callbacks would form a
    // cycle and keep the state alive for good.
    std::weak_ptr<number::State> weak = state;
    state->subscriptions.push_back(app.subscribe<input::InputEvent>(
        input.id(), [weak, options, setter](const input::InputEvent& e, platform::App& a) {
            auto s = weak.lock();
            if (!s) return false;
            const std::string text = s->input.read(a).core().text.to_string();
            switch (e.kind) {
                case input::InputEvent::Kind::Change: apply(number::on_edit(text, s->value, options), s, setter, a); break;
                case input::InputEvent::Kind::PressEnter:
                case input::InputEvent::Kind::Blur: apply(number::on_commit(text, s->value, options), s, setter, a); break;
                case input::InputEvent::Kind::Focus: break;
            }
            return true;
        }));
    state->subscriptions.push_back(app.subscribe<base::NumberInputEvent>(
        input.id(), [weak, options, setter](const base::NumberInputEvent& e, platform::App& a) {
            auto s = weak.lock();
            if (!s) return false;
            apply(number::on_step(s->input.read(a).core().text.to_string(), e.increment, options), s, setter, a);
            return true;
        }));
    return state;
}

}  // namespace

platform::AnyElement NumberField::render(const std::shared_ptr<const AnySettingField>& field,
                                         const RenderOptions& options, platform::StyleRefinement style,
                                         platform::Window& window, platform::App& app) const {
    const SettingField<double>* f = field->downcast<double>();
    if (!f) return failed_downcast();
    const double v = f->get(app);
    auto& state = window.element_state_at<std::shared_ptr<number::State>>(
        fmt::format("number-state-{}-{}-{}", options.page_ix, options.group_ix, options.item_ix),
        [&] { return make_state(v, options_, f->setter(), window, app); });
    // A value changed elsewhere rewrites the text, without writing it back.
    if (state->value != v) {
        // Must come before set_value: on_edit then finds the text equal to the formatted value and
        // has nothing to write.
        state->value = v;
        state->input.update(app, [&](SingleLineState& s, SingleLineState::Cx& cx) {
            s.set_value(options_.format_value(v).str(), cx);
        });
    }
    const bool horizontal = options.horizontal;
    return NumberInput(state->input)
        .size(options.size)
        .disabled(options.disabled)
        .style([&](platform::StyleRefinement& s) {
            s.width = horizontal ? platform::rems(8) : platform::percent(100);
            s.refine(style);
        })
        .into_element();
}

}  // namespace component
