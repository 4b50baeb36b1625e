/*
 * Handles one row of a settings page: whether it matches a search, whether and how it resets, and
 * how it is drawn. A Custom item brings its own render function and an optional reset, while a
 * Field item leaves its value and reset to its AnySettingField. render_item asks renderer_for for
 * a control that suits the field's value type and kind, then places it beside or below the title
 * and description. is_match lowers the query and leaves the comparison to is_match_lowered.
 */
#include "component/setting/item.hpp"

#include "base/text/copy.hpp"
#include "base/text/format/markdown.hpp"
#include "component/label.hpp"
#include "component/setting/fields/bool.hpp"
#include "component/setting/fields/dropdown.hpp"
#include "component/setting/fields/element.hpp"
#include "component/setting/fields/number.hpp"
#include "component/setting/fields/string.hpp"
#include "component/theme/theme.hpp"
#include "platform/div.hpp"
#include "platform/log.hpp"
#include "platform/unicode.hpp"
#include "platform/window.hpp"

#include <fmt/format.h>

namespace component {

using platform::AnyElement;

namespace {

// Lowers the text but not the query: "font" is found in "Font size", while "Font" would not be.
bool contains_lower(const std::string& text, std::string_view lowered_query) {
    return platform::unicode::to_lower(text).find(lowered_query) != std::string::npos;
}

}  // namespace

std::string setting_description_text(const SettingDescription& description, const platform::App& app) {
    std::string text = description.get_text(app);
    if (!description.is_view()) return text;
    // A rich description is Markdown: the search sees the words it shows, so
    // a query may run across its emphasis and never matches the markup.
    base::NodeContext context;
    auto parsed = markdown::parse(text, context);
    // Markdown that does not parse is searched as raw text, so the item can still be found.
    if (!parsed) return text;
    return base::children_text(*parsed->blocks, base::TextKind::Plain);
}

// A plain string is taken as it is. A view that already has state passes that state on, and one
// without it is rebuilt as Markdown from its id and source. A missing view gives an empty
// description, and a missing source gives empty Markdown.
SettingDescription SettingItem::description_from(const base::Text& text) {
    if (const std::string* plain = text.plain()) return SettingDescription(*plain);
    const std::shared_ptr<base::TextView>* view = text.element();
    if (!view || !*view) return SettingDescription(std::string());
    if (const auto& state = (*view)->state()) return SettingDescription(TextView(*state));
    return SettingDescription(TextView::markdown((*view)->id(), (*view)->source().value_or("")));
}

bool SettingItem::is_match(std::string_view query, platform::App& app) const {
    return is_match_lowered(platform::unicode::to_lower(query), app);
}

// The caller must pass a query already in lower case, so one lowered query can serve many items.
bool SettingItem::is_match_lowered(std::string_view q, platform::App& app) const {
    // Every text contains the empty query; a custom item matches it too.
    if (q.empty()) return true;
    // For a custom item only the keywords are searched, so one without keywords matches just the
    // empty query.
    if (kind_ == Kind::Custom) {
        for (const SharedString& k : keywords_)
            if (contains_lower(k, q)) return true;
        return false;
    }
    if (contains_lower(title_, q)) return true;
    // A rich description is parsed anew on each call, which a match in the title avoids.
    if (description_ && contains_lower(setting_description_text(*description_, app), q)) return true;
    for (const SharedString& k : keywords_)
        if (contains_lower(k, q)) return true;
    return false;
}

bool SettingItem::is_resettable(platform::App& app) const {
    if (kind_ == Kind::Field) return field_->is_resettable(app);
    // A custom item without reset_ is not resettable, and reset() on it does nothing.
    return reset_ && (*reset_->resettable)(app);
}

void SettingItem::reset(platform::Window& window, platform::App& app) const {
    if (kind_ == Kind::Field)
        field_->reset(window, app);
    else if (reset_)
        (*reset_->reset)(window, app);
}

// Picks the renderer by value type first and by kind second. Returns null, after logging, when the
// pair has no renderer, so callers must test the result.
std::shared_ptr<const SettingFieldRender> SettingItem::renderer_for(const AnySettingField& field) {
    using K = SettingFieldType::Kind;
    const SettingFieldType& type = field.field_type();
    switch (field.type_id()) {
        // A Bool field returns here whatever its kind: Switch is passed on as true, any other kind
        // as false.
        case SettingValueType::Bool: return std::make_shared<BoolField>(type.kind() == K::Switch);
        case SettingValueType::F64:
            if (type.kind() == K::NumberInput) return std::make_shared<NumberField>(type.number_options());
            break;
        case SettingValueType::SharedString:
            if (type.kind() == K::Input) return std::make_shared<StringField<SharedString>>();
            if (type.kind() == K::Dropdown)
                return std::make_shared<DropdownField<SharedString>>(type.choices(), type.scrollable());
            break;
        case SettingValueType::String:
            if (type.kind() == K::Input) return std::make_shared<StringField<std::string>>();
            if (type.kind() == K::Dropdown)
                return std::make_shared<DropdownField<std::string>>(type.choices(), type.scrollable());
            break;
    }
    // Reached when the switch found no match. An F64 field of kind Element with an element set is
    // drawn by that element, while an F64 field of kind Dropdown goes on to the error.
    if (type.kind() == K::Element && type.element()) return std::make_shared<ElementField>(type.element());
    platform::log::error("component::setting", "not implemented: Unsupported setting type: {}", field.type_name());
    return nullptr;
}

AnyElement SettingItem::render_item(const RenderOptions& options, platform::Window& window, platform::App& app) const {
    const Theme& theme = Theme::global(app);
    const float rem = window.rem_size();
    platform::Div row = platform::div().id(platform::ElementId(fmt::format("item-{}", options.item_ix))).w(platform::percent(100));

    if (kind_ == Kind::Custom) {
        RenderOptions o = options;
        // The item's own flag replaces the one that came in with the options.
        o.disabled = disabled_;
        platform::Div inner = platform::div().w(platform::percent(100));
        if (disabled_) inner = std::move(inner).opacity(0.5f);
        return AnyElement(std::move(row).child(AnyElement(std::move(inner).child((*render_)(o, window, app)))));
    }

    // The row is horizontal only if both the options and the item ask for it; otherwise the
    // control goes under the text.
    const bool row_layout = options.horizontal && layout_ == SettingItemLayout::Horizontal;
    platform::Div container = platform::div().w(platform::percent(100)).gap(platform::rems(0.75f));
    container = row_layout ? std::move(container)
                                 .flex_row()
                                 .items(platform::Align::center)
                                 .justify(platform::Justify::space_between)
                           : std::move(container).flex_col();
    if (disabled_) container = std::move(container).opacity(0.5f);

    platform::Div text = platform::div().flex_col();
    // The cap of 60 percent leaves room for the control beside a long description.
    text = row_layout ? std::move(text).flex_grow(1).flex_shrink(1).max_w(platform::percent(60))
                      : std::move(text).w(platform::percent(100));
    platform::StyleRefinement title_style;
    // Sizes follow the window's rem: at a rem of 16 the title is 14 and the description 12.
    title_style.text.font_size = 0.875f * rem;
    text = std::move(text).child(Label(title_.str()).style(std::move(title_style)).into_element());
    if (description_)
        text = std::move(text).child(AnyElement(platform::div()
                                                    .size_full()
                                                    .text_size(0.75f * rem)
                                                    .text_color(theme.colors.muted_foreground)
                                                    .child(description_->render())));

    RenderOptions o = options;
    // Controls choose their width from this flag, so they need the layout in use here. A vertical
    // item under horizontal options thus gets a full-width number or text input.
    o.horizontal = row_layout;
    o.disabled = disabled_;
    AnyElement control;
    // Without a renderer the row still shows its title and description, with an empty control.
    if (auto renderer = renderer_for(*field_)) control = renderer->render(field_, o, field_->style(), window, app);
    else control = platform::empty_element();
    platform::Div field_box = platform::div().id("field");
    if (!row_layout) field_box = std::move(field_box).w(platform::percent(100));
    container = std::move(container)
                    .child(AnyElement(std::move(text)))
                    .child(AnyElement(std::move(field_box).child(std::move(control))));
    // Assistive technology reads the control under the setting's title.
    platform::AccessibilityInfo a11y;
    a11y.role = "group";
    a11y.label = title_.str();
    if (disabled_) a11y.states.push_back("disabled");
    row = std::move(row).accessibility(std::move(a11y));
    return AnyElement(std::move(row).child(AnyElement(std::move(container))));
}

}  // namespace component
