/*
 * Stands between the main view and one ColumnView entity, reading it for columns and rows and
 * updating it when text, callbacks or edits arrive. A new table gets there either at once through
 * refresh or from a background build, and pending_ holds that build so that later calls can tell
 * whether one is still under way.
 */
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
    // An empty task also lets follow_edit through again, since it refuses edits only while a build
    // is unfinished.
    pending_ = {};
    view_.update(app, [&](ColumnView& v, ColumnView::Cx& cx) { v.refresh(text, cursor, cx); });
}

void ColumnViewPane::refresh_in_background(std::shared_ptr<const std::string> text, std::size_t cursor,
                                           std::function<void(platform::App&)> applied, platform::App& app) {
    // Read here because the build lambda gets no App to read the entity with.
    const bool buffer_scope = view_.read(app).buffer_scope;
    pending_ = app.background(
        [text = std::move(text), cursor, buffer_scope] { return build_column_view_table(*text, cursor, buffer_scope); },
        [view = view_.downgrade(), applied = std::move(applied)](ColumnViewTable table, platform::App& a) {
            (void)view.update(a, [&](ColumnView& v, ColumnView::Cx& cx) { v.set_table(std::move(table), cx, true); });
            // Runs even if the weak update above found the entity gone, so it is no proof that the
            // table was shown.
            applied(a);
        });
}

}  // namespace quorvel

namespace quorvel {

bool ColumnViewPane::follow_edit(std::size_t old_end, std::ptrdiff_t delta, platform::App& app) {
    // A table still being built was built from an older text.
    if (!pending_.is_empty() && !pending_.is_ready()) return false;
    view_.update(app, [&](ColumnView& v, ColumnView::Cx& cx) { v.follow_edit({old_end, delta}, cx); });
    return true;
}

}  // namespace quorvel
