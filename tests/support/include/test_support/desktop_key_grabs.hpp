#pragma once
// The keys the Linux desktops take for themselves before a program sees them:
// GNOME's default grabs, read from the installed GSettings schema files (the
// defaults written there; no settings daemon needed), and KDE Plasma's
// documented default global shortcuts, kept here as a table.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/result.hpp"

namespace test_support {

struct DesktopGrab {
    std::string origin;  // "org.gnome.shell.keybindings toggle-overview", "KDE Plasma: Lock Session"
    std::string written; // as the desktop writes it: "<Super>s", "Meta+L"
    bool control = false;
    bool alt = false;
    bool shift = false;
    bool super = false;
    std::string key;  // in the keymap's names: "s", "left", "pageup", "f10", "`", "="
};

// Every accelerator default of the key-binding schemas (ids ending in
// "keybindings", and the media keys) in `schema_dir`'s *.gschema.xml files.
// An error when the folder holds none of them.
platform::Result<std::vector<DesktopGrab>> gnome_default_grabs(
    const std::filesystem::path& schema_dir = "/usr/share/glib-2.0/schemas");

// KDE Plasma's default global shortcuts (KWin, the shell, KRunner, the
// session, screenshots, clipboard, keyboard layouts).
const std::vector<DesktopGrab>& kde_default_grabs();

// "<Control><Alt>Left" (GTK's accelerator text) as a grab; key empty when the
// text names no key.
DesktopGrab parse_gtk_accelerator(std::string origin, std::string_view text);

}  // namespace test_support
