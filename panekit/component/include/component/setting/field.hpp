#pragma once
// One typed setting of a settings screen. A `SettingField<T>` binds a value
// of type T (bool, double, `SharedString` or `std::string`) to application
// state through a getter and a setter; the model holds no values of its own:
// every render reads the getter, every accepted change goes through the
// setter at once.
//
// `AnySettingField` is the type-erased face the items, "Reset All" and the
// field renderers work through. The value type is a tag (`type_id`), and
// `downcast<T>` is the checked way back to the concrete field: a wrong type
// gives null, never an unchecked cast.
//
// Model objects are short-lived values rebuilt for each render; callables are
// shared, so copies share them. UI thread only.

#include "component/group_box.hpp"
#include "component/setting/fields/number_options.hpp"
#include "component/setting/shared_string.hpp"
#include "component/size.hpp"
#include "platform/element.hpp"
#include "platform/style.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {
class App;
class Window;
}  // namespace platform

namespace component {

// What a group, an item and a field renderer are drawn with.
struct RenderOptions {
    ComponentSize size = ComponentSize::Medium();
    std::size_t page_ix = 0;
    std::size_t group_ix = 0;
    std::size_t item_ix = 0;  // in the group's full item list, not the filtered one
    bool horizontal = false;  // wide page; for a field: its row also uses the row layout
    bool disabled = false;
    GroupBoxVariant group_box_variant = GroupBoxVariant::Normal;
};

// A control the application draws itself.
class SettingFieldElement {
public:
    virtual ~SettingFieldElement() = default;
    virtual platform::AnyElement render_field(const RenderOptions& options, platform::Window& window,
                                              platform::App& app) const = 0;
};

using DropdownChoice = std::pair<SharedString, SharedString>;  // value, label

class SettingFieldType {
public:
    // In declaration order.
    enum class Kind : std::uint8_t { Switch, Checkbox, NumberInput, Input, Dropdown, Element };

    static SettingFieldType Switch() { return SettingFieldType(Kind::Switch); }
    static SettingFieldType Checkbox() { return SettingFieldType(Kind::Checkbox); }
    static SettingFieldType NumberInput(NumberFieldOptions options) {
        SettingFieldType t(Kind::NumberInput);
        t.number_ = options;
        return t;
    }
    static SettingFieldType Input() { return SettingFieldType(Kind::Input); }
    static SettingFieldType Dropdown(std::vector<DropdownChoice> choices, bool scrollable = false) {
        SettingFieldType t(Kind::Dropdown);
        t.choices_ = std::make_shared<const std::vector<DropdownChoice>>(std::move(choices));
        t.scrollable_ = scrollable;
        return t;
    }
    static SettingFieldType Element(std::shared_ptr<const SettingFieldElement> element) {
        SettingFieldType t(Kind::Element);
        t.element_ = std::move(element);
        return t;
    }

    Kind kind() const { return kind_; }
    const NumberFieldOptions& number_options() const { return number_; }
    const std::vector<DropdownChoice>& choices() const;
    bool scrollable() const { return scrollable_; }
    const std::shared_ptr<const SettingFieldElement>& element() const { return element_; }

private:
    explicit SettingFieldType(Kind k) : kind_(k) {}
    Kind kind_;
    NumberFieldOptions number_;
    std::shared_ptr<const std::vector<DropdownChoice>> choices_;
    std::shared_ptr<const SettingFieldElement> element_;
    bool scrollable_ = false;
};

// The value types a field can hold.
enum class SettingValueType : std::uint8_t { Bool, F64, SharedString, String };

template <class T>
struct SettingValueTag;
template <>
struct SettingValueTag<bool> {
    static constexpr SettingValueType id = SettingValueType::Bool;
    static constexpr std::string_view name = "bool";
};
template <>
struct SettingValueTag<double> {
    static constexpr SettingValueType id = SettingValueType::F64;
    static constexpr std::string_view name = "f64";
};
template <>
struct SettingValueTag<SharedString> {
    static constexpr SettingValueType id = SettingValueType::SharedString;
    static constexpr std::string_view name = "SharedString";
};
template <>
struct SettingValueTag<std::string> {
    static constexpr SettingValueType id = SettingValueType::String;
    static constexpr std::string_view name = "String";
};

template <class T>
concept SettingValue = requires { SettingValueTag<T>::id; };

// A resettable test and its reset action, used instead of the default value.
struct SettingResetPair {
    std::shared_ptr<const std::function<bool(platform::App&)>> resettable;
    std::shared_ptr<const std::function<void(platform::Window&, platform::App&)>> reset;

