#pragma once
// An immutable string shared by reference: copies are cheap and see the same
// text. The settings model holds every title, label and choice as one.

#include <memory>
#include <string>
#include <string_view>

namespace component {

class SharedString {
public:
    SharedString() : text_(empty()) {}
    SharedString(std::string text) : text_(std::make_shared<const std::string>(std::move(text))) {}
    SharedString(const char* text) : SharedString(std::string(text)) {}
    SharedString(std::string_view text) : SharedString(std::string(text)) {}

    const std::string& str() const { return *text_; }
    operator const std::string&() const { return *text_; }
    bool operator==(const SharedString& o) const { return text_ == o.text_ || *text_ == *o.text_; }

private:
    static const std::shared_ptr<const std::string>& empty() {
        static const auto e = std::make_shared<const std::string>();
        return e;
    }
    std::shared_ptr<const std::string> text_;
};

}  // namespace component
