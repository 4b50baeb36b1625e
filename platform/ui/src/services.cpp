#include "platform/services.hpp"

#include "platform/unicode.hpp"

namespace platform {

void FakeClipboard::write_text(std::string text) {
    if (!unicode::is_valid_utf8(text)) text = unicode::to_valid_utf8_lossy(text);
    writes.push_back(text);
    text_ = std::move(text);
}

Services fake_services() {
    Services s;
    s.clipboard = std::make_shared<FakeClipboard>();
    s.url_opener = std::make_shared<FakeUrlOpener>();
    return s;
}

}  // namespace platform
