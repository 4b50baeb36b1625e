#pragma once
// The column view as the main view's column-view port: the `ColumnView`
// entity behind the small interface `AppView` talks to. It owns the entity.
// UI thread only.
#include <memory>

#include "column_view/column_view.hpp"
#include "ports/panel_ports.hpp"
#include "platform/entity.hpp"
#include "platform/task.hpp"

namespace quorvel {

class ColumnViewPane final : public ColumnViewPort {
public:
    static std::shared_ptr<ColumnViewPane> create(platform::App& app);

    platform::AnyElement render(platform::Window& window, platform::App& app) override;
    void set_on_property_change(PropertyChange callback) override;
    std::vector<properties::ColumnDef> columns() const override;
    std::vector<properties::ColumnViewRow> rows() const override;
    void refresh(const std::string& text, std::size_t cursor, platform::App& app) override;
    void refresh_in_background(std::shared_ptr<const std::string> text, std::size_t cursor,
                               std::function<void(platform::App&)> applied, platform::App& app) override;
    bool follow_edit(std::size_t old_end, std::ptrdiff_t delta, platform::App& app) override;

    const platform::Entity<ColumnView>& view() const { return view_; }

private:
    ColumnViewPane(platform::Entity<ColumnView> view, platform::App& app) : view_(std::move(view)), app_(&app) {}
    platform::Entity<ColumnView> view_;
    platform::App* app_;
    platform::Task<void> pending_;
};

}  // namespace quorvel
