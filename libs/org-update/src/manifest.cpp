/*
 * Turns manifest text into a VersionManifest and decides whether it offers an update.
 * parse_manifest checks the types of the fields and the form of the URLs, but the version stays
 * plain text until update_from_manifest parses it and compares it with the running one.
 */
#include "org_update/manifest.hpp"

#include <array>
#include <cctype>

#include <fmt/format.h>

#include "platform/json.hpp"

namespace update {

namespace {

// Reads an optional string field; absent and null give none.
platform::Result<std::optional<std::string>> optional_string(const platform::json::Value& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return std::optional<std::string>();
    if (!it->is_string()) return platform::Error(fmt::format("Manifest field `{}` is not a string", key));
    return std::optional<std::string>(it->get<std::string>());
}

}  // namespace

bool is_https_url(std::string_view url) {
    constexpr std::string_view scheme = "https://";
    if (url.size() <= scheme.size()) return false;
    for (std::size_t i = 0; i < scheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
    const char first = url[scheme.size()];
    return first != '/' && first != '?' && first != '#';
}

platform::Result<VersionManifest> parse_manifest(std::string_view text) {
    auto value = platform::json::parse(text);
    if (!value) return platform::Error("Manifest is not JSON: " + value.error().message());
    if (!value->is_object()) return platform::Error("Manifest is not a JSON object");
    VersionManifest m;
    // Runs parallel to `keys`, so both must keep the same order. A null pointer marks a required
    // field, which the loop stores by index: 0 goes to `version`, 1 to `url`.
    std::array<std::optional<std::string>*, 6> fields{nullptr, nullptr, &m.zip_url, &m.zip_signature, &m.release_notes,
                                                      &m.min_os};
    constexpr std::array<const char*, 6> keys{"version", "url", "zip_url", "zip_signature", "release_notes", "min_os"};
    for (std::size_t i = 0; i < keys.size(); ++i) {
        auto read = optional_string(*value, keys[i]);
        if (!read) return read.error();
        if (fields[i] != nullptr) {
            *fields[i] = std::move(*read);
        } else if (!*read) {
            // A required field set to null ends here too, because optional_string treats null as
            // absent.
            return platform::Error(fmt::format("Manifest has no `{}`", keys[i]));
        } else {
            (i == 0 ? m.version : m.url) = std::move(**read);
        }
    }
    if (!is_https_url(m.url)) return platform::Error(fmt::format("Manifest `url` is not https: {}", m.url));
    if (m.zip_url && !is_https_url(*m.zip_url))
        return platform::Error(fmt::format("Manifest `zip_url` is not https: {}", *m.zip_url));
    return m;
}

platform::Result<std::optional<UpdateAvailable>> update_from_manifest(const VersionManifest& manifest,
                                                                      std::string_view current) {
    auto published = parse_version(manifest.version);
    if (!published) return published.error();
    auto running = parse_version(current);
    if (!running) return running.error();
    // Equal precedence offers nothing: published "0.1.11+b2" against running "0.1.11" gives none,
    // while "0.1.12" against "0.1.12-beta.1" is an update.
    if (compare_precedence(*published, *running) <= 0) return std::optional<UpdateAvailable>();
    return std::optional<UpdateAvailable>(UpdateAvailable{manifest.url, manifest.zip_url, manifest.zip_signature,
                                                          manifest.release_notes, std::move(*published)});
}

}  // namespace update
