#include "startup/kit_init.hpp"

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "component/init.hpp"
#include "platform/app.hpp"
#include "platform/services.hpp"

namespace quorvel {

namespace embedded {
std::span<const std::pair<std::string_view, std::string_view>> image_files();
}

void init_widget_kit(platform::App& app) {
    component::init(app);
    auto& assets = app.services().assets;
    if (!assets) assets = std::make_shared<platform::EmbeddedAssets>();
    for (const auto& [asset_path, bytes] : embedded::image_files()) assets->add(std::string(asset_path), bytes);
}

// The kit's start-up creates its globals only when absent and binds its key
// tables again, so after every binding was removed it rebinds exactly its tables.
void rebind_kit_key_tables(platform::App& app) { component::init(app); }

}  // namespace quorvel
