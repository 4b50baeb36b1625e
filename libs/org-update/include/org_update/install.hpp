#pragma once
// Installing a downloaded update in place of the running one.
//
// An installation ("bundle") is a self-contained folder R whose `bin/quorvel`
// is the running program and which holds the marker file
// `quorvel-install.json`; anything else (a build tree, a system package) is
// not ours to replace. R is replaced only when it is a real folder (not a
// link) owned by the user, writable, with a writable parent, and neither /,
// the home folder, nor in a system location.
//
// `install_update` checks, in this order and before anything is written: the
// release key and the archive's Ed25519 signature over the very bytes that
// are then unpacked; R; then unpacks into a private staging folder beside R
// (same file system), takes the one top-level folder that is a bundle, and
// swaps: R → R.old-XXXXXX, staged → R, R.old removed. When the second rename
// fails R is renamed back. The staging folder goes on every path. Blocking:
// run it on a worker thread.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "org_update/unpack.hpp"
#include "platform/fs.hpp"

namespace update {

inline constexpr std::string_view install_marker = "quorvel-install.json";
inline constexpr std::string_view no_bundle_message = "No bundle found in update archive";

// Under /usr, /bin, /sbin, /lib*, /etc, /boot, /opt, /var, /proc, /sys or
// /dev, or / itself, or the home folder.
bool is_system_location(const platform::fs::Path& path, const std::optional<platform::fs::Path>& home);

// Success when `root` may be replaced (see above).
platform::Result<void> check_replaceable(const platform::fs::Path& root, const std::optional<platform::fs::Path>& home);

// Whether `folder` is a bundle: a real folder with the marker file and a
// regular, executable `bin/quorvel`.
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
