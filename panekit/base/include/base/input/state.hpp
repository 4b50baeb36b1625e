#pragma once
// The state entity behind every text field: a single-line input, a text area
// or a code editor, one generic type over a mode. It owns the editing core, the
// focus handle, the cursor blink and its subscriptions, and connects the core
// to its entity: events, repaints, the blink pause and the clipboard.
//
// Every edit runs inside an update of the entity: `edit(cx, f)` hands the core
// to `f` with the entity's context bound, so the core's effects reach the UI.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/input/blink_cursor.hpp"
#include "base/input/input_core.hpp"
#include "base/input/display_row_layout.hpp"
#include "base/input/auto_scroll.hpp"
#include "base/input/pointer.hpp"
#include "base/input/text_geometry.hpp"
#include "base/input/text_view.hpp"
#include "platform/app.hpp"
#include "platform/focus.hpp"
#include "platform/input_handler.hpp"
#include "platform/numbers.hpp"
#include "platform/services.hpp"
#include "platform/window.hpp"

namespace input {

struct InputMode {
    static constexpr FieldKind kind = FieldKind::SingleLine;
};
struct TextareaMode {
    static constexpr FieldKind kind = FieldKind::Textarea;
};
struct EditorMode {
    static constexpr FieldKind kind = FieldKind::Editor;
};

// Stepping of numeric single-line fields.
struct NumberStep {
    double step = 1.0;
    std::optional<double> min;
    std::optional<double> max;
};

// The snapshot the framed input component reads every render.
struct InputPresentation {
    std::optional<std::string> mask_placeholder;
    platform::FocusHandle focus_handle;
    std::string placeholder;
    bool disabled = false;
    bool read_only = false;
    bool loading = false;
    bool masked = false;
    bool is_code_editor = false;
    bool editor_chrome = false;
    bool show_frame = false;
};

template <class M>
class InputStateHandler;

template <class M>
class InputBaseState final : public InputHost {
public:
    using Cx = platform::Context<InputBaseState<M>>;
    using Handler = InputStateHandler<M>;
    static constexpr FieldKind mode_kind = M::kind;

    // Builds the state inside `App::new_entity`; the window gives the focus and
    // blur listeners and its activation.
    static InputBaseState make(platform::Window& window, Cx& cx) {
        InputBaseState s(&cx.app().text_system());
        s.focus_handle = window.focus_handle();
        s.focus_handle.tab_stop(true);
        s.blink_cursor = cx.app().template new_entity<BlinkCursor>([](BlinkCursor::Cx&) { return BlinkCursor{}; });
        s.searchable = M::kind == FieldKind::Editor;
        auto weak = cx.weak_entity();
        auto blink = s.blink_cursor.downgrade();
        platform::FocusHandle focus = s.focus_handle;
        s.subscriptions_.push_back(
            cx.app().intercept_keystrokes([blink, focus](const platform::Keystroke&, platform::Window& w) {
                if (focus.is_focused(w))
                    (void)blink.update(w.app(), [](BlinkCursor& b, BlinkCursor::Cx& bcx) { b.pause(bcx); });
                return false;
            }));
        s.subscriptions_.push_back(cx.observe(s.blink_cursor, [](InputBaseState&, Cx& c) { c.notify(); }));
        s.subscriptions_.push_back(window.observe_activation([weak, focus](platform::Window& w, platform::App& app) {
            if (platform::detail::window_is_active(w) && focus.is_focused(w))
                (void)weak.update(app, [](InputBaseState& self, Cx& c) { self.start_blink(c); });
        }));
        s.subscriptions_.push_back(window.on_focus(s.focus_handle, [weak](platform::Window&, platform::App& app) {
            (void)weak.update(app, [](InputBaseState& self, Cx& c) {
                self.start_blink(c);
                c.emit(InputEvent::focus());
            });
        }));
        s.subscriptions_.push_back(window.on_blur(s.focus_handle, [weak](platform::Window&, platform::App& app) {
            (void)weak.update(app, [](InputBaseState& self, Cx& c) { self.on_blur(c); });
        }));
        return s;
    }

    InputBaseState(InputBaseState&&) noexcept = default;
    InputBaseState& operator=(InputBaseState&&) noexcept = default;

    // Runs `f(InputCore&)` with the entity's context bound for the core's effects.
    template <class F>
    auto edit(Cx& cx, F&& f) {
        struct Bind {
            InputBaseState& s;
            Cx* saved;
            ~Bind() { s.cx_ = saved; }
        } bind{*this, cx_};
        cx_ = &cx;
        core_.set_host(this);
        return f(core_);
    }

    const InputCore& core() const { return core_; }

