#include "ports/panel_ports.hpp"

#include "platform/div.hpp"

namespace quorvel {

namespace {

// The div fills its parent, so an unfilled port still takes up its pane.
platform::AnyElement empty_pane() { return platform::AnyElement(platform::div().size_full()); }

struct NoPreview final : PreviewPort {
    platform::AnyElement render(platform::Window&, platform::App&) override { return empty_pane(); }
    void set_on_link_click(LinkClick) override {}
    void update_content(std::string, const std::optional<Path>&, float, platform::Hsla, platform::App&) override {}
};

struct NoSidebar final : SidebarPort {
    platform::AnyElement render(platform::Window&, platform::App&) override { return empty_pane(); }
    void set_on_file_select(FileCallback) override {}
    void set_on_new_file_in_dir(FileCallback) override {}
    void set_on_new_folder_in_dir(FileCallback) override {}
    void set_on_rename_entry(FileCallback) override {}
    void set_on_delete_entry(FileCallback) override {}
    void refresh(platform::App&) override {}
    std::optional<Path> next_visible_file(const Path&) const override { return std::nullopt; }
    void set_active_file(const Path&, platform::App&) override {}
    std::pair<float, float> pane_widths() const override { return {left, folder}; }
    void set_pane_widths(float l, float f, platform::App&) override { left = l, folder = f; }
    // The starting widths, returned until set_pane_widths() replaces them, so a caller reads back
    // what it last set.
    float left = 140, folder = 240;
};

struct NoGraph final : GraphPort {
    platform::AnyElement render(platform::Window&, platform::App&) override { return empty_pane(); }
    void set_on_node_click(NodeClick) override {}
    void follow_file(const Path&, platform::App&) override {}
    void apply_settings(const settings::AppSettings&, platform::App&) override {}
    void set_graph(const NotesGraph&, platform::App&) override {}
};

// The inherited refresh_in_background() calls the empty refresh() and then `applied` at once, so a
// caller waiting for the table still gets its callback. The inherited follow_edit() returns false,
// which sends the caller to a refresh that does nothing.
struct NoColumnView final : ColumnViewPort {
    platform::AnyElement render(platform::Window&, platform::App&) override { return empty_pane(); }
    void set_on_property_change(PropertyChange) override {}
    std::vector<properties::ColumnDef> columns() const override { return {}; }
    std::vector<properties::ColumnViewRow> rows() const override { return {}; }
    void refresh(const std::string&, std::size_t, platform::App&) override {}
};

struct NoBacklinks final : BacklinksPort {
    platform::AnyElement render(platform::Window&, platform::App&) override { return empty_pane(); }
    void set_on_file_open(FileCallback) override {}
    void set_active_file(const Path&, platform::App&) override {}
    void set_graph(const NotesGraph&, platform::App&) override {}
};

}  // namespace

PanelPorts PanelPorts::placeholders() {
    // The values must follow the member order of PanelPorts. The last one makes a new preview at
    // each call, so a caller that needs two does not get the same object twice.
    return {std::make_shared<NoPreview>(), std::make_shared<NoSidebar>(), std::make_shared<NoGraph>(),
            std::make_shared<NoColumnView>(), std::make_shared<NoBacklinks>(),
            [](platform::App&) -> std::shared_ptr<PreviewPort> { return std::make_shared<NoPreview>(); }};
}

}  // namespace quorvel
