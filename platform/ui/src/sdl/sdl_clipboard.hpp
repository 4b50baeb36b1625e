#pragma once

#include <memory>

#include "platform/services.hpp"

namespace platform {

class X11SelectionReader;

// The clipboard and the X primary selection through SDL; text that is not valid UTF-8 is read mended. On
// X11 a text another program owns is read by our own selection reader, which
// also takes the large texts sent in pieces that SDL returns as nothing.
class SdlClipboard final : public Clipboard {
public:
    SdlClipboard();
    ~SdlClipboard() override;
    std::optional<std::string> read_text() override;
    void write_text(std::string text) override;
    std::optional<std::string> read_primary() override;
    void write_primary(std::string text) override;

private:
    std::unique_ptr<X11SelectionReader> x11_;
    // The owner the clipboard had after our last write: while it still owns
    // it, SDL reads our own text without asking the X server.
    unsigned long own_owner_ = 0;
    unsigned long own_primary_owner_ = 0;  // the same for the primary selection
};

}  // namespace platform
