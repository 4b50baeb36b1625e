#pragma once
// `component::Text`: what components take as a label or a tooltip text, a
// plain string or a rich text view. Cheap to copy (both forms are shared), so
// a builder may hold one and draw it in every frame. UI thread only.

#include "component/text/text_view.hpp"
#include "platform/element.hpp"

#include <memory>
#include <string>
#include <string_view>
#include <variant>

namespace component {

class Text {
public:
    Text(std::string plain) : content_(std::make_shared<const std::string>(std::move(plain))) {}
    Text(std::string_view plain) : Text(std::string(plain)) {}
    Text(const char* plain) : Text(std::string(plain)) {}
    Text(TextView view) : content_(std::make_shared<const TextView>(std::move(view))) {}

    static Text from(std::string plain) { return Text(std::move(plain)); }
    static Text from(std::string_view plain) { return Text(plain); }
    static Text from(TextView view) { return Text(std::move(view)); }

    // The string itself, or the plain text of the view as the base layer gives it.
    std::string get_text(const platform::App& app) const;
    bool is_view() const { return std::holds_alternative<std::shared_ptr<const TextView>>(content_); }
    // A plain text element for the string; a copy of the view for a view.
    platform::AnyElement render() const;

private:
    std::variant<std::shared_ptr<const std::string>, std::shared_ptr<const TextView>> content_;
};

}  // namespace component
