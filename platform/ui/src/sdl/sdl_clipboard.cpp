#include "sdl/sdl_clipboard.hpp"

#include <SDL2/SDL.h>

#include "platform/unicode.hpp"

namespace platform {

std::optional<std::string> SdlClipboard::read_text() {
    if (!SDL_HasClipboardText()) return std::nullopt;
    char* raw = SDL_GetClipboardText();
    if (!raw) return std::nullopt;
    std::string text(raw);
    SDL_free(raw);
    if (!unicode::is_valid_utf8(text)) text = unicode::to_valid_utf8_lossy(text);
    return text;
}

void SdlClipboard::write_text(std::string text) {
    if (!unicode::is_valid_utf8(text)) text = unicode::to_valid_utf8_lossy(text);
    SDL_SetClipboardText(text.c_str());
}

}  // namespace platform
