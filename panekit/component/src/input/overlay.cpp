/*
 * Keeps the floating parts of each text input, that is the search panel, the menus and the
 * popovers, in step with the input's state and returns the views to draw. A global registry holds
 * one host per input, keyed by entity id. Each pass decides whether anything is needed, takes the
 * host out, brings the search panel and then the popovers up to date, collects the views and puts
 * the host back. The host remembers what it last synced, so unchanged frames leave focus and
 * selection alone. Menu keys travel the other way, from the editor's handler through the registry
 * to the open menu.
 */
#include "component/input/overlay.hpp"

#include "component/input/popovers/code_action_menu.hpp"
#include "component/input/popovers/completion_menu.hpp"
#include "component/input/popovers/hover_popover.hpp"
#include "component/input/search_panel.hpp"
#include "component/styled.hpp"
#include "component/text/text_view.hpp"
#include "component/theme/theme.hpp"

namespace component {

using platform::App;
using platform::Window;

// Copies the fields a pass needs out of the state, so the pass can go on to update entities
// without holding a reference into it. Item lists and the query are left out and fetched only when
// a revision changes.
LspSnapshot LspSnapshot::of(const EditorState& s) {
    const input::ContextMenuContent& menus = s.extras.context_menu;
    LspSnapshot snap;
    snap.completion_start = menus.completion_start;
    snap.hover_present = s.extras.hover_popover.has_value();
    // Without a hover the range keeps its default, so read it only when hover_present is set.
    if (snap.hover_present) snap.hover_range = s.extras.hover_popover->symbol_range;
    snap.completion_revision = menus.completion_revision;
    snap.completion_open = menus.completion_open;
    snap.code_action_revision = menus.code_action_menu.revision;
    snap.code_action_open = menus.code_action_menu.open;
    snap.hovered_diagnostic = s.hovered_diagnostic;
    snap.cursor = s.core().cursor();
    return snap;
}

template <class M>
void InputOverlayRegistry<M>::prune() {
    std::erase_if(entries, [](const auto& entry) { return !entry.second.input.is_alive(); });
}

namespace {

// The hooks of one mode; only the code editor has popovers.
template <class M>
struct OverlayMode {
    using State = input::InputBaseState<M>;
    // With no snapshot, the search flag alone decides whether overlays are needed, and with no
    // LspOverlays the sync step is not reached. These empty hooks let render_overlays be written
    // once for every mode.
    static std::optional<LspSnapshot> lsp_snapshot(const State&) { return std::nullopt; }
    static std::optional<LspOverlays> build_lsp(const platform::Entity<State>&, Window&, App&) { return std::nullopt; }
    static void sync_lsp(LspOverlays&, const platform::Entity<State>&, const LspSnapshot&, Window&, App&) {}
    static void install_action_handler(const platform::Entity<State>&, App&) {}
};

// Hands a key to the open menu of the editor `id`; false when it has none.
bool route_menu_action(platform::EntityId id, int menu_kind, const platform::Action& action,
                       const input::MenuKeyContext& editor, Window& window, App& app) {
    const InputOverlayHost<input::EditorMode>* host = InputOverlayRegistry<input::EditorMode>::host_of(app, id);
    if (!host || !host->lsp) return false;
    // Kind 1 means the code action menu; every other value goes to the completion menu. The handle
    // is copied before the update, because the handler receives the app mutably and the host
    // pointer may not outlive what it does there.
    if (menu_kind == 1) {
        platform::Entity<CodeActionMenu> menu = host->lsp->code_action_menu;
        return menu.update(app, [&](CodeActionMenu& m, CodeActionMenu::Cx& cx) {
            return m.handle_action(action, window, cx);
        });
    }
    platform::Entity<CompletionMenu> menu = host->lsp->completion_menu;
    return menu.update(app, [&](CompletionMenu& m, CompletionMenu::Cx& cx) {
        return m.handle_action(action, editor, window, cx);
    });
}

template <>
struct OverlayMode<input::EditorMode> {
    using State = EditorState;

