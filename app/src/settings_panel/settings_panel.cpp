/*
 * Rebuilds the settings screen at each render and handles the row for the default save folder.
 * `render` calls `setting_pages`, which asks for the model names and hands the pages closures that
 * look the panel up again when they are drawn. A press on "Change" runs `change_default_folder`.
 * Its answer either goes straight to `store_default_folder` or makes the row show a text field,
 * whose Enter key leads to `commit_typed_folder` and from there to the same store. Callbacks that
 * can run after the window has closed hold a weak handle, and each change of panel state ends in a
 * notify so that the row is drawn again.
 */
#include "settings_panel/settings_panel.hpp"

#include <filesystem>

#include "base/actions.hpp"
#include "base/styled.hpp"
#include "dialogs/dialog_steps.hpp"
#include "component/button.hpp"
#include "component/input/input.hpp"
#include "component/setting/settings.hpp"
#include "component/theme/theme.hpp"
#include "paths/paths.hpp"
#include "platform/app.hpp"
#include "platform/div.hpp"
#include "platform/unicode.hpp"
#include "settings_panel/apply_settings.hpp"
#include "settings_panel/pages.hpp"
#include "globals/app_globals.hpp"

namespace quorvel {

namespace {

using platform::AnyElement;

// Both ways of choosing a folder end here. The lambda moves `folder` into the settings, so it
// relies on being run once per call.
void store_default_folder(std::string folder, platform::App& app) {
    change_settings(app, [&](settings::AppSettings& s) { s.default_save_directory = std::move(folder); });
}

// What a typed folder path is stored as: a "~" path as typed (its readers
// expand it), any other made absolute, so it does not depend on where the
// program was started.
std::string stored_folder_text(const std::string& typed) {
    // Only the first character is tested: "~/org" is stored as it stands, while "notes/../org"
    // typed in a program started in /home/u becomes "/home/u/org".
    if (typed.starts_with("~")) return typed;
    std::error_code ec;
    auto absolute = std::filesystem::absolute(typed, ec);
    // The error code overload does not throw, and on failure the typed text is kept.
    // `lexically_normal` works on the text alone and removes "." and ".." parts.
    return ec ? typed : absolute.lexically_normal().string();
}

}  // namespace

// The Keymap page is made once, here, and not in `setting_pages`, so what it holds survives the
// rebuilding of the pages at each render.
SettingsPanel::SettingsPanel(platform::Window& window, Cx& cx)
    : focus_handle_(window.focus_handle()),
      keymap_page_(cx.app().new_entity<KeymapPage>([&](KeymapPage::Cx& kcx) { return KeymapPage(window, kcx); })) {}

AnyElement SettingsPanel::render(platform::Window& window, Cx& cx) {
    auto pages = setting_pages(window, cx);
    return AnyElement(platform::div()
                          .id("settings-panel")
                          .key_context("SettingsPanel Dialog")
                          .track_focus(focus_handle_)
                          .on_action<ui::Cancel>([close = on_close_](const ui::Cancel&, platform::Window&, platform::App& a) {
                              // `close` is a copy taken at render time and is empty until
                              // `set_on_close` has been called, hence the test. A closer set later
                              // takes effect from the next render.
                              if (close) close(a);
                          })
                          .size_full()
                          .child(component::Settings("app-settings")
                                     .size(component::ComponentSize::Small())
                                     .initial_sidebar_width(200)
                                     .top_padding(40)
                                     .pages(std::move(pages))
                                     .into_element()));
}

std::vector<component::SettingPage> SettingsPanel::setting_pages(platform::Window&, Cx& cx) {
    platform::App& app = cx.app();
    auto weak = cx.weak_entity();
    // This runs at each render, so it must return at once; `names()` further down gives whatever
    // has arrived so far. When an answer comes, the notify causes another render, which picks up
    // the new names. The answer can come after the panel is gone, so the callback holds only a
    // weak handle.
    models_.request(in_memory_settings(app).ai.ollama_url, app, [weak](platform::App& a) {
        if (auto panel = weak.upgrade()) a.notify(panel->id());
    });
    // The row is drawn later than the page is built, so it reads the panel's state at that moment
    // and falls back to an empty box if the panel no longer exists. `weak` is passed on because
    // the row's button needs it for its own handler.
    auto folder_row =
        component::SettingItem::render([weak](const component::RenderOptions&, platform::Window& w, platform::App& a) {
            auto panel = weak.upgrade();
            return panel ? panel->read(a).render_default_folder_row(weak, w, a) : AnyElement(platform::div());
        });
    // The closure holds its own handle to the one Keymap page, so every rebuilt item shows the
    // same page.
    auto keymap_editor =
        component::SettingItem::render([page = keymap_page_](const component::RenderOptions&, platform::Window&,
                                                             platform::App&) { return platform::view(page); });
    std::vector<component::SettingPage> pages;
    pages.push_back(general_page(std::move(folder_row)));
    pages.push_back(appearance_page(app));
    pages.push_back(editor_page());
    pages.push_back(graph_view_page());
    pages.push_back(keymap_settings_page(std::move(keymap_editor)));
    pages.push_back(ai_page(models_.names()));
    pages.push_back(export_page());
    return pages;
}

// The editor comes in as a finished item, so this function needs neither the panel nor the entity
// behind it.
component::SettingPage keymap_settings_page(component::SettingItem keymap_editor) {
    return component::SettingPage("Keymap")
        .icon(component::Icon().source(component::IconSource::Path("icons/square-terminal.svg")))
        .resettable(false)
        .group(component::SettingGroup().item(std::move(keymap_editor)));
}

// ---- the default folder

AnyElement SettingsPanel::render_default_folder_row(const platform::WeakEntity<SettingsPanel>& self,
                                                    platform::Window& window, platform::App& app) const {
    const theme::ThemeColor& c = component::Theme::global(app).colors;
    // Text sizes follow the window's rem: at 16 px the title is 14 px and the path below it 12 px.
    float rem = window.rem_size();
    auto title =
        platform::div().text_size(0.875f * rem).text_color(c.foreground).child(AnyElement("Default Save Directory"));
    title.style().text.font_weight = platform::FontWeight{platform::FontWeight::medium};
    // The column takes the free width, and the zero minimum lets it become narrower than its
    // content, so a long path does not push the button out of the row.
    auto left = platform::div()
                    .flex_col()
                    .flex_grow(1)
                    .min_w(platform::px(0))
                    .gap(platform::px(2))
                    .child(AnyElement(std::move(title)));
    // Nothing clears `folder_input_` once it is set, so from then on the row shows the field in
    // place of the plain path.
    if (folder_input_) {
        left = std::move(left).child(component::Input(*folder_input_)
                                         .id("default-dir-field")
                                         .size(component::ComponentSize::Small())
                                         .into_element());
    } else {
        left =
            std::move(left).child(AnyElement(platform::div()
                                                 .id("default-dir-value")
                                                 .text_size(0.75f * rem)
                                                 .text_color(c.muted_foreground)
                                                 .child(AnyElement(in_memory_settings(app).default_save_directory))));
    }
    // Shown below either form of the row: a picked name that is not UTF-8 sets the error without
    // there being a field.
    if (folder_error_)
        left = std::move(left).child(AnyElement(platform::div()
                                                    .id("default-dir-error")
                                                    .text_size(0.75f * rem)
                                                    .text_color(c.danger_background)
                                                    .child(AnyElement(*folder_error_))));
    // The click comes after this frame, so the handler reaches the panel through the weak handle.
    // The result is dropped because there is nothing to do when the panel is gone.
    auto change = component::Button("change_default_dir")
                      .label("Change")
                      .size(component::ComponentSize::Small())
                      .on_click([self](const platform::ClickEvent&, platform::Window& w, platform::App& a) {
                          (void)self.update(a, [&](SettingsPanel& p, Cx& cx) { p.change_default_folder(w, cx); });
                      });
    return AnyElement(styled::h_flex()
                          .id("default-dir-row")
                          .gap(platform::px(12))
                          .w(platform::percent(100))
                          .child(AnyElement(std::move(left)))
                          .child(std::move(change).into_element()));
}

// The answer arrives in a callback and has three outcomes: a chosen folder is stored or refused, a
// missing picker brings up the text field, and anything else, such as a dismissed picker, changes
// nothing.
void SettingsPanel::change_default_folder(platform::Window& window, Cx& cx) {
    auto weak = cx.weak_entity();
    ask_folder_path(cx.app(), window, [weak](platform::PathsAnswer answer, platform::Window& w, platform::App& a) {
        if (answer.is_chosen() && !answer.value.empty()) {
            const std::string& chosen = answer.value.front();
            // settings.json holds text: a name that is not UTF-8 would be stored
            // changed, naming a folder that does not exist.
            const bool usable = platform::unicode::is_valid_utf8(chosen);
            // Storing needs only the app, so it stays outside the panel update: the choice is
            // saved even if the panel has gone by now.
            if (usable) store_default_folder(chosen, a);
            (void)weak.update(a, [&](SettingsPanel& p, Cx& cx) {
                // A good choice also removes an error left by an earlier attempt. In the other
                // case the stored folder stays as it was, and the name is made valid UTF-8 just
                // for display.
                if (usable)
                    p.folder_error_.reset();
                else
                    p.folder_error_ = "Not a UTF-8 folder name: " + platform::unicode::to_valid_utf8_lossy(chosen);
                cx.notify();
            });
            return;
        }
        if (!answer.is_unavailable()) return;
        // No picker on this system: the row asks for the path instead.
        (void)weak.update(a, [&](SettingsPanel& p, Cx& cx) {
            // The field is made on the first such answer only. A later press keeps the text typed
            // so far and just moves the focus back to it.
            if (!p.folder_input_) {
                p.folder_input_ = a.new_entity<component::SingleLineState>(
                    [&](component::SingleLineState::Cx& icx) { return component::SingleLineState::make(w, icx); });
                // The field starts with the stored folder, so the user can edit the present path.
                p.folder_input_->update(a, [&](component::SingleLineState& s, component::SingleLineState::Cx& icx) {
                    s.set_value(in_memory_settings(a).default_save_directory, icx);
                });
                // Only Enter commits, so a half-typed path is not stored. The subscription is a
                // member so that it stays beside the field it listens to.
                p.folder_subscription_ = cx.subscribe<input::InputEvent>(
                    *p.folder_input_, [](SettingsPanel& self, const input::InputEvent& e, Cx& c) {
                        if (e.kind == input::InputEvent::Kind::PressEnter) self.commit_typed_folder(c);
                    });
            }
            w.focus(p.folder_input_->read(a).focus_handle);
            cx.notify();
        });
    });
}

// The two refusals leave the stored folder and the typed text alone, so the user can correct the
// path and press Enter again.
void SettingsPanel::commit_typed_folder(Cx& cx) {
    if (!folder_input_) return;
    platform::App& app = cx.app();
    // Trimming comes before the checks, so a field holding only spaces counts as empty.
    std::string typed(platform::unicode::trim(folder_input_->read(app).core().text.to_string()));
    // The check needs the expanded path because the file system gives "~" no meaning, but what
    // gets stored is the unexpanded text: "~/org" is looked up in the home folder and saved as
    // "~/org".
    if (typed.empty())
        folder_error_ = "Type the path of a folder";
    else if (!platform::fs::is_dir(expand_tilde(typed)))
        folder_error_ = "Not an existing folder: " + typed;
    else {
        folder_error_.reset();
        store_default_folder(stored_folder_text(typed), app);
    }
    // Needed in all three cases, since each one sets or clears the error shown in the row.
    cx.notify();
}

}  // namespace quorvel
