#pragma once
// The find-and-replace bar an input shows above its text, one per input state
// and mode. The target input owns the search session and its matcher; the
// panel feeds it the query and the case flag, steps through its matches, asks
// it to replace, and keeps a copy of its session to draw the counter and the
// buttons.
//
// The input's overlay host (overlay.hpp) makes the panel with the host and
// drops it with the host, and runs its opening and closing steps. The panel
// holds its target weakly: every step that reaches a target that is gone does
// nothing. The two fields live as long as the panel. UI thread only.

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "base/input/state.hpp"
#include "component/input/text_input_state.hpp"
#include "platform/action.hpp"
#include "platform/context.hpp"
#include "platform/element.hpp"
#include "platform/subscription.hpp"

namespace input {
// A known action name that nothing binds or handles.
struct Tab : platform::UnitAction<Tab> {
    static constexpr auto action_name = "input::Tab";
};
namespace tab_action {
PLATFORM_REGISTER_ACTION(Tab);
}
}  // namespace input

namespace component {

template <class M>
class SearchPanel {
public:
    using Target = input::InputBaseState<M>;
    using Cx = platform::Context<SearchPanel>;

    // Two fresh single-line fields (query, then replacement) over `target`.
    static platform::Entity<SearchPanel> create(const platform::Entity<Target>& target, platform::Window& window,
                                                platform::App& app);

    // Runs the query field's text on the target (with the case flag), copies
    // the target's session back, and makes the match at `cursor_offset` current.
    void update_search_query(std::optional<std::size_t> cursor_offset, Cx& cx);
    void sync_session(const input::SearchSession& session) { session_ = session; }
    void replace_next(platform::Window& window, Cx& cx);
    void replace_all(platform::Window& window, Cx& cx);
    void toggle_replace_mode(platform::Window& window, Cx& cx);
    // Query field <-> replacement field, only while the replace row shows.
    void cycle_focus(platform::Window& window, Cx& cx);
    void select_match(bool backwards, Cx& cx);
    void toggle_case_insensitive(Cx& cx);
    // The host's opening step: open, focus the query field, show `query`
    // there unless it is empty, and run it.
    void open(std::string_view query, std::optional<std::size_t> cursor_offset, bool replace_mode,
              platform::Window& window, Cx& cx);
    // The host's closing step.
    void close(platform::Window& window, Cx& cx);
    // The close button and Escape: the target's search closes and it has the focus again.
    void close_with_refocus(platform::Window& window, Cx& cx);
    // The target allows replacing; a target that is gone does not.
    bool replace_allowed(const platform::App& app) const;

    const input::SearchSession& session() const { return session_; }
    const platform::Entity<SingleLineState>& query_input() const { return query_input_; }
    const platform::Entity<SingleLineState>& replace_input() const { return replace_input_; }
    float query_width() const { return query_width_; }

    platform::AnyElement render(platform::Window& window, Cx& cx);

private:
    SearchPanel() = default;
    // Replaces the current match, or all of them; only switches replace mode
    // off when the target does not allow replacing.
    void replace_with(bool all, Cx& cx);

    input::SearchSession session_;
    std::vector<platform::Subscription> subscriptions_;
    platform::WeakEntity<Target> target_;
    platform::Entity<SingleLineState> query_input_;
    platform::Entity<SingleLineState> replace_input_;
    float query_width_ = 0;
};

extern template class SearchPanel<input::InputMode>;
extern template class SearchPanel<input::TextareaMode>;
extern template class SearchPanel<input::EditorMode>;

}  // namespace component