    static std::optional<LspSnapshot> lsp_snapshot(const State& s) { return LspSnapshot::of(s); }

    static std::optional<LspOverlays> build_lsp(const platform::Entity<State>& input, Window& window, App& app) {
        LspOverlays lsp;
        lsp.completion_menu = CompletionMenu::create(input, window, app);
        lsp.code_action_menu = CodeActionMenu::create(input, window, app);
        return lsp;
    }

    static void sync_lsp(LspOverlays& lsp, const platform::Entity<State>& input, const LspSnapshot& snap,
                         Window& window, App& app) {
        // Revision and open flag together mark what the menu has already been given. Syncing on
        // every frame would reset the selection to the first row each time, since the menu's show
        // does that.
        const MenuSeen completion{snap.completion_revision, snap.completion_open};
        if (completion != lsp.completion_seen) {
            lsp.completion_seen = completion;
            const auto& menus = input.read(app).extras.context_menu;
            // Query and items are copied first because `menus` refers into state read from the
            // app, which the update below borrows mutably.
            std::string query = menus.completion_query;
            std::vector<lsp::CompletionItem> items = menus.completion_items;
            lsp.completion_menu.update(app, [&](CompletionMenu& m, CompletionMenu::Cx& cx) {
                m.sync(snap.completion_open, std::move(items), snap.completion_start, std::move(query), snap.cursor,
                       window, cx);
            });
        }
        const MenuSeen code_actions{snap.code_action_revision, snap.code_action_open};
        // Same scheme as for completions, with its own mark, so a change in one menu leaves the
        // selection in the other untouched.
        if (code_actions != lsp.code_action_seen) {
            lsp.code_action_seen = code_actions;
            std::vector<input::CodeActionItem> items = input.read(app).extras.context_menu.code_action_menu.items;
            lsp.code_action_menu.update(app, [&](CodeActionMenu& m, CodeActionMenu::Cx& cx) {
                m.sync(snap.code_action_open, std::move(items), snap.cursor, window, cx);
            });
        }
        if (snap.hover_present) {
            // A popover is rebuilt when it first appears or its symbol range moves; while the
            // range stays the same, the existing one is kept.
            if (!lsp.hover_shown || lsp.hover_range != snap.hover_range) {
                lsp.hover_shown = true;
                lsp.hover_range = snap.hover_range;
                lsp.hover_popover.reset();
                // The content is read from the live state, not from the snapshot. If it has gone
                // in the meantime, the popover stays empty and no view is pushed for it.
                if (const auto& hover = input.read(app).extras.hover_popover)
                    lsp.hover_popover = HoverPopover::create(input, snap.hover_range.start, snap.hover_range.end,
                                                             hover->hover, app);
            }
        } else if (lsp.hover_shown) {
            lsp.hover_shown = false;
            lsp.hover_popover.reset();
        }
        if (snap.hovered_diagnostic) {
            // This compares pointers, not contents: the same shared entry on the next frame keeps
            // its popover, and a different entry replaces it.
            if (snap.hovered_diagnostic != lsp.last_diagnostic) {
                lsp.last_diagnostic = snap.hovered_diagnostic;
                // The popover gets its own copy of the entry and only a weak handle to the input.
                auto copy = std::make_shared<const input::DiagnosticEntry>(*snap.hovered_diagnostic);
                lsp.diagnostic_popover = DiagnosticPopover::create(input.downgrade(), std::move(copy), app);
            }
        } else if (lsp.last_diagnostic) {
            lsp.last_diagnostic.reset();
            lsp.diagnostic_popover.reset();
        }
    }

