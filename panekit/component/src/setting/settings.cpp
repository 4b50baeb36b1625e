/*
 * Draws a settings view as two resizable panels: a searchable sidebar of pages and groups, and a
 * pane with the selected page. Each render filters the pages by the search text, corrects the
 * selection, builds the sidebar and then the pane. The SettingsState entity outlives the frame and
 * links the two sides: a sidebar click stores a selection and perhaps a pending scroll, which the
 * next render_page applies. Selections are positions in the filtered lists, not in the full set of
 * pages. The pane's measured width is also kept between frames, to choose between stacked and
 * side-by-side rows.
 */
#include "component/setting/settings.hpp"

#include "component/button.hpp"
#include "component/i18n.hpp"
#include "component/input/input.hpp"
#include "component/label.hpp"
#include "component/scroll/scrollable.hpp"
#include "component/sidebar/menu.hpp"
#include "component/sidebar/sidebar.hpp"
#include "component/theme/theme.hpp"
#include "base/resizable_element.hpp"
#include "base/styled.hpp"
#include "base/text/list_state.hpp"
#include "platform/context.hpp"
#include "platform/div.hpp"
#include "platform/frame_settle.hpp"
#include "platform/window.hpp"

#include <memory>

#include <fmt/format.h>

namespace component {

using platform::AnyElement;
using platform::rems;

namespace {

// Above this many pixels the page lays its rows out side by side.
constexpr float wide_page = 480;

// The right pane's width in the last frame.
struct PaneWidth {
    // Empty until the first prepaint has measured the pane; render treats that as narrow.
    std::optional<float> width;
};

// For event handlers: it changes the state, notifies observers and asks the window for a new
// frame. The updates made inside render and render_page bypass it, because the frame being built
// already reads their result.
void update_state(const platform::Entity<SettingsState>& state, platform::Window& window, platform::App& app,
                  const std::function<void(SettingsState&)>& f) {
    state.update(app, [&](SettingsState& s, platform::Context<SettingsState>& cx) {
        f(s);
        cx.notify();
    });
    window.refresh();
}

}  // namespace

std::string SettingsState::query(const platform::App& app) const {
    // Read from the input on every call, so there is no second copy of the search text to keep in
    // step.
    return search_input.read(app).core().text.to_string();
}

platform::Entity<SettingsState> Settings::state(platform::Window& window, platform::App& app) const {
    // Keyed by id_, so the state carries over although a Settings object is used up by its render.
    // Two settings views sharing an id in one window would ask for the same key.
    return window.element_state_at<platform::Entity<SettingsState>>("settings-state:" + id_, [&] {
        auto input = app.new_entity<SingleLineState>([&](SingleLineState::Cx& cx) {
            return SingleLineState::make(window, cx).with_placeholder(i18n::translate("Settings.search_placeholder"));
        });
        // The initial page and group count only when the state is first created; after that,
        // clicks decide the selection.
        const SettingsState initial{input, initial_page_, initial_group_, std::nullopt};
        return app.new_entity<SettingsState>([&](platform::Context<SettingsState>&) { return initial; });
    });
}

AnyElement Settings::render_sidebar(const platform::Entity<SettingsState>& state, const std::vector<SettingPage>& shown,
                                    platform::Window& window, platform::App& app) const {
    const SettingsState& s = state.read(app);
    SidebarMenu menu;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const SettingPage& page = shown[i];
        // The page entry is highlighted only while no group is selected. With page 1 and group 2
        // selected, the group's entry is active and the page's is not.
        SidebarMenuItem entry = SidebarMenuItem(page.title().str())
                                    .active(i == s.selected_page && !s.selected_group)
                                    .default_open(page.is_default_open())
                                    .open_on_click(true)
                                    .on_click([state, i](const platform::ClickEvent&, platform::Window& w,
                                                         platform::App& a) {
                                        update_state(state, w, a, [i](SettingsState& st) {
                                            st.selected_page = i;
                                            st.selected_group.reset();
                                        });
                                    });
        if (page.page_icon()) entry = std::move(entry).icon(*page.page_icon());
        const auto& groups = page.group_list();
        // A page with a single group gets no sub-entries, since the page entry already leads to
        // it.
        if (groups.size() > 1)
            for (std::size_t g = 0; g < groups.size(); ++g) {
                if (!groups[g].title()) continue;  // keeps its place: later groups keep their indices
                entry = std::move(entry).child(
                    SidebarMenuItem(groups[g].title()->str())
                        .active(i == s.selected_page && s.selected_group == g)
                        .on_click([state, i, g](const platform::ClickEvent&, platform::Window& w, platform::App& a) {
                            update_state(state, w, a, [i, g](SettingsState& st) {
                                st.selected_page = i;
                                st.selected_group = g;
                                // selected_group drives the highlight and stays set; this one is a
                                // single request that render_page clears once it has read it.
                                st.pending_scroll_group = g;
                            });
                        }));
            }
        menu = std::move(menu).child(std::move(entry));
    }

