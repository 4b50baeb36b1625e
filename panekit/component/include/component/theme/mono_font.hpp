#pragma once
// The monospace font choice: the default family "Menlo" is replaced by the
// first installed of the bundled IBM Plex Mono and a few look-alikes, else by
// the desktop's monospace face; a family a theme names stays as named.

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace theme::mono_font {

inline constexpr std::string_view kSystemUiFont = ".SystemUIFont";
inline constexpr std::string_view kDefaultMonoFamily = "Menlo";
inline constexpr std::string_view kBundledMonoFamily = "IBM Plex Mono";
// Fontconfig's generic family: always a fixed-width face, whatever is installed.
inline constexpr std::string_view kGenericMonoFamily = "Monospace";

// `preferred` when installed (exact bytes), else the first installed candidate,
// else "Monospace" (also when nothing is installed): code never falls back to
// a proportional face.
std::string first_installed(std::string_view preferred, const std::vector<std::string>& candidates,
                            const std::vector<std::string>& installed);

// Lists the installed font families (the text system's list).
using InstalledFamilies = std::function<std::vector<std::string>()>;

// The installed replacement of "Menlo", computed on first use and then kept:
// later calls neither ask `installed` again nor warn again. Only a replacement
// other than the bundled face is worth a warning.
class DefaultMonoFont {
public:
    const std::string& get(const InstalledFamilies& installed);

private:
    std::once_flag once_;
    std::string family_;
};

// The process-wide cell.
DefaultMonoFont& process_default_mono_font();

// Whether the text system draws a family: installed, or one it gives an
// installed stand-in of its own.
using FamilyAvailable = std::function<bool(std::string_view family)>;
// The editor's family: `chosen` when available, else the bundled IBM Plex
// Mono, else "Monospace". A chosen face that is not installed never turns the
// editor proportional (tables would no longer line up).
std::string editor_mono_family(std::string_view chosen, const FamilyAvailable& available);

// `family` when it is anything but "Menlo", else the installed replacement.
std::string resolve_default_mono_font(std::string_view family, DefaultMonoFont& cell,
                                      const InstalledFamilies& installed);

}  // namespace theme::mono_font