    static void install_action_handler(const platform::Entity<State>& input, App& app) {
        const platform::EntityId id = input.id();
        // The handler keeps the id and not the entity handle, so the state does not hold a handle
        // to itself. The host is looked up at key time, because it may have been replaced or
        // dropped since.
        input.update(app, [id](State& s, State::Cx&) {
            s.context_menu_action_handler = [id](int kind, const platform::Action& action,
                                                 const input::MenuKeyContext& editor, Window& w, App& a) {
                return route_menu_action(id, kind, action, editor, w, a);
            };
        });
    }
};

}  // namespace

template <class M>
InputOverlays render_overlays(const platform::Entity<input::InputBaseState<M>>& state, Window& window, App& app) {
    using Mode = OverlayMode<M>;
    using Registry = InputOverlayRegistry<M>;
    // Runs on every pass and ahead of the early return, so the handler is in place before any menu
    // opens.
    Mode::install_action_handler(state, app);

    const auto& s = state.read(app);
    bool needed = s.search.open;
    // An open search panel settles the question, and the snapshot is taken only when search is
    // closed.
    if (!needed) {
        if (auto snap = Mode::lsp_snapshot(s))
            needed = snap->completion_open || snap->code_action_open || snap->hover_present ||
                     snap->hovered_diagnostic != nullptr;
    }
    // Written only on a change, so a frame that alters nothing causes no state update.
    if (s.view.overlays_shown != needed)
        state.update(app, [&](auto& st, auto&) { st.view.overlays_shown = needed; });
    if (!needed) {
        // Dropping the entry destroys the panel and menus together with their sync marks; the next
        // time one is needed, a new host starts from scratch. The has_global test avoids creating
        // a registry just to erase from it.
        if (app.has_global<Registry>()) {
            Registry& registry = app.default_global<Registry>();
            registry.entries.erase(state.id());
            registry.prune();
        }
        return {};
    }

    // The host is taken out for the pass, so the entities it drives may be
    // updated freely, and put back at the end.
    Registry& registry = app.default_global<Registry>();
    std::optional<InputOverlayHost<M>> taken;
    if (auto it = registry.entries.find(state.id()); it != registry.entries.end()) {
        taken = std::move(it->second.host);
        registry.entries.erase(it);
    } else {
        // A new host gets its panel and, for the editor, both menus up front; the hover and
        // diagnostic popovers are made only when there is something to show.
        taken.emplace();
        taken->search_panel = SearchPanel<M>::create(state, window, app);
        taken->lsp = Mode::build_lsp(state, window, app);
    }
    InputOverlayHost<M>& host = *taken;

    // Read again because creating the host above had mutable access to the app. The session is
    // copied for the same reason, ahead of the updates that follow.
    const auto& current = state.read(app);
    std::optional<LspSnapshot> snap = Mode::lsp_snapshot(current);
    input::SearchSession session = current.search;
    const std::uint64_t open_count = current.search_requests;
    // Taken before sync_session hands the panel the new session, because the comparison further
    // down needs the panel's earlier replace flag.
    const bool panel_replace = host.search_panel.read(app).session().replace_mode;
    host.search_panel.update(app, [&](SearchPanel<M>& p, typename SearchPanel<M>::Cx&) { p.sync_session(session); });

    // A request counts as the same only if open flag, request counter and match anchor are all
    // unchanged. Asking for search again while it is open raises the counter, so the opening step
    // runs once more even with an equal query.
    const bool same_request = host.synced_open == session.open && host.synced_open_count == open_count &&
                              host.synced_match_offset == session.match_anchor;
    const bool same_frame_state = same_request && host.synced_replace == session.replace_mode;
    if (!same_frame_state || host.synced_query != session.query) {
        bool run = true;
        if (same_request && host.synced_open && session.open) {
            // Only the query or the replace flag moved. Typing in the panel's
            // own field moves the query, its replace button the flag; running
            // the opening step for those would take the focus back to the
            // query field.
            std::string shown = host.search_panel.read(app).query_input().read(app).core().text.to_string();
            // If the user types "ab" into the panel, the session and the field both read "ab" and
            // nothing runs. If the session's query becomes "xy" while the field still shows "ab",
            // the panel is reopened with "xy".
            run = shown != session.query || panel_replace != session.replace_mode;
        }
        // The marks are recorded even when the step is skipped; otherwise the same difference
        // would be found again on the next frame.
        host.synced_open = session.open;
        host.synced_replace = session.replace_mode;
        host.synced_open_count = open_count;
        host.synced_query = session.query;
        host.synced_match_offset = session.match_anchor;
        if (run) {
            host.search_panel.update(app, [&](SearchPanel<M>& p, typename SearchPanel<M>::Cx& pcx) {
                if (session.open) p.open(session.query, session.match_anchor, session.replace_mode, window, pcx);
                else p.close(window, pcx);
            });
        }
    }

    // Must come before the views are collected, since it creates and drops the popovers pushed
    // below.
    if (host.lsp && snap) Mode::sync_lsp(*host.lsp, state, *snap, window, app);

    InputOverlays out;
    out.popovers.reserve(4);
    // Reads the live flag again, because the open or close step above may have changed it since
    // the session was copied.
    if (state.read(app).search.open) out.search_panel = platform::view(host.search_panel);
    if (host.lsp && snap) {
        // The two menus exist as long as the host does, so the snapshot's flags decide whether
        // they are listed. The other two are listed simply when they exist.
        if (snap->completion_open) out.popovers.push_back(platform::view(host.lsp->completion_menu));
        if (snap->code_action_open) out.popovers.push_back(platform::view(host.lsp->code_action_menu));
        if (host.lsp->hover_popover) out.popovers.push_back(platform::view(*host.lsp->hover_popover));
        if (host.lsp->diagnostic_popover) out.popovers.push_back(platform::view(*host.lsp->diagnostic_popover));
    }

    // Moving the host empties `taken`, so nothing may use it after this. The registry is fetched
    // anew instead of through the reference held since before the updates.
    app.default_global<Registry>().entries.insert_or_assign(
        state.id(), typename Registry::Entry{state.downgrade(), std::move(host)});
    return out;
}

InputOverlays render_overlays(const TextInputState& state, Window& window, App& app) {
    // The visit resolves which mode the state holds and so picks the matching template instance.
    return state.visit([&](const auto& entity) { return render_overlays(entity, window, app); });
}

platform::Div editor_popover(platform::ElementId id, const App& app) {
    // Zero grow and shrink keep a surrounding flex row or column from stretching or squeezing the
    // box.
    platform::Div box = platform::div().id(std::move(id)).flex_grow(0).flex_shrink(0).flex_basis(platform::Length{});
    box = ThemeStyled::popover_style(std::move(box), app);
    return std::move(box)
        .shadow(styled::medium_shadow())
        .text_size(0.75f * Theme::global(app).font_size)
        .p(platform::rems(0.25f));
}

platform::AnyElement render_markdown(platform::ElementId id, std::string_view text, Window&, App& app) {
    TextViewStyle style = TextViewStyle{}.heading_font_size([](std::uint8_t level, float base) {
        // Keeps headings close to body size so they don't swamp a small popover: with a base of
        // 16, levels 1 to 3 stay at 16, level 4 gets 14.4 and deeper ones 12.8.
        return level <= 3 ? base : level == 4 ? 0.9f * base : 0.8f * base;
    });
    style.paragraph_gap = 0.5f;
    const platform::Hsla background = Theme::global(app).colors.popover_background;
    return platform::AnyElement(TextView::markdown(std::move(id), std::string(text))
                                    .style(std::move(style))
                                    .refine([background](platform::StyleRefinement& s) {
                                        s.background = platform::Background(background);
                                    }));
}

// The template bodies live in this source file, so each mode used elsewhere must be instantiated
// here or linking fails.
template struct InputOverlayRegistry<input::InputMode>;
template struct InputOverlayRegistry<input::TextareaMode>;
template struct InputOverlayRegistry<input::EditorMode>;
template InputOverlays render_overlays(const platform::Entity<input::InputBaseState<input::InputMode>>&, Window&,
                                       App&);
template InputOverlays render_overlays(const platform::Entity<input::InputBaseState<input::TextareaMode>>&, Window&,
                                       App&);
template InputOverlays render_overlays(const platform::Entity<input::InputBaseState<input::EditorMode>>&, Window&,
                                       App&);

}  // namespace component