    platform::Div header = platform::div().w(platform::percent(100));
    header.style().refine(header_style_);
    header = std::move(header).child(
        Input(s.search_input).prefix(Icon::build(IconName::Search).into_element()).into_element());
    platform::StyleRefinement sidebar_style;
    // A default only: style_ is refined on top and may replace the width.
    sidebar_style.width = platform::percent(100);
    sidebar_style.refine(style_);
    return Sidebar("settings-sidebar")
        .collapsible(SidebarCollapsible::Never)
        .style(std::move(sidebar_style))
        .header(AnyElement(std::move(header)))
        .item(std::move(menu))
        .into_element();
}

AnyElement Settings::render_active_page(const platform::Entity<SettingsState>& state,
                                        const std::vector<SettingPage>& shown, const RenderOptions& options,
                                        platform::Window& window, platform::App& app) const {
    const std::size_t selected = state.read(app).selected_page;
    if (selected >= shown.size()) return platform::empty_element();
    return render_page(state, std::make_shared<const SettingPage>(shown[selected]), selected, state.read(app).query(app),
                       options, window, app);
}

AnyElement Settings::render_page(const platform::Entity<SettingsState>& state, std::shared_ptr<const SettingPage> page,
                                 std::size_t selected, const std::string& query, const RenderOptions& options,
                                 platform::Window& window, platform::App& app) const {
    const Theme& theme = Theme::global(app);
    const float rem = window.rem_size();

    const std::size_t count = page->group_list().size();
    // Only the group boxes in view are built: each holds a row of controls per item.
    base::ListState list = window.element_state_at<base::ListState>(
        fmt::format("{}/list-state:{}", id_, selected), [&] { return base::ListState(count, /*overdraw=*/0); });
    // A search can change how many groups the page has. The renderer below indexes group_list()
    // without a bounds check, so the list must not keep a count larger than the page's.
    if (list.item_count() != count) list.reset(count);
    if (auto g = state.read(app).pending_scroll_group) {
        // Cleared before use, so that later frames don't pull the list back to this group while
        // the user scrolls.
        state.update(app, [](SettingsState& s, platform::Context<SettingsState>&) { s.pending_scroll_group.reset(); });
        // Puts group g at the top with no offset. An index past the end is dropped, though the
        // request has already been cleared.
        if (*g < count) list.set_logical_scroll_top({*g, 0});
    }

    platform::Div title_row = styled::h_flex().gap(rems(0.25f)).child(AnyElement(page->title().str()));
    if (page->suffix()) title_row = std::move(title_row).child((*page->suffix())(window, app));
    platform::Div top = styled::h_flex()
                            .w(platform::percent(100))
                            .justify(platform::Justify::space_between)
                            .child(AnyElement(std::move(title_row)));
    // The button appears only if the page allows resetting and at least one item that survived the
    // filter has something to reset.
    if (count > 0 && page->is_resettable_page() && page->any_resettable(app))
        top = std::move(top).child(Button("reset")
                                       .variant(ButtonVariant::Ghost())
                                       .size(ComponentSize::Small())
                                       .icon(ButtonIcon(Icon::build(IconName::Undo2)))
                                       .tooltip(i18n::translate("Settings.Reset All"))
                                       .on_click([page](const platform::ClickEvent&, platform::Window& w,
                                                        platform::App& a) {
                                           // page is the filtered page, so a reset during a search
                                           // touches only the items the search kept. The shared
                                           // pointer keeps the page alive until the click.
                                           page->reset_all(w, a);
                                           w.refresh();
                                       })
                                       .into_element());
    platform::Div heading = styled::v_flex()
                                .p(rems(1))
                                .gap(rems(0.75f))
                                .border_color(theme.colors.border)
                                .child(AnyElement(std::move(top)));
    heading.style().border_bottom = 1.0f;
    // Applied after the defaults, so the page's heading style can override the padding, gap and
    // border set above.
    heading.style().refine(page->heading_style());
    if (page->description()) {
        platform::StyleRefinement s;
        s.text.font_size = 0.875f * rem;
        s.text.color = theme.colors.muted_foreground;
        heading = std::move(heading).child(Label(page->description()->str()).style(std::move(s)).into_element());
    }

    // The list calls this while it lays out, after render_page has returned, so everything it
    // needs is captured by value. Sharing page avoids a copy of all its items.
    base::ListItemRenderer render_group = [page, query, options](std::size_t i, platform::Window& w,
                                                                 platform::App& a) -> AnyElement {
        RenderOptions o = options;
        o.group_ix = i;
        platform::Div box = platform::div().w(platform::percent(100));
        box.style().padding_top = rems(1);
        box.style().padding_bottom = rems(1);
        return AnyElement(std::move(box).child(page->group_list()[i].render(query, o, w, a)));
    };
    // A zero basis and zero minimum height let the body take the space the heading leaves and
    // shrink below its content. Without them the list could grow to its full height instead of
    // scrolling.
    platform::Div body = platform::div()
                             .flex_grow(1)
                             .flex_basis(platform::px(0))
                             .min_h(platform::px(0))
                             .w(platform::percent(100))
                             .child(AnyElement(base::MeasuredList(platform::ElementId("groups"), list, std::move(render_group))))
                             .child(ScrollbarLayer(platform::ElementId("groups-scrollbar"),
                                                   std::make_shared<base::ListState>(list), ScrollAxis::Vertical)
                                        .into_element());
    body.style().padding_left = rems(1);
    body.style().padding_right = rems(1);

    // Ids such as "groups" and "reset" are the same on every page; the position in the root id
    // tells the pages apart.
    return AnyElement(styled::v_flex()
                          .id(platform::ElementId(selected))
                          .size_full()
                          .child(AnyElement(std::move(heading)))
                          .child(AnyElement(std::move(body))));
}

