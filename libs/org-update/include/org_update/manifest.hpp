#pragma once
// The release host's manifest ("version.json") and what a check makes of it.
//
// A manifest is one JSON object: `version` and `url` (strings) are required;
// `zip_url`, `zip_signature`, `release_notes` and `min_os` (strings) are
// optional, null reading as absent; other keys are skipped. A key given twice,
// a value of another type, a missing required key, or a `url` or `zip_url`
// that is not https makes the whole manifest unreadable: the release page is
// opened in the user's browser and the archive is fetched, so neither may be
// anything but a web page over TLS. `min_os` is read and dropped. Pure functions.
#include <optional>
#include <string>
#include <string_view>

#include "org_update/version.hpp"
#include "platform/result.hpp"

namespace update {

struct VersionManifest {
    std::string version;
    std::string url;
    std::optional<std::string> zip_url;
    // The archive's detached Ed25519 signature, base64.
    std::optional<std::string> zip_signature;
    std::optional<std::string> release_notes;
    std::optional<std::string> min_os;
};

// A newer version found by the check.
struct UpdateAvailable {
    std::string url;
    std::optional<std::string> zip_url;
    std::optional<std::string> zip_signature;
    std::optional<std::string> release_notes;
    SemanticVersion version;
};

// True for a URL that starts with "https://" (any letter case) and names a host.
bool is_https_url(std::string_view url);

platform::Result<VersionManifest> parse_manifest(std::string_view text);

// The update the manifest offers over `current`: none when its version is not
// newer; an error when either version is not a semantic version.
platform::Result<std::optional<UpdateAvailable>> update_from_manifest(const VersionManifest& manifest,
                                                                      std::string_view current);

}  // namespace update
