#pragma once
// The main window's view, as far as it exists yet: the Org editor filling the
// window below the menu bar. It owns the editor, keeps the editor and the
// menu bar in step with the settings (the settings observer), and hands every
// change of the window's geometry to the bounds writer. The preview, the
// minibuffer and the panels join it later; their flags stay off until then.
#include <memory>
#include <vector>

#include "org_editor/editor.hpp"
#include "platform/context.hpp"
#include "platform/element.hpp"
#include "platform/subscription.hpp"

namespace quorvel {

class BoundsWriter;
class WindowHost;

class AppView {
public:
    using Cx = platform::Context<AppView>;

    static AppView make(platform::Window& window, WindowHost& host, std::shared_ptr<BoundsWriter> writer, Cx& cx);
    platform::AnyElement render(platform::Window& window, Cx& cx);

    const platform::Entity<org_editor::OrgEditor>& editor() const { return editor_; }

    // Panel flags read by the menu bar; no panel exists yet.
    bool preview_shown = false;
    bool backlinks_shown = false;
    bool sidebar_shown = false;
    bool graph_shown = false;

private:
    void apply_settings(Cx& cx);
    platform::Entity<org_editor::OrgEditor> editor_;
    std::vector<platform::Subscription> subscriptions_;
};

}  // namespace quorvel
