#include "sdl/sdl_clipboard.hpp"

#include <SDL2/SDL.h>

#include <cstring>

#include "platform/unicode.hpp"
#include "sdl/x11_selection.hpp"

namespace platform {

namespace {

std::optional<std::string> valid_text(std::string text) {
    if (!unicode::is_valid_utf8(text)) text = unicode::to_valid_utf8_lossy(text);
    return text;
}

}  // namespace

SdlClipboard::SdlClipboard() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && std::strcmp(driver, "x11") == 0) x11_ = X11SelectionReader::connect();
}

SdlClipboard::~SdlClipboard() = default;

std::optional<std::string> SdlClipboard::read_text() {
    using Selection = X11SelectionReader::Selection;
    if (x11_) {
        const unsigned long owner = x11_->owner(Selection::clipboard);
        if (owner != 0 && owner != own_owner_) {
            if (auto text = x11_->read(Selection::clipboard)) return valid_text(std::move(*text));
        }
    }
    if (!SDL_HasClipboardText()) return std::nullopt;
    char* raw = SDL_GetClipboardText();
    if (!raw) return std::nullopt;
    std::string text(raw);
    SDL_free(raw);
    return valid_text(std::move(text));
}

void SdlClipboard::write_text(std::string text) {
    if (!unicode::is_valid_utf8(text)) text = unicode::to_valid_utf8_lossy(text);
    SDL_SetClipboardText(text.c_str());
    if (x11_) own_owner_ = x11_->owner(X11SelectionReader::Selection::clipboard);
}

std::optional<std::string> SdlClipboard::read_primary() {
    using Selection = X11SelectionReader::Selection;
    if (x11_) {
        const unsigned long owner = x11_->owner(Selection::primary);
        if (owner == 0) return std::nullopt;
        if (owner != own_primary_owner_) {
            auto text = x11_->read(Selection::primary);
            return text ? valid_text(std::move(*text)) : std::nullopt;
        }
    }
    if (!SDL_HasPrimarySelectionText()) return std::nullopt;
    char* raw = SDL_GetPrimarySelectionText();
    if (!raw) return std::nullopt;
    std::string text(raw);
    SDL_free(raw);
    return valid_text(std::move(text));
}

void SdlClipboard::write_primary(std::string text) {
    if (!unicode::is_valid_utf8(text)) text = unicode::to_valid_utf8_lossy(text);
    SDL_SetPrimarySelectionText(text.c_str());
    if (x11_) own_primary_owner_ = x11_->owner(X11SelectionReader::Selection::primary);
}

}  // namespace platform
