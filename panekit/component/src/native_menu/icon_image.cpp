/*
 * Turns a menu icon into encoded image bytes plus a format tag, without decoding any pixels.
 * resolve_icon_image takes inline icon data as SVG straight away; for a path it first loads the
 * bytes, from disk when the path starts with a slash and from the embedded assets otherwise, and
 * then settles the format. A file extension decides the format by itself, and the content is
 * sniffed only when the path has none. Failures come back as an empty optional.
 */
#include "component/native_menu/icon_image.hpp"

#include "platform/unicode.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <utility>

namespace native_menu {

namespace {

// Expects the extension without its dot. Case folding covers ASCII letters only, so "PNG" finds
// "png" whatever the locale.
std::optional<ImageFormat> format_of_extension(std::string ext) {
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    static const std::array<std::pair<const char*, ImageFormat>, 14> table{{
        {"png", ImageFormat::Png},  {"jpg", ImageFormat::Jpeg}, {"jpeg", ImageFormat::Jpeg}, {"webp", ImageFormat::Webp},
        {"gif", ImageFormat::Gif},  {"svg", ImageFormat::Svg},  {"bmp", ImageFormat::Bmp},   {"tif", ImageFormat::Tiff},
        {"tiff", ImageFormat::Tiff}, {"ico", ImageFormat::Ico}, {"pbm", ImageFormat::Pnm},   {"pgm", ImageFormat::Pnm},
        {"ppm", ImageFormat::Pnm},  {"pnm", ImageFormat::Pnm},
    }};
    for (const auto& [name, format] : table)
        if (ext == name) return format;
    return std::nullopt;
}

bool starts_with(std::string_view bytes, std::string_view prefix) { return bytes.substr(0, prefix.size()) == prefix; }

std::optional<ImageFormat> format_of_bytes(std::string_view b) {
    using namespace std::string_view_literals;
    // The byte order mark goes before the size checks, so the lengths below count the bytes after
    // it.
    if (b.size() >= 3 && starts_with(b, "\xEF\xBB\xBF"sv)) b.remove_prefix(3);
    if (b.size() >= 8 && starts_with(b, "\x89PNG\r\n\x1A\n"sv)) return ImageFormat::Png;
    const bool short_input = b.size() < 3;
    if (short_input && b == "BM") return ImageFormat::Bmp;
    if (!short_input) {
        if (starts_with(b, "\xFF\xD8\xFF"sv)) return ImageFormat::Jpeg;
        if (b.size() >= 6 && (starts_with(b, "GIF87a") || starts_with(b, "GIF89a"))) return ImageFormat::Gif;
        if (starts_with(b, "BM")) return ImageFormat::Bmp;
        if (b.size() != 3) {
            if (b.size() >= 12 && starts_with(b, "RIFF") && b.substr(8, 4) == "WEBP") return ImageFormat::Webp;
            // The sv suffix keeps the NUL bytes in these signatures. As plain C strings the first
            // would shrink to three bytes and the ICO ones to nothing, and an empty prefix matches
            // any input.
            if (starts_with(b, "II\x2A\x00"sv) || starts_with(b, "MM\x00\x2A"sv)) return ImageFormat::Tiff;
            if (starts_with(b, "\x00\x00\x01\x00"sv) || starts_with(b, "\x00\x00\x02\x00"sv)) return ImageFormat::Ico;
        }
    }
    if (is_svg_bytes(b)) return ImageFormat::Svg;
    if (b.size() >= 2 && b[0] == 'P' && b[1] >= '1' && b[1] <= '6') return ImageFormat::Pnm;
    return std::nullopt;
}

// The bytes of a regular file of at most `max` bytes. Opened without
// waiting, so a FIFO or device is refused at once instead of blocking; reads
// one byte past the limit at most, so a growing file cannot run on.
std::optional<std::string> read_small_regular_file(const std::string& path, std::size_t max) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat info {};
    // fstat looks at the open descriptor, not the path, so the file checked is the file read even
    // if the path is replaced meanwhile.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || static_cast<std::uintmax_t>(info.st_size) > max)
        return std::nullopt;
    // The spare byte tells a file at the limit from one that grew after fstat: with max 10 the
    // buffer holds 11, a 10-byte file stops at 10 and passes, while an eleventh byte makes filled
    // exceed max.
    std::string bytes(max + 1, '\0');
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + filled, bytes.size() - filled);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        filled += static_cast<std::size_t>(n);
    }
    if (filled > max) return std::nullopt;
    bytes.resize(filled);
    return bytes;
}

}  // namespace

// Skips leading white space within the first 256 bytes, then looks for an opening tag. An XML
// declaration is enough to count as SVG; the root element behind it is not looked up.
bool is_svg_bytes(std::string_view bytes) {
    std::string_view head = bytes.substr(0, 256);
    if (!platform::unicode::is_valid_utf8(head)) return false;
    std::size_t at = 0;
    while (at < head.size()) {
        const auto d = platform::unicode::decode_at(head, at);
        if (!platform::unicode::is_white_space(d.code_point)) break;
        at += d.length;
    }
    head.remove_prefix(at);
    if (head.size() < 4) return false;
    if (starts_with(head, "<svg")) return true;
    if (head.size() == 4) return false;
    return starts_with(head, "<?xml");
}

std::optional<IconImage> resolve_icon_image(const component::Icon& icon, const platform::EmbeddedAssets& assets) {
    const component::IconSource& source = icon.icon_source();
    if (!source.is_path()) return IconImage{ImageFormat::Svg, std::make_shared<const std::string>(source.value())};
    const std::string& path = source.value();
    // This has to precede front(), which is undefined on an empty string.
    if (path.empty()) return std::nullopt;
    std::string bytes;
    if (path.front() == '/') {
        auto read = read_small_regular_file(path, kMaxIconFileBytes);
        if (!read) return std::nullopt;
        bytes = std::move(*read);
    } else {
        auto loaded = assets.load(path);
        if (!loaded) return std::nullopt;
        bytes = std::string(*loaded);
    }
    std::optional<ImageFormat> format;
    // extension() includes the dot, hence substr(1) below. "a.PNG" yields Png even if the bytes
    // are a JPEG, while a file named just ".png" has no extension by this rule and is sniffed.
    const std::string ext = std::filesystem::path(path).extension().string();
    if (!ext.empty()) {
        // An extension that is not valid text, or not in the table, gives no image whatever the bytes hold.
        if (!platform::unicode::is_valid_utf8(ext)) return std::nullopt;
        format = format_of_extension(ext.substr(1));
    } else {
        format = format_of_bytes(bytes);
    }
    if (!format) return std::nullopt;
    return IconImage{*format, std::make_shared<const std::string>(std::move(bytes))};
}

}  // namespace native_menu
