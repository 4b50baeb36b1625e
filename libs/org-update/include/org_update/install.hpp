#pragma once
// Installing a downloaded update in place of the running one.
//
// An installation is a prefix R laid out as `make install` writes it:
// `bin/quorvel` is the running program and `share/quorvel/` holds the marker
// file `quorvel-install.json` beside the program's data; anything else (a
// build tree, a system package) is not ours to replace. R may hold other
// programs too (~/.local does): an update replaces only the program's own
// entries (`installed_entries`) and leaves everything else in R as it is.
// R is updated only when it is a real folder (not a link) owned by the user,
// writable, with a writable parent, and neither /, the home folder, nor in a
// system location.
//
// `install_update` checks, in this order and before anything is written: the
// release key and the archive's Ed25519 signature over the very bytes that
// are then unpacked; R; then unpacks into a private staging folder inside R
// (same file system), takes the one top-level folder that is a bundle (laid
// out as R is), and swaps each of the program's entries: the old one into a
// private folder of R, the new one into its place. When a rename fails the
// entries swapped so far are put back. The staging folder and the old entries
// go on every path. Blocking: run it on a worker thread.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "org_update/unpack.hpp"
#include "platform/fs.hpp"

namespace update {

// Relative to an installation or a bundle.
inline constexpr std::string_view install_marker = "share/quorvel/quorvel-install.json";
// The program's own entries under an installation, in the order they are swapped.
inline constexpr std::string_view installed_entries[] = {
    "bin/quorvel",
    "share/quorvel",
    "libexec/quorvel",
    "share/applications/quorvel.desktop",
    "share/icons/hicolor/scalable/apps/quorvel.svg",
    "share/icons/hicolor/128x128/apps/quorvel.png",
};
inline constexpr std::string_view no_bundle_message = "No bundle found in update archive";

// Under /usr, /bin, /sbin, /lib*, /etc, /boot, /opt, /var, /proc, /sys or
// /dev, or / itself, or the home folder.
bool is_system_location(const platform::fs::Path& path, const std::optional<platform::fs::Path>& home);

// Success when `root` may be replaced (see above).
platform::Result<void> check_replaceable(const platform::fs::Path& root, const std::optional<platform::fs::Path>& home);

// Whether `folder` is an installation or a bundle: a real folder with the
// marker file and a regular, executable `bin/quorvel`.
bool is_bundle(const platform::fs::Path& folder);

// The installation to replace for the running program `executable`, or none
// when it cannot tell (not a bundle, or not replaceable).
std::optional<platform::fs::Path> running_bundle(const platform::fs::Path& executable,
                                                 const std::optional<platform::fs::Path>& home);

// The one top-level entry of `unpacked` when it is a bundle; else `no_bundle_message`.
platform::Result<platform::fs::Path> find_bundle(const platform::fs::Path& unpacked);

struct InstallOptions {
    UnpackLimits limits;
    std::optional<platform::fs::Path> home = platform::fs::home_dir();
    // rename(2); tests make it fail.
    std::function<int(const char* from, const char* to)> rename;
};

platform::Result<void> install_update(const platform::fs::Path& zip_path, std::string_view signature_base64,
                                      std::string_view public_key_base64, const platform::fs::Path& bundle_root,
                                      const InstallOptions& options = {});

}  // namespace update
