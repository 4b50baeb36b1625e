#pragma once
// A style resolver for tools and tests: every capture name gets a style of its
// own (a distinct font weight), and a style can be turned back into its name.

#include "platform/highlight_style.hpp"

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace highlighter {

class CaptureNameResolver : public platform::HighlightStyleResolver {
public:
    std::optional<platform::HighlightStyle> style(std::string_view name) const override {
        auto [it, inserted] = ids_.emplace(std::string(name), static_cast<float>(ids_.size() + 1));
        platform::HighlightStyle style;
        style.font_weight = it->second;
        return style;
    }

    // The capture name behind a style this resolver gave, `unstyled` for no style.
    std::string name_of(const platform::HighlightStyle& style, std::string_view unstyled = "") const {
        if (!style.font_weight) return std::string(unstyled);
        for (const auto& [name, id] : ids_) {
            if (id == *style.font_weight) return name;
        }
        return "?";
    }

private:
    mutable std::map<std::string, float> ids_;
};

}  // namespace highlighter
