#include "platform/style.hpp"

namespace platform {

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

void StyleRefinement::apply_to(Style& style) const {
    PLATFORM_STYLE_FIELDS(PLATFORM_APPLY)
    style.text.refine(text);
}

}  // namespace platform
