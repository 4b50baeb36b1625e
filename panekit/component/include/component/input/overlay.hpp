#pragma once
// The overlays of a framed input: the find-and-replace panel of every input,
// and the completion menu, code-action menu, hover and diagnostic popovers of
// a code editor.
//
// The input state only records what should be shown (its search session, the
// menus' content with their revision numbers and open flags, the hover answer,
// the hovered diagnostic). `render_overlays`, run by `Input` on every render,
// turns that record into views: it keeps one `InputOverlayHost` per input in
// an application-wide `InputOverlayRegistry` of the input's mode, pushes the
// state into the host's entities when it changed, and returns their elements.
//
// A host exists exactly while its input has something to show; it is dropped
// (with its panel, menus and popovers) on the first render that needs nothing,
// and hosts of inputs that went away without such a render are pruned then.
// Hosts never open or close a menu on their own: they mirror the state, and
// the menus close themselves through the state. UI thread only.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/input/state.hpp"
#include "component/input/text_input_state.hpp"
#include "platform/div.hpp"
#include "platform/element.hpp"
#include "platform/entity.hpp"
#include "platform/window.hpp"

namespace component {

template <class M>
class SearchPanel;
class CompletionMenu;
class CodeActionMenu;
class HoverPopover;
class DiagnosticPopover;

// What a pass reads of an editor state's menus, hover and hovered diagnostic.
struct LspSnapshot {
    std::optional<std::size_t> completion_start;
    bool hover_present = false;
    input::ByteRange hover_range;
    std::uint64_t completion_revision = 0;
    bool completion_open = false;
    std::uint64_t code_action_revision = 0;
    bool code_action_open = false;
    std::shared_ptr<const input::DiagnosticEntry> hovered_diagnostic;
    std::size_t cursor = 0;

    static LspSnapshot of(const EditorState& state);
};

// A menu's (revision, open) as last pushed to it.
struct MenuSeen {
    std::uint64_t revision = 0;
    bool open = false;
    bool operator==(const MenuSeen&) const = default;
};

// The popovers of one editor input.
struct LspOverlays {
    bool hover_shown = false;
    input::ByteRange hover_range;
    MenuSeen completion_seen;
    MenuSeen code_action_seen;
    platform::Entity<CompletionMenu> completion_menu;
    platform::Entity<CodeActionMenu> code_action_menu;
    std::optional<platform::Entity<HoverPopover>> hover_popover;
    std::optional<platform::Entity<DiagnosticPopover>> diagnostic_popover;
    // The diagnostic the popover was made for; compared by identity.
    std::shared_ptr<const input::DiagnosticEntry> last_diagnostic;
};

// The per-input overlay state: what was last pushed to the find panel.
template <class M>
struct InputOverlayHost {
    std::optional<std::size_t> synced_match_offset;
    std::string synced_query;
    std::uint64_t synced_open_count = 0;
    bool synced_open = false;
    bool synced_replace = false;
    std::optional<LspOverlays> lsp;  // code editors only
    platform::Entity<SearchPanel<M>> search_panel;
};

// Entity ids hashed with a seed drawn once per process.
struct SeededEntityHash {
    std::size_t operator()(platform::EntityId id) const {
        static const std::uint64_t seed = std::random_device{}() | (std::uint64_t{std::random_device{}()} << 32);
        std::uint64_t x = id.value ^ seed;
        x ^= x >> 33;
        x *= 0xff51afd7ed558ccdULL;
        x ^= x >> 33;
        return static_cast<std::size_t>(x);
    }
};

// One application global per input mode, made on first need and kept.
template <class M>
struct InputOverlayRegistry {
    struct Entry {
        platform::WeakEntity<input::InputBaseState<M>> input;
        InputOverlayHost<M> host;
    };
    std::unordered_map<platform::EntityId, Entry, SeededEntityHash> entries;

    // Entries whose input is gone are removed.
    void prune();
    // The registry of the mode when one was made.
    static const InputOverlayRegistry* find(const platform::App& app) {
        return app.has_global<InputOverlayRegistry>() ? &app.global<InputOverlayRegistry>() : nullptr;
    }
    static const InputOverlayHost<M>* host_of(const platform::App& app, platform::EntityId id) {
        const InputOverlayRegistry* r = find(app);
        if (!r) return nullptr;
        auto it = r->entries.find(id);
        return it == r->entries.end() ? nullptr : &it->second.host;
    }
};

// The elements of one pass: the popovers in their fixed order (completion
// menu, code-action menu, hover, diagnostic), and the find panel.
struct InputOverlays {
    std::vector<platform::AnyElement> popovers;
    std::optional<platform::AnyElement> search_panel;
};

template <class M>
InputOverlays render_overlays(const platform::Entity<input::InputBaseState<M>>& state, platform::Window& window,
                              platform::App& app);
InputOverlays render_overlays(const TextInputState& state, platform::Window& window, platform::App& app);

// The framed box of the completion and code-action menus.
platform::Div editor_popover(platform::ElementId id, const platform::App& app);
// The Markdown view of the completion documentation and of the hover and
// diagnostic popovers: half the usual gap between blocks, headings from level 4
// on a little smaller, on the popover's background.
platform::AnyElement render_markdown(platform::ElementId id, std::string_view text, platform::Window& window,
                                     platform::App& app);

extern template InputOverlays render_overlays(const platform::Entity<input::InputBaseState<input::InputMode>>&,
                                              platform::Window&, platform::App&);
extern template InputOverlays render_overlays(const platform::Entity<input::InputBaseState<input::TextareaMode>>&,
                                              platform::Window&, platform::App&);
extern template InputOverlays render_overlays(const platform::Entity<input::InputBaseState<input::EditorMode>>&,
                                              platform::Window&, platform::App&);

}  // namespace component
