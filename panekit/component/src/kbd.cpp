/*
 * Finds the key bound to an action and draws it as a small key cap. Each lookup picks one binding
 * out of the window's keymap, either by how deeply its context matches a path or simply the first
 * one listed, and keeps that binding's first keystroke. Rendering turns the stored keystroke into
 * a label and, unless styling is off, wraps it in a themed box.
 */
#include "component/kbd.hpp"

#include "component/theme/theme.hpp"
#include "platform/div.hpp"
#include "platform/key_context.hpp"
#include "platform/key_labels.hpp"
#include "platform/keymap.hpp"
#include "platform/text.hpp"
#include "platform/window.hpp"

namespace component {

namespace {

// A null binding and a binding without keystrokes both give nullopt, so the lookups can pass on a
// failed search unchecked. For a sequence of several keystrokes only the first is kept.
std::optional<Kbd> first_keystroke(const platform::KeyBinding* binding) {
    if (!binding || binding->keystrokes.empty()) return std::nullopt;
    return Kbd(binding->keystrokes.front());
}

// Among the bindings of `action` that hold on `path`, the one of the deepest
// context, the most recent on a tie (the keymap's own precedence).
const platform::KeyBinding* best_on_path(const platform::Keymap& keymap, const platform::Action& action,
                                         const std::vector<platform::KeyContext>& path) {
    const platform::KeyBinding* best = nullptr;
    std::size_t best_depth = 0;
    for (const platform::KeyBinding* b : keymap.bindings_for_action(action)) {
        // A binding without a context holds everywhere and counts as depth 0, while one whose
        // context fails to match is skipped. With depths 0, 2, 2, 1 in keymap order, the first 2
        // wins: the comparison below is strict, so an equal depth never replaces an earlier
        // binding.
        std::size_t depth = 0;
        if (b->context) {
            depth = b->context->match_depth(path);
            if (depth == 0) continue;
        }
        if (!best || depth > best_depth) {
            best = b;
            best_depth = depth;
        }
    }
    return best;
}

}  // namespace

std::optional<Kbd> Kbd::binding_for_action(const platform::Action& action, std::optional<std::string_view> context,
                                           platform::Window& window) {
    const platform::Keymap& keymap = window.app().keymap();
    if (context) {
        // A context that parses settles the answer, even when no binding holds there and the
        // result is nullopt. Only an absent or unparsable context goes on to the first binding
        // listed for the action, whatever context that one has.
        if (auto parsed = platform::KeyContext::parse(*context))
            return first_keystroke(best_on_path(keymap, action, {*parsed}));
    }
    auto all = keymap.bindings_for_action(action);
    return first_keystroke(all.empty() ? nullptr : all.front());
}

std::optional<Kbd> Kbd::binding_for_action_in(const platform::Action& action, const platform::FocusHandle& focus,
                                              platform::Window& window) {
    return first_keystroke(best_on_path(window.app().keymap(), action, window.context_path_of(focus.id())));
}

std::string Kbd::format(const platform::Keystroke& stroke) {
    // The fields are filled by position, so control, alt, shift, platform must stay in the order
    // KeyLabelModifiers declares them.
    const platform::KeyLabelModifiers modifiers{stroke.modifiers.control, stroke.modifiers.alt, stroke.modifiers.shift,
                                                stroke.modifiers.platform};
    return platform::key_label(modifiers, stroke.key);
}

platform::AnyElement Kbd::render(platform::Window& window, platform::App& app) && {
    std::string shown = format(stroke_);
    if (!styled_) return platform::AnyElement(platform::text(std::move(shown)));
    const Theme& theme = Theme::global(app);
    const float rem = window.rem_size();
    platform::Div cap = platform::div().text_color(theme.colors.muted_foreground);
    if (outline_)
        cap = std::move(cap).border(1).border_color(theme.colors.border).bg(theme.tokens.background.background);
    else
        cap = std::move(cap).bg(theme.tokens.muted_background.background);
    cap = std::move(cap)
              .style([&](platform::StyleRefinement& s) {
                  s.padding_top = s.padding_bottom = platform::rems(0.125f);
                  s.padding_left = s.padding_right = platform::rems(0.25f);
                  s.min_width = platform::rems(1.25f);
                  s.text.text_align = platform::TextAlign::center;
                  s.text.line_height = platform::LineHeight{1.0f, true};
                  s.text.font_size = 0.75f * rem;
                  s.text.white_space = platform::WhiteSpace::normal;
                  s.flex_shrink = 0.0f;
              })
              .rounded(theme.radius / 2);
    // The caller's style is merged last so that its values override the defaults set above.
    cap.style().refine(style_);
    return platform::AnyElement(std::move(cap).child(platform::text(std::move(shown))));
}

}  // namespace component
