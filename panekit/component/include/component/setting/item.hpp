#pragma once
// One row of a settings group: either a field item (a title, an optional
// description, search keywords and one typed field, drawn as the title
// column beside or above the field's control) or a custom item (a render
// function with its own keywords and an optional reset pair).
//
// Copies share the field and the callables. The field's renderer is chosen
// from its value type and kind: bool → switch or checkbox; f64 with a number
// kind → number input; strings with an input or a dropdown kind → text input
// or dropdown; an `Element` kind → the application's element. Any other
// combination is a mistake of the page's author: it is logged at error level
// and draws an empty field. UI thread only.

#include "base/text/text_view.hpp"
#include "component/setting/field.hpp"
#include "component/text/text.hpp"

#include <concepts>
#include <type_traits>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace component {

// An item's description: plain text, or a rich text view.
using SettingDescription = Text;
// The words of a description as the search sees them.
std::string setting_description_text(const SettingDescription& description, const platform::App& app);

enum class SettingItemLayout : std::uint8_t { Vertical, Horizontal };

class SettingItem {
public:
    using RenderFn = std::function<platform::AnyElement(const RenderOptions&, platform::Window&, platform::App&)>;

    // A field item: the field moves into a shared `AnySettingField`.
    template <SettingValue T>
    SettingItem(SharedString title, SettingField<T> field)
        : kind_(Kind::Field),
          title_(std::move(title)),
          field_(std::make_shared<const SettingField<T>>(std::move(field))) {}

    // A custom item drawn by `f`.
    static SettingItem render(RenderFn f) {
        SettingItem item;
        item.render_ = std::make_shared<const RenderFn>(std::move(f));
        return item;
    }

    // Field items only; a custom item keeps no description.
    SettingItem description(SettingDescription d) && {
        if (kind_ == Kind::Field) description_ = std::move(d);
        return std::move(*this);
    }
    // A description in the base layer's text type, as earlier callers give it:
    // its string, or a view of its state or Markdown source (the base view's
    // own style and handlers are not carried over).
    template <class T>
        requires std::same_as<std::remove_cvref_t<T>, base::Text>
    SettingItem description(T&& d) && {
        return std::move(*this).description(description_from(d));
    }
    SettingItem keywords(std::vector<SharedString> words) && { keywords_ = std::move(words); return std::move(*this); }
    SettingItem layout(SettingItemLayout l) && { layout_ = l; return std::move(*this); }
    SettingItem disabled(bool on) && { disabled_ = on; return std::move(*this); }
    // Custom items only.
    SettingItem reset_pair(SettingResetPair pair) && { reset_ = std::move(pair); return std::move(*this); }

    bool is_field() const { return kind_ == Kind::Field; }
    const SharedString& title() const { return title_; }
    const std::shared_ptr<const AnySettingField>& field() const { return field_; }
    bool is_disabled() const { return disabled_; }

    // Whether the item is shown for `query` (compared lower-cased): a field
    // item by its title, description or keywords; a custom item by its
    // keywords, and always for the empty query.
    bool is_match(std::string_view query, platform::App& app) const;
    // The same for a query already lower-cased, for matching many items against one query.
    bool is_match_lowered(std::string_view lowered_query, platform::App& app) const;
    bool is_resettable(platform::App& app) const;
    void reset(platform::Window& window, platform::App& app) const;

    platform::AnyElement render_item(const RenderOptions& options, platform::Window& window, platform::App& app) const;

    // The renderer for `field` (its value type and kind); none for a
    // combination no renderer takes, which is logged at error level.
    static std::shared_ptr<const SettingFieldRender> renderer_for(const AnySettingField& field);

private:
    enum class Kind : std::uint8_t { Field, Custom };
    SettingItem() : kind_(Kind::Custom) {}
    static SettingDescription description_from(const base::Text& text);

    Kind kind_;
    SharedString title_;
    std::optional<SettingDescription> description_;
    std::vector<SharedString> keywords_;
    std::shared_ptr<const AnySettingField> field_;
    std::shared_ptr<const RenderFn> render_;
    std::optional<SettingResetPair> reset_;
    SettingItemLayout layout_ = SettingItemLayout::Horizontal;
    bool disabled_ = false;
};

}  // namespace component