// Uses up the object: pages_ is moved from below, so a Settings value can be rendered once. The
// state that must last lives in the window under id_.
AnyElement Settings::render(platform::Window& window, platform::App& app) && {
    const Theme& theme = Theme::global(app);
    platform::Entity<SettingsState> st = state(window, app);
    const std::string query = st.read(app).query(app);
    std::vector<SettingPage> shown;
    shown.reserve(pages_.size());
    for (SettingPage& page : pages_)
        if (auto p = filter_page(std::move(page), query, app)) shown.push_back(std::move(*p));

    // A search that leaves out the page in view shows the first page it keeps,
    // not an empty pane until a result is clicked.
    if (!shown.empty() && st.read(app).selected_page >= shown.size())
        st.update(app, [](SettingsState& s, platform::Context<SettingsState>&) {
            // Runs before page_ix is read, so sidebar and pane agree within this frame. With page
            // 4 selected and two pages left, 4 >= 2 selects page 0; with page 1 selected, the
            // selection stays at position 1. If no page matches, the selection is left alone.
            s.selected_page = 0;
            s.selected_group.reset();
        });
    // Held through a shared_ptr so that the prepaint callback can keep its own reference and write
    // the width after render has returned.
    auto& memo = window.element_state_at<std::shared_ptr<PaneWidth>>(id_ + "/pane-width",
                                                                    [] { return std::make_shared<PaneWidth>(); });
    const bool horizontal = memo->width && *memo->width > wide_page;
    RenderOptions options;
    options.size = size_;
    options.page_ix = st.read(app).selected_page;
    options.horizontal = horizontal;
    options.group_box_variant = variant_;

    // The sidebar reads every page shown; the pane then takes the selected one over.
    AnyElement sidebar = render_sidebar(st, shown, window, app);
    const std::size_t selected = options.page_ix;
    // The bounds check matters when the search matches nothing: shown is empty, and the pane is an
    // empty element.
    AnyElement pane = selected < shown.size()
                          ? render_page(st, std::make_shared<const SettingPage>(std::move(shown[selected])), selected,
                                        query, options, window, app)
                          : platform::empty_element();
    platform::Div left = platform::div()
                             .size_full()
                             .bg(style_.background && *style_.background ? **style_.background : theme.tokens.sidebar_background.background)
                             .child(std::move(sidebar));
    left.style().padding_top = platform::px(top_padding_);
    platform::Div right = platform::div()
                              .size_full()
                              .on_prepaint([memo, horizontal](platform::Bounds b, platform::Window& w, platform::App&) {
                                  // Stored before the comparison, so the redraw reads the new
                                  // width. On a first frame the rows are stacked; a measured width
                                  // of 600 exceeds 480, so the frame is drawn again with
                                  // horizontal set, and the second measurement agrees and stops
                                  // there. Exactly 480 still counts as narrow.
                                  memo->width = b.size.width;
                                  // The rows follow the width of the last frame: draw again, before
                                  // this frame is shown, when it crossed the line.
                                  if ((b.size.width > wide_page) != horizontal) platform::redraw_before_showing(w);
                              })
                              .child(std::move(pane));
    right.style().padding_top = platform::px(top_padding_);

    return resizable::ResizablePanelGroup(platform::ElementId(id_))
        .child(resizable::resizable_panel()
                   .initial_size(sidebar_width_)
                   .size_range({sidebar_min_, sidebar_max_})
                   .child(AnyElement(std::move(left))))
        .child(resizable::resizable_panel().child(AnyElement(std::move(right))))
        .into_element();
}

}  // namespace component
