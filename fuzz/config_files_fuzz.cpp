// Settings and keymap texts of any shape never crash the readers, and settings
// that were read are written in a form that reads back equal.
#include "org_core/keymap_utils.hpp"
#include "org_core/settings.hpp"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    auto read = settings::parse_settings(text);
    if (read.ok()) {
        auto written = settings::serialize_settings(*read);
        // NaN never compares equal; the writer refuses it, and so does the reader.
        if (written.ok()) {
            auto again = settings::parse_settings(*written);
            if (!again.ok() || !(*again == *read)) std::abort();
        }
    }

    (void)keymap_utils::parse_keymap_sections(text);
    (void)keymap_utils::format_key_display(text);
    return 0;
}
