/*
 * Layers optional style values: a refinement overrides only the fields it sets, and applying one
 * writes those fields over a full style. The two macros below are expanded through the field
 * lists, so a field added to a list is merged and applied with no change here.
 */
#include "platform/style.hpp"

namespace platform {

Style::Style() = default;
Style::Style(const Style&) = default;
Style::Style(Style&&) noexcept = default;
Style& Style::operator=(const Style&) = default;
Style& Style::operator=(Style&&) noexcept = default;
Style::~Style() = default;

StyleRefinement::StyleRefinement() = default;
StyleRefinement::StyleRefinement(const StyleRefinement&) = default;
StyleRefinement::StyleRefinement(StyleRefinement&&) noexcept = default;
StyleRefinement& StyleRefinement::operator=(const StyleRefinement&) = default;
StyleRefinement& StyleRefinement::operator=(StyleRefinement&&) noexcept = default;
StyleRefinement::~StyleRefinement() = default;

// An unset field in `o` changes nothing: 12 refined by unset stays 12, refined by 14 becomes 14.
#define PLATFORM_REFINE(type, name, init) \
    if (o.name) name = o.name;
#define PLATFORM_APPLY(type, name, init) \
    if (name) style.name = *name;

void TextStyleRefinement::refine(const TextStyleRefinement& o) { PLATFORM_TEXT_STYLE_FIELDS(PLATFORM_REFINE) }
void TextStyleRefinement::apply_to(TextStyle& style) const { PLATFORM_TEXT_STYLE_FIELDS(PLATFORM_APPLY) }

void StyleRefinement::refine(const StyleRefinement& o) {
    PLATFORM_STYLE_FIELDS(PLATFORM_REFINE)
    text.refine(o.text);
}

// The style's text is itself merged with refine, so text fields unset here keep the style's
// values.
void StyleRefinement::apply_to(Style& style) const {
    PLATFORM_STYLE_FIELDS(PLATFORM_APPLY)
    style.text.refine(text);
}

}  // namespace platform
