#include "kit/kit_init.hpp"

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "base/actions.hpp"
#include "base/key_table.hpp"
#include "component/init.hpp"
#include "platform/app.hpp"
#include "platform/assets.hpp"
#include "platform/services.hpp"

namespace app_icons::embedded {
std::span<const std::pair<std::string_view, std::string_view>> icon_files();
}

namespace quorvel {

namespace embedded {
std::span<const std::pair<std::string_view, std::string_view>> image_files();
}

void register_app_icons(platform::App& app) {
    auto& assets = app.services().assets;
    if (!assets) assets = std::make_shared<platform::EmbeddedAssets>();
    for (const auto& [path, bytes] : app_icons::embedded::icon_files()) assets->add(std::string(path), bytes);
    for (const auto& [path, bytes] : embedded::image_files()) assets->add(std::string(path), bytes);
}

namespace {

// The lists of the panels (the sidebar's rows, the linked files): Up and Down
// move, Enter and Space open, while the list has the keys.
void bind_panel_list_keys(platform::App& app) {
    for (const char* context : {"Sidebar", "Backlinks"})
        base::bind_key_table(app, {{"up", ui::SelectUp{}, context},
                                   {"down", ui::SelectDown{}, context},
                                   {"enter", ui::Confirm{false}, context},
                                   {"space", ui::Confirm{false}, context}});
}

}  // namespace

void init_widget_kit(platform::App& app) {
    component::init(app);
    bind_panel_list_keys(app);
    register_app_icons(app);
}

// The kit's start-up creates its globals only when absent and binds its key
// tables again, so after every binding was removed it rebinds exactly its tables.
void rebind_kit_key_tables(platform::App& app) {
    component::init(app);
    bind_panel_list_keys(app);
}

}  // namespace quorvel
