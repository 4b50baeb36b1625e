// Home folder, canonical paths and the text forms of paths.
#include "platform/fs.hpp"

#include "platform/unicode.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include <fmt/format.h>

namespace platform::fs {

namespace {

std::optional<Path> password_home() {
    long size_hint = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::size_t size = size_hint > 0 ? static_cast<std::size_t>(size_hint) : 16384;
    // At most eight tries, each with four times the buffer: 16384 is followed by 65536. Only
    // ERANGE, a buffer too small for the record, leads to another try.
    for (int attempt = 0; attempt < 8; ++attempt, size *= 4) {
        std::vector<char> buffer(size);
        passwd entry {};
        passwd* found = nullptr;
        const int err = ::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found);
        if (err == ERANGE) continue;
        if (err != 0 || found == nullptr || found->pw_dir == nullptr || *found->pw_dir == '\0')
            return std::nullopt;
        // Copied into a Path here because pw_dir points into `buffer`, which dies with this round
        // of the loop.
        return Path(found->pw_dir);
    }
    return std::nullopt;
}

void append_unicode_escape(std::string& out, char32_t c) {
    out += fmt::format("\\u{{{:x}}}", static_cast<std::uint32_t>(c));
}

}  // namespace

std::optional<Path> home_dir() {
    const char* home = std::getenv("HOME");
    // An empty HOME counts as unset and falls through to the password database.
    if (home != nullptr && *home != '\0') return Path(home);
    return password_home();
}

std::optional<Path> cache_dir() {
    // A relative value is ignored, as the base-directory convention asks.
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    if (xdg != nullptr && *xdg == '/') return Path(xdg) / "quorvel";
    const auto home = home_dir();
    if (!home) return std::nullopt;
    return *home / ".cache" / "quorvel";
}

// Given a null buffer, realpath allocates the result with malloc, hence the free. A path that
// cannot be resolved, such as one that does not exist, comes back unchanged.
Path canonical_or_self(const Path& path) {
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr) return path;
    Path result(resolved);
    std::free(resolved);
    return result;
}

// Links are not resolved and the path need not exist: from the current folder /a, b/../c becomes
// /a/c. If no absolute form can be had, the path is still normalized as given.
Path normal_path(const Path& path) {
    if (path.empty()) return path;
    std::error_code ec;
    Path absolute = std::filesystem::absolute(path, ec);
    if (ec) absolute = path;
    return absolute.lexically_normal();
}

std::string lossy(const Path& path) { return unicode::to_valid_utf8_lossy(path.native()); }

// Works on the raw bytes: a stray byte FF comes out as \xFF and a tab as \t, while well-formed
// text other than quotes, backslashes and controls is copied byte for byte.
std::string quoted(const Path& path) {
    const std::string& bytes = path.native();
    std::string out = "\"";
    std::size_t i = 0;
    while (i < bytes.size()) {
        const unicode::Decoded d = unicode::decode_at(bytes, i);
        const std::size_t n = d.length;
        // An ill-formed byte decodes as U+FFFD of length 1; a real U+FFFD takes three.
        if (d.code_point == 0xFFFD && n == 1) {
            out += fmt::format("\\x{:02X}", static_cast<unsigned char>(bytes[i]));
            ++i;
            continue;
        }
        const char32_t c = d.code_point;
        switch (c) {
            case U'"': out += "\\\""; break;
            case U'\\': out += "\\\\"; break;
            case U'\n': out += "\\n"; break;
            case U'\r': out += "\\r"; break;
            case U'\t': out += "\\t"; break;
            case U'\0': out += "\\0"; break;
            default:
                if (c < 0x20 || (c >= 0x7F && c <= 0x9F))
                    append_unicode_escape(out, c);
                else
                    out.append(bytes, i, n);
        }
        i += n;
    }
    out += '"';
    return out;
}

}  // namespace platform::fs
