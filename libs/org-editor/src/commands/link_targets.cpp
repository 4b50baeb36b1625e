/*
 * Sorts a link's target by where it leads and turns targets outside the note into URLs or paths.
 * link_destination picks the kind and the value that goes with it. The web and file builders pass
 * their URL to checked_open_target with the schemes allowed for that route, while doi_url only
 * builds a string. A written path goes through resolve_link_path before file_link_url looks at it
 * on disk.
 */
#include "org_editor/link_targets.hpp"

#include <system_error>

#include "org_core/link_resolver.hpp"
#include "platform/system_services.hpp"
#include "platform/unicode.hpp"

namespace org_editor {

namespace {

namespace fs = std::filesystem;

// Ranges instead of isalnum, whose answer depends on the locale.
bool is_unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

bool is_launcher(const fs::path& path) {
    return platform::unicode::ascii_iequals(path.extension().string(), ".desktop");
}

}  // namespace

// Works byte by byte, so a multi-byte character becomes several escapes: "a b/é" with "/" kept
// gives "a%20b/%C3%A9".
std::string percent_encode(std::string_view text, std::string_view keep) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        // Where char is signed, a byte such as 0xC3 is negative and would index outside hex; as
        // unsigned it gives hex[12] and hex[3], "C3".
        const auto c = static_cast<unsigned char>(ch);
        if (is_unreserved(c) || keep.find(ch) != std::string_view::npos) {
            out += ch;
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0x0F];
        }
    }
    return out;
}

platform::Result<std::string> web_link_url(std::string_view target) {
    if (target.starts_with("www.")) return platform::checked_open_target("https://" + std::string(target), {"https"});
    return platform::checked_open_target(target, {"http", "https", "mailto"});
}

std::string doi_url(std::string_view doi) { return "https://doi.org/" + percent_encode(doi, "/"); }

platform::Result<std::string> file_link_url(const fs::path& path) {
    std::error_code ec;
    const fs::path absolute = fs::absolute(path, ec);
    if (ec) return platform::Error("Cannot open " + path.string() + ": " + ec.message());
    // The checks follow symbolic links: what would be opened is the file they lead to.
    const fs::file_status status = fs::status(absolute, ec);
    if (ec || !fs::exists(status)) return platform::Error("No such file: " + absolute.string());
    if (!fs::is_regular_file(status)) return platform::Error("Not a regular file: " + absolute.string());
    constexpr fs::perms exec = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
    // One execute bit of the three is enough to refuse: mode 0644 passes, 0744 does not.
    if ((status.permissions() & exec) != fs::perms::none)
        return platform::Error("Not opening an executable file: " + absolute.string());
    const fs::path resolved = fs::canonical(absolute, ec);
    // Both names count, as a link called "a.txt" may lead to "b.desktop".
    if (is_launcher(absolute) || (!ec && is_launcher(resolved)))
        return platform::Error("Not opening a desktop launcher: " + absolute.string());
    // "/" stays as the separator, while "#" and "?" in a file name are escaped; left bare they
    // would start a fragment or a query.
    return platform::checked_open_target("file://" + percent_encode(absolute.string(), "/"), {"file"});
}

LinkDestination link_destination(std::string_view target) {
    using Kind = LinkDestination::Kind;
    if (const auto special = link_resolver::classify_special_link(target))
        return {special->kind == link_resolver::SpecialLinkKind::Doi ? Kind::doi : Kind::id, special->rest};
    auto [stripped, had_prefix] = link_resolver::strip_file_prefix(target);
    // A file prefix rules out the internal reading, so a path that looks like a heading's name can
    // still be reached by writing the prefix.
    if (!had_prefix && link_resolver::classify_internal_link(target).kind != link_resolver::InternalLinkKind::External)
        return {Kind::internal, std::string(target)};
    std::string path = had_prefix ? std::move(stripped) : std::string(target);
    const bool web = path.find("://") != std::string::npos || path.starts_with("mailto:") || path.starts_with("www.");
    return {web ? Kind::web : Kind::file, std::move(path)};
}

fs::path resolve_link_path(std::string_view path, const std::optional<fs::path>& document) {
    fs::path resolved = link_resolver::expand_tilde(path);
    // Without a document a relative path stays relative, and file_link_url later takes it from the
    // working directory.
    if (resolved.is_relative() && document) {
        const fs::path folder = document->has_parent_path() ? document->parent_path() : fs::path(".");
        resolved = folder / resolved;
    }
    // "./" says nothing; ".." stays, as a symbolic link before it may lead elsewhere.
    fs::path plain;
    for (const auto& part : resolved)
        if (part != ".") plain /= part;
    // A path made only of "." parts has nothing left after the loop.
    return plain.empty() ? fs::path(".") : plain;
}

}  // namespace org_editor
