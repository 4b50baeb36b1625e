#pragma once

#include "platform/services.hpp"

namespace platform {

// The clipboard through SDL; text that is not valid UTF-8 is read mended.
class SdlClipboard final : public Clipboard {
public:
    std::optional<std::string> read_text() override;
    void write_text(std::string text) override;
};

}  // namespace platform
