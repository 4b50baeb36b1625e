/*
 * Moves text between the application and the clipboard or primary selection, mending invalid UTF-8
 * in both directions. Each write records which X window owns the selection afterwards, and a later
 * read compares the current owner with that record to choose between the X11 reader and SDL. Off
 * X11 there is no reader, and SDL serves both selections.
 */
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

// A selection's text: another X client's through our own reader, ours (or
// any, off X11) through SDL's getter.
std::optional<std::string> read_selection(X11SelectionReader* x11, X11SelectionReader::Selection which,
                                          unsigned long own_owner, SDL_bool (*has)(), char* (*get)()) {
    if (x11) {
        const unsigned long owner = x11->owner(which);
        // Before our first write own_owner is 0, so any existing owner counts as another client.
        if (owner != 0 && owner != own_owner) {
            // A read that yields nothing falls through to SDL's getter below.
            if (auto text = x11->read(which)) return valid_text(std::move(*text));
        }
    }
    if (!has()) return std::nullopt;
    char* raw = get();
    if (!raw) return std::nullopt;
    std::string text(raw);
    // The string was allocated by SDL, so it goes back through SDL_free once copied.
    SDL_free(raw);
    return valid_text(std::move(text));
}

}  // namespace

SdlClipboard::SdlClipboard() {
    // The driver name is null until SDL's video is initialised, so construct this after SDL_Init.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && std::strcmp(driver, "x11") == 0) x11_ = X11SelectionReader::connect();
}

// Defined here because the header only forward-declares X11SelectionReader, and unique_ptr needs
// the complete type to delete it.
SdlClipboard::~SdlClipboard() = default;

std::optional<std::string> SdlClipboard::read_text() {
    return read_selection(x11_.get(), X11SelectionReader::Selection::clipboard, own_owner_, SDL_HasClipboardText,
                          SDL_GetClipboardText);
}

void SdlClipboard::write_text(std::string text) {
    if (!unicode::is_valid_utf8(text)) text = unicode::to_valid_utf8_lossy(text);
    SDL_SetClipboardText(text.c_str());
    // Asked only after SDL has taken the selection; earlier, it would record the previous owner.
    if (x11_) own_owner_ = x11_->owner(X11SelectionReader::Selection::clipboard);
}

std::optional<std::string> SdlClipboard::read_primary() {
    // Nobody's primary selection reads as none, never as an old text of SDL's.
    if (x11_ && x11_->owner(X11SelectionReader::Selection::primary) == 0) return std::nullopt;
    return read_selection(x11_.get(), X11SelectionReader::Selection::primary, own_primary_owner_,
                          SDL_HasPrimarySelectionText, SDL_GetPrimarySelectionText);
}

void SdlClipboard::write_primary(std::string text) {
    if (!unicode::is_valid_utf8(text)) text = unicode::to_valid_utf8_lossy(text);
    SDL_SetPrimarySelectionText(text.c_str());
    if (x11_) own_primary_owner_ = x11_->owner(X11SelectionReader::Selection::primary);
}

}  // namespace platform