    // ---- builders and setters
    InputBaseState&& with_placeholder(std::string text) && {
        placeholder = std::move(text);
        return std::move(*this);
    }
    InputBaseState&& with_default_value(std::string_view value) && {
        core_.default_value(value);
        return std::move(*this);
    }
    void set_value(std::string_view value, Cx& cx) {
        edit(cx, [&](InputCore& c) { c.set_value(value); });
        view.pending_scroll = ScrollOffset{0, 0};
    }
    void set_loading(bool on, Cx& cx) {
        loading = on;
        cx.notify();
    }
    std::string unmask_value() const { return core_.unmask_value(); }
    InputPresentation presentation() const {
        InputPresentation p;
        p.mask_placeholder = core_.mask_pattern.placeholder();
        p.focus_handle = focus_handle;
        p.placeholder = placeholder;
        p.disabled = core_.disabled;
        p.read_only = core_.read_only;
        p.loading = loading;
        p.masked = core_.masked;
        p.is_code_editor = p.editor_chrome = M::kind == FieldKind::Editor;
        p.show_frame = show_frame;
        return p;
    }
    InputCore& configure() { return core_; }  // flags and masks, before or between edits
    // The text element lays out and stores its frame through these.
    InputCore& core_mut() {
        core_.set_host(this);
        return core_;
    }

    // Enter of a single-line field: never edits; the key event propagates.
    void enter_single_line(bool secondary, bool shift, Cx& cx) {
        core_.undo_manager.break_transaction_coalescing();
        cx.app().propagate();
        cx.emit(InputEvent::press_enter(secondary, shift));
    }

    // The blur steps.
    void on_blur(Cx& cx) {
        core_.undo_manager.break_transaction_coalescing();
        (void)blink_cursor.update(cx.app(), [](BlinkCursor& b, BlinkCursor::Cx& bcx) { b.stop(bcx); });
        if (M::kind == FieldKind::SingleLine && core_.mask_pattern.is_number() && number_step &&
            (number_step->min || number_step->max)) {
            if (auto v = platform::numbers::parse_f64(unmask_value())) {
                std::optional<double> bound;
                if (number_step->min && *v < *number_step->min) bound = number_step->min;
                else if (number_step->max && *v > *number_step->max) bound = number_step->max;
                if (bound) {
                    std::string text = platform::numbers::format_f64(*bound);
                    if (core_.is_valid_input(text))
                        edit(cx, [&](InputCore& c) {
                            c.replace_text_in_range_silent(Utf16Range{0, c.text.utf16_len()}, text);
                        });
                }
            }
        }
        cx.emit(InputEvent::blur());
        cx.notify();
    }

    // ---- the input view (defined with the view, for the three modes)
    platform::AnyElement render(platform::Window& window, Cx& cx);
    void on_mouse_down(const platform::MouseDownEvent& event, platform::Window& window, Cx& cx);
    void on_mouse_up(const platform::MouseUpEvent& event, platform::Window& window, Cx& cx);
    void on_mouse_move(const platform::MouseMoveEvent& event, platform::Window& window, Cx& cx);
    void on_scroll_wheel(const platform::ScrollWheelEvent& event, platform::Window& window, Cx& cx);
    // Window-wide while the text element is drawn: a drag keeps selecting
    // outside the input, a release anywhere ends the gesture.
    void on_window_drag(const platform::MouseMoveEvent& event, platform::Window& window, Cx& cx);
    void on_window_mouse_up(const platform::MouseUpEvent& event, platform::Window& window, Cx& cx);
    HitResult resolve_mouse_position(platform::Point point) const;
    // The scroll offset clamped to the content (none: keep that axis); true when it changed.
    bool update_scroll_offset(std::optional<platform::Point> offset, Cx& cx);

    // ---- pointer gestures
    PointerGesture pointer;
    AutoScroll auto_scroll;
    bool right_click_menu = true;
    // Installed by the component layer to show the input's context menu.
    std::shared_ptr<RightClickHandler> right_click_handler;
    // Code editor: the diagnostic under the pointer, for the diagnostic popover.
    std::shared_ptr<const DiagnosticEntry> hovered_diagnostic;

    // ---- fields of the text element and the framed component
    platform::FocusHandle focus_handle;
    platform::Entity<BlinkCursor> blink_cursor;
    std::string placeholder;
    std::optional<NumberStep> number_step = NumberStep{};
    // What the text element reads and writes: layout mode, display map, style,
    // decorations, the last layout and the scroll position.
    TextViewState view;
    bool loading = false;
    bool searchable = false;
    bool replace_enabled = true;
    bool show_frame = false;
    bool submit_on_enter = false;

