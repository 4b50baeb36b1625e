#pragma once
// The settings window's view: the kit's settings screen ("app-settings")
// filled with the application's pages, rebuilt from `SettingsGlobal` at every
// render. The panel keeps no copy of the settings; it keeps only what a page
// needs between frames: the Keymap page's entity, the model names the AI
// page offers (fetched on the background pool, never waited for), and the
// typed-path field the General page shows when no folder picker can be
// shown. Escape closes the window (it is a dialog), through the closer its
// window gives it, unless a field in front took the key: a chord being
// recorded or an open menu. It lives as long as its window. UI thread only.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "component/input/text_input_state.hpp"
#include "component/setting/page.hpp"
#include "platform/context.hpp"
#include "platform/element.hpp"
#include "platform/focus.hpp"
#include "platform/subscription.hpp"
#include "platform/window.hpp"
#include "settings_panel/keymap_page.hpp"
#include "settings_panel/model_list.hpp"

namespace quorvel {

class SettingsPanel {
public:
    using Cx = platform::Context<SettingsPanel>;

    SettingsPanel(platform::Window& window, Cx& cx);

    // The pages in their order: General, Appearance, Editor, Graph View,
    // Keymap, AI, Export. Building them asks for the model list of the
    // configured "Ollama URL" when that is not the server asked last, and
    // returns at once.
    std::vector<component::SettingPage> setting_pages(platform::Window& window, Cx& cx);

    platform::AnyElement render(platform::Window& window, Cx& cx);

    const platform::FocusHandle& focus_handle() const { return focus_handle_; }
    // Escape calls it (the window closes).
    void set_on_close(std::function<void(platform::App&)> close) { on_close_ = std::move(close); }
    const platform::Entity<KeymapPage>& keymap_page() const { return keymap_page_; }
    // The models the AI page offers besides "(auto-detect)", as they arrived.
    const std::vector<std::string>& ollama_models() const { return models_.names(); }

    // The "Change" button of the General page: the folder picker, or, when
    // none can be shown, the typed-path field in the row.
    void change_default_folder(platform::Window& window, Cx& cx);
    // Enter in the typed-path field: stores the path when it names an
    // existing folder, else says why not under the field.
    void commit_typed_folder(Cx& cx);
    bool shows_folder_field() const { return folder_input_.has_value(); }
    const std::optional<std::string>& folder_error() const { return folder_error_; }

private:
    platform::AnyElement render_default_folder_row(const platform::WeakEntity<SettingsPanel>& self,
                                                   platform::Window& window, platform::App& app) const;

    platform::FocusHandle focus_handle_;
    platform::Entity<KeymapPage> keymap_page_;
    OllamaModelList models_;
    std::optional<platform::Entity<component::SingleLineState>> folder_input_;
    std::optional<platform::Subscription> folder_subscription_;
    std::optional<std::string> folder_error_;
    std::function<void(platform::App&)> on_close_;
};

}  // namespace quorvel
