/*
 * Chooses a monospaced font family from what is installed. The default family name is resolved
 * once per DefaultMonoFont cell, one of which is shared by the process, while any other name
 * passes through resolve_default_mono_font unchecked.
 */
#include "component/theme/mono_font.hpp"

#include "platform/log.hpp"

#include <algorithm>

namespace theme::mono_font {

// An empty list gives the generic family at once; otherwise the preferred name wins, then the
// candidates in their given order.
std::string first_installed(std::string_view preferred, const std::vector<std::string>& candidates,
                            const std::vector<std::string>& installed) {
    if (installed.empty()) return std::string(kGenericMonoFamily);
    auto has = [&](std::string_view name) { return std::find(installed.begin(), installed.end(), name) != installed.end(); };
    if (has(preferred)) return std::string(preferred);
    for (const auto& candidate : candidates)
        if (has(candidate)) return candidate;
    return std::string(kGenericMonoFamily);
}

const std::string& DefaultMonoFont::get(const InstalledFamilies& installed) {
    // The first completed call decides for good: later calls ignore their `installed` argument. If
    // that callback throws, the next call tries again.
    std::call_once(once_, [&] {
        const std::vector<std::string> families = installed ? installed() : std::vector<std::string>{};
        family_ = first_installed(kDefaultMonoFamily,
                                  {std::string(kBundledMonoFamily), "Monaco", "Courier New", "DejaVu Sans Mono",
                                   "Liberation Mono"},
                                  families);
        // No warning is logged when the bundled family is chosen.
        if (family_ != kDefaultMonoFamily && family_ != kBundledMonoFamily)
            platform::log::warn("component::theme::mono_font", "Monospace font \"{}\" is not installed, using \"{}\" instead.",
                                kDefaultMonoFamily, family_);
    });
    return family_;
}

// A null callback counts as nothing being available, so the generic family is returned.
std::string editor_mono_family(std::string_view chosen, const FamilyAvailable& available) {
    if (available && available(chosen)) return std::string(chosen);
    if (available && available(kBundledMonoFamily)) return std::string(kBundledMonoFamily);
    return std::string(kGenericMonoFamily);
}

DefaultMonoFont& process_default_mono_font() {
    static DefaultMonoFont cell;
    return cell;
}

std::string resolve_default_mono_font(std::string_view family, DefaultMonoFont& cell,
                                      const InstalledFamilies& installed) {
    if (family != kDefaultMonoFamily) return std::string(family);
    return cell.get(installed);
}

}  // namespace theme::mono_font
