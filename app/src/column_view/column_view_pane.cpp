#include "column_view/column_view_pane.hpp"

#include "platform/app.hpp"
#include "platform/window.hpp"

namespace quorvel {

std::shared_ptr<ColumnViewPane> ColumnViewPane::create(platform::App& app) {
    auto view = app.new_entity<ColumnView>([](ColumnView::Cx& cx) { return ColumnView::make(cx); });
    return std::shared_ptr<ColumnViewPane>(new ColumnViewPane(std::move(view), app));
}

platform::AnyElement ColumnViewPane::render(platform::Window&, platform::App&) { return platform::view(view_); }

void ColumnViewPane::set_on_property_change(PropertyChange callback) {
    view_.update(*app_, [&](ColumnView& v, ColumnView::Cx&) { v.on_property_change(std::move(callback)); });
}

std::vector<properties::ColumnDef> ColumnViewPane::columns() const { return view_.read(*app_).columns; }

std::vector<properties::ColumnViewRow> ColumnViewPane::rows() const { return view_.read(*app_).rows; }

void ColumnViewPane::refresh(const std::string& text, std::size_t cursor, platform::App& app) {
    view_.update(app, [&](ColumnView& v, ColumnView::Cx& cx) { v.refresh(text, cursor, cx); });
}

}  // namespace quorvel
