#pragma once
// What a keyboard-driven list shows and does: the data source behind a
// `ListState`. The list asks it for section and row counts, for the elements
// of the rows in view (telling each whether it is the selected one: the row
// draws its own highlight), tells it of every selection change and of a
// confirmed row, and hands it each changed search query.

#include <cstddef>
#include <optional>
#include <string_view>

#include "base/styled.hpp"
#include "platform/element.hpp"
#include "platform/task.hpp"

namespace platform {
class App;
class Window;
}  // namespace platform

namespace component {

class ListDelegate {
public:
    virtual ~ListDelegate() = default;

    virtual std::size_t sections_count(const platform::App&) const { return 1; }
    virtual std::size_t items_count(std::size_t section, const platform::App& app) const = 0;
    // The row of `ix`, or none (the row stays empty).
    virtual std::optional<platform::AnyElement> render_item(base::IndexPath ix, bool selected, platform::Window& window,
                                                            platform::App& app) = 0;
    virtual std::optional<platform::AnyElement> render_section_header(std::size_t, platform::Window&, platform::App&) {
        return std::nullopt;
    }
    virtual std::optional<platform::AnyElement> render_section_footer(std::size_t, platform::Window&, platform::App&) {
        return std::nullopt;
    }
    // Shown when there are no rows: an inbox icon, centred, muted.
    virtual platform::AnyElement render_empty(platform::Window& window, platform::App& app);
    // Shown instead of the rows while a searchable list's query is empty.
    virtual std::optional<platform::AnyElement> render_initial(platform::Window&, platform::App&) { return std::nullopt; }
    virtual void set_selected_index(std::optional<base::IndexPath>, platform::Window&, platform::App&) {}
    virtual void confirm(bool secondary, platform::Window& window, platform::App& app) {
        (void)secondary, (void)window, (void)app;
    }
    // Starts filtering for `query`; the list waits for the task. Default: done at once.
    virtual platform::Task<void> perform_search(std::string_view query, platform::Window& window, platform::App& app);
};

}  // namespace component
