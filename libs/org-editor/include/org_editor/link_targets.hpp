#pragma once
// What may leave the editor when a link is followed, as plain functions: the
// URL the desktop opener gets for a link target, or why it is refused. Web
// and mail links pass as written when their scheme is http, https or mailto;
// "www." becomes https; a DOI goes to the public resolver percent-encoded; a
// file passes only when it exists as a regular file that is neither
// executable nor a ".desktop" launcher (after following symbolic links), as
// a file URL with every byte but unreserved ones and "/" percent-encoded, so
// "#", "?", "%" and blanks in a name name that file. Thread-safe.
//
// Where a link leads is read once, by `link_destination`, for following it and
// for drawing it alike.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/result.hpp"

namespace org_editor {

// Where a link target leads, its escapes undone and "#+LINK:" abbreviations
// expanded: a DOI or an ID (`value` the rest after "doi:" or "id:"), a place in
// the note (the target), a web or mail address (a "file:" prefix dropped), else
// a file (the path as written, "file:" dropped, a "::" search kept).
struct LinkDestination {
    enum class Kind { doi, id, internal, web, file };
    Kind kind = Kind::file;
    std::string value;
    bool operator==(const LinkDestination&) const = default;
};
LinkDestination link_destination(std::string_view target);

// Every byte except ASCII letters, digits, "-", ".", "_", "~" and those in
// `keep` as "%XX" (upper-case hex).
std::string percent_encode(std::string_view text, std::string_view keep = "");

// A link target that names a URL (it contains "://", or starts with "mailto:"
// or "www."): the URL to open, or why it is refused.
platform::Result<std::string> web_link_url(std::string_view target);
// "https://doi.org/" and the DOI percent-encoded ("/" kept).
std::string doi_url(std::string_view doi);
// The file URL of a file safe to hand to the desktop, or why not.
platform::Result<std::string> file_link_url(const std::filesystem::path& path);

// The path a file link names: "~" expanded, a relative path taken from the
// folder of `document` (the current folder for a document without one); an
// untitled document leaves it as written.
std::filesystem::path resolve_link_path(std::string_view path, const std::optional<std::filesystem::path>& document);

}  // namespace org_editor