    // ---- InputHost
    void emit(const InputEvent& e) override {
        if (cx_) cx_->emit(e);
    }
    void notify() override {
        if (cx_) cx_->notify();
    }
    void pause_blink() override {
        if (cx_) (void)blink_cursor.update(cx_->app(), [](BlinkCursor& b, BlinkCursor::Cx& bcx) { b.pause(bcx); });
    }
    // The restored offset holds until the next paint; folds are the display map's.
    void restore_view(const UndoView& saved) override { input::restore_view(view, saved); }
    // The display map follows every replaced range once it has wrapped the text.
    void on_item_edited(const Rope& before, ByteRange range, std::string_view inserted, const Rope& after) override {
        DisplayMap& map = view.map();
        if (!map.is_prepared()) return;
        map.adjust_folds_for_edit(before, range, inserted);
        map.on_text_changed(after, range, inserted);
    }
    void scroll_to(std::size_t offset, ScrollHint hint, bool with_padding) override {
        if (scroll_to_with_padding(core_, view, offset, hint, with_padding) && cx_) cx_->notify();
    }
    const RowLayout* row_layout() const override {
        row_layout_.emplace(view, core_.text);
        return &*row_layout_;
    }
    std::optional<ClipboardItem> read_clipboard() override {
        if (!cx_ || !cx_->app().services().clipboard) return std::nullopt;
        auto text = cx_->app().services().clipboard->read_text();
        if (!text) return std::nullopt;
        return ClipboardItem{std::move(text)};
    }
    void write_clipboard(std::string text) override {
        if (cx_ && cx_->app().services().clipboard) cx_->app().services().clipboard->write_text(std::move(text));
    }

private:
    explicit InputBaseState(platform::TextSystem* text_system) : view(text_system), core_(M::kind) {}
    void start_blink(Cx& cx) {
        (void)blink_cursor.update(cx.app(), [](BlinkCursor& b, BlinkCursor::Cx& bcx) { b.start(bcx); });
    }

    InputCore core_;
    std::vector<platform::Subscription> subscriptions_;
    mutable std::optional<DisplayRowLayout> row_layout_;
    Cx* cx_ = nullptr;
};

// The platform's input-method interface over an input entity: every call runs
// as an update of the entity.
template <class M>
class InputStateHandler final : public platform::InputHandler {
public:
    InputStateHandler(platform::App& app, platform::Entity<InputBaseState<M>> entity)
        : app_(app), entity_(std::move(entity)) {}

    std::optional<std::string> text_for_range(platform::Utf16Range range,
                                              std::optional<platform::Utf16Range>* adjusted) override {
        // A masked input never hands its text out.
        if (entity_.read(app_).core().masked) return std::nullopt;
        return run([&](InputCore& c) {
            Utf16Range got;
            std::string text = c.text_for_range({range.start, range.end}, &got);
            if (adjusted) *adjusted = platform::Utf16Range{got.start, got.end};
            return text;
        });
    }
    std::optional<platform::Utf16Selection> selected_text_range(bool) override {
        return run([](InputCore& c) {
            auto r = c.selected_text_range();
            return platform::Utf16Selection{{r.start, r.end}, false};
        });
    }
    std::optional<platform::Utf16Range> marked_text_range() override {
        return run([](InputCore& c) -> std::optional<platform::Utf16Range> {
            auto r = c.marked_text_range();
            if (!r) return std::nullopt;
            return platform::Utf16Range{r->start, r->end};
        });
    }
    void unmark_text() override {
        run([](InputCore& c) { c.unmark_text(); });
    }
    void replace_text_in_range(std::optional<platform::Utf16Range> range, std::string_view text) override {
        run([&](InputCore& c) {
            c.silent_replace_text = false;
            c.replace_text_in_range(convert(range), text);
        });
    }
    void replace_and_mark_text_in_range(std::optional<platform::Utf16Range> range, std::string_view text,
                                        std::optional<platform::Utf16Range> selected) override {
        run([&](InputCore& c) { c.replace_and_mark_text_in_range(convert(range), text, convert(selected)); });
    }
    // Geometry comes from the last painted layout, which the text element keeps;
    // without one there is no answer.
    std::optional<platform::Bounds> bounds_for_range(platform::Utf16Range range) override {
        const auto& s = entity_.read(app_);
        return input::bounds_for_range(s.core(), s.view, Utf16Range{range.start, range.end});
    }
    std::optional<std::size_t> character_index_for_point(platform::Point point) override {
        const auto& s = entity_.read(app_);
        return input::character_index_for_point(s.core(), s.view, point);
    }
    bool accepts_text_input() override {
        const InputCore& c = entity_.read(app_).core();
        return !c.disabled && !c.read_only;
    }
    // A masked input keeps the input method off, so no composed text passes through it.
    bool is_masked() override { return entity_.read(app_).core().masked; }

private:
    static std::optional<Utf16Range> convert(std::optional<platform::Utf16Range> r) {
        if (!r) return std::nullopt;
        return Utf16Range{r->start, r->end};
    }
    template <class F>
    auto run(F&& f) {
        return entity_.update(app_, [&](InputBaseState<M>& s, typename InputBaseState<M>::Cx& cx) {
            return s.edit(cx, f);
        });
    }

    platform::App& app_;
    platform::Entity<InputBaseState<M>> entity_;
};

}  // namespace input