    static SettingResetPair make(std::function<bool(platform::App&)> test,
                                 std::function<void(platform::Window&, platform::App&)> action) {
        return {std::make_shared<const std::function<bool(platform::App&)>>(std::move(test)),
                std::make_shared<const std::function<void(platform::Window&, platform::App&)>>(std::move(action))};
    }
};

template <SettingValue T>
class SettingField;

class AnySettingField {
public:
    virtual ~AnySettingField() = default;

    virtual SettingValueType type_id() const = 0;
    virtual std::string_view type_name() const = 0;
    virtual const SettingFieldType& field_type() const = 0;
    virtual const platform::StyleRefinement& style() const = 0;
    // The reset pair's test; else an `Element` field or one without a default
    // is not resettable; else whether the current value differs from the default.
    virtual bool is_resettable(platform::App& app) const = 0;
    // The reset pair's action; else the default written through the setter; else nothing.
    virtual void reset(platform::Window& window, platform::App& app) const = 0;

    // The concrete field when it holds values of type T, else null.
    template <SettingValue T>
    const SettingField<T>* downcast() const {
        return type_id() == SettingValueTag<T>::id ? static_cast<const SettingField<T>*>(this) : nullptr;
    }
};

template <SettingValue T>
class SettingField final : public AnySettingField {
public:
    using Getter = std::function<T(platform::App&)>;
    using Setter = std::function<void(T, platform::App&)>;

    SettingField(SettingFieldType type, Getter getter, Setter setter)
        : type_(std::move(type)),
          getter_(std::make_shared<const Getter>(std::move(getter))),
          setter_(std::make_shared<const Setter>(std::move(setter))) {}

    SettingField default_value(T value) && { default_ = std::move(value); return std::move(*this); }
    SettingField reset_pair(SettingResetPair pair) && { reset_ = std::move(pair); return std::move(*this); }
    SettingField style(platform::StyleRefinement s) && { style_ = std::move(s); return std::move(*this); }

    T get(platform::App& app) const { return (*getter_)(app); }
    void set(T value, platform::App& app) const { (*setter_)(std::move(value), app); }
    const std::shared_ptr<const Setter>& setter() const { return setter_; }
    const std::optional<T>& default_value() const { return default_; }

    SettingValueType type_id() const override { return SettingValueTag<T>::id; }
    std::string_view type_name() const override { return SettingValueTag<T>::name; }
    const SettingFieldType& field_type() const override { return type_; }
    const platform::StyleRefinement& style() const override { return style_; }
    bool is_resettable(platform::App& app) const override {
        if (reset_) return (*reset_->resettable)(app);
        if (type_.kind() == SettingFieldType::Kind::Element || !default_) return false;
        return !(get(app) == *default_);
    }
    void reset(platform::Window& window, platform::App& app) const override {
        if (reset_)
            (*reset_->reset)(window, app);
        else if (default_)
            set(*default_, app);
    }

private:
    SettingFieldType type_;
    std::shared_ptr<const Getter> getter_;
    std::shared_ptr<const Setter> setter_;
    std::optional<T> default_;
    std::optional<SettingResetPair> reset_;
    platform::StyleRefinement style_;
};

// A field renderer: draws one field's control for one frame.
class SettingFieldRender {
public:
    virtual ~SettingFieldRender() = default;
    virtual platform::AnyElement render(const std::shared_ptr<const AnySettingField>& field,
                                        const RenderOptions& options, platform::StyleRefinement style,
                                        platform::Window& window, platform::App& app) const = 0;
};

}  // namespace component
