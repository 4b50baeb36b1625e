#pragma once
// `base::TextView`: the element that shows a rich text view state. It wraps a
// state its owner holds, or keeps a Markdown state of its own as keyed element
// state under its id. Every layout it resolves its style (its own, else the
// installed `TextViewDefaults`, else one from the base theme) and its
// code-block highlighter, hands its settings to the state, and lays out the
// state's view with, when scrollable, a scrollbar over the list. It copies the
// window selection on cmd-c, selects all on cmd-a, and after painting joins
// the window-wide selection.
//
// A view is copied by its settings: a copy starts without the frame parts
// (laid-out root, hitbox) of the view it came from, so one description can be
// drawn in any number of frames.
//
// `base::Text` is a text content: a plain string or such an element.
// UI thread only.

#include "base/text/text_view_state.hpp"
#include "platform/element.hpp"
#include "platform/style.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace base {

// The application-wide defaults of rich text views.
struct TextViewDefaults {
    std::optional<TextViewStyle> style;
    CodeBlockHighlighter code_block_highlighter;

    TextViewDefaults with_style(TextViewStyle s) && {
        style = std::move(s);
        return std::move(*this);
    }
    TextViewDefaults with_code_block_highlighter(CodeBlockHighlighterFn f) && {
        code_block_highlighter = std::make_shared<const CodeBlockHighlighterFn>(std::move(f));
        return std::move(*this);
    }
    void install(platform::App& app) &&;
};

// The style a view without its own resolves to: the defaults' one, else one
// built from the base theme.
TextViewStyle resolve_text_view_style(const std::optional<TextViewStyle>& own, const platform::App& app);

class TextView final : public platform::Element {
public:
    using LinkClickFn =
        std::function<void(const std::string& url, const platform::ClickEvent&, platform::Window&, platform::App&)>;

    explicit TextView(platform::Entity<TextViewState> state);
    static TextView markdown(platform::ElementId id, std::string source);

    TextView&& style(TextViewStyle s) && { style_ = std::move(s); return std::move(*this); }
    TextView&& code_block_highlighter(CodeBlockHighlighterFn f) && {
        code_block_highlighter_ = std::make_shared<const CodeBlockHighlighterFn>(std::move(f));
        return std::move(*this);
    }
    // A highlighter the caller keeps: code blocks keep their highlights while
    // the same object is handed in, frame after frame.
    TextView&& code_block_highlighter(CodeBlockHighlighter shared) && {
        code_block_highlighter_ = std::move(shared);
        return std::move(*this);
    }
    TextView&& on_link_click(LinkClickFn f) && {
        link_click_handler_ = std::make_shared<const LinkClickFn>(std::move(f));
        return std::move(*this);
    }
    TextView&& markdown_extensions(std::shared_ptr<const MarkdownExtensions> e) && {
        markdown_extensions_ = std::move(e);
        return std::move(*this);
    }
    TextView&& selectable(bool on) && { selectable_ = on; return std::move(*this); }
    TextView&& scrollable(bool on) && { scrollable_ = on; return std::move(*this); }
    // Padding, size and the rest of the root's layout.
    TextView&& refine(std::function<void(platform::StyleRefinement&)> f) && { f(refinement_); return std::move(*this); }

    // The state shown, once known (for `markdown` after the first layout).
    const std::optional<platform::Entity<TextViewState>>& state() const { return state_; }
    const std::optional<std::string>& source() const { return text_; }
    const platform::ElementId& id() const { return id_; }
    // The source of the document shown: the state's, else (a Markdown view not
    // drawn yet) the source it was given.
    std::string plain_text(const platform::App& app) const;

    platform::LayoutId request_layout(platform::Window& window, platform::App& app) override;
    void prepaint(platform::Bounds bounds, platform::Window& window, platform::App& app) override;
    void paint(platform::Bounds bounds, platform::Window& window, platform::App& app) override;

private:
    explicit TextView(platform::ElementId id) : id_(std::move(id)) {}

    platform::StyleRefinement refinement_;
    std::optional<TextViewStyle> style_;
    platform::ElementId id_;
    std::optional<std::string> text_;
    std::shared_ptr<const MarkdownExtensions> markdown_extensions_ = std::make_shared<const MarkdownExtensions>();
    std::optional<platform::Entity<TextViewState>> state_;
    CodeBlockHighlighter code_block_highlighter_;
    LinkClickHandler link_click_handler_;
    bool selectable_ = true;
    bool scrollable_ = false;

    // What one frame builds; a copy of the view starts without it.
    struct FrameParts {
        platform::AnyElement root;
        selection::ParticipantHitbox hitbox;

        FrameParts() = default;
        FrameParts(const FrameParts&) {}
        FrameParts& operator=(const FrameParts&) { return *this; }
        FrameParts(FrameParts&&) noexcept = default;
        FrameParts& operator=(FrameParts&&) noexcept = default;
    };
    FrameParts frame_;
};

// A text content: a plain string, or a rich text element.
class Text {
public:
    Text(std::string plain) : content_(std::move(plain)) {}
    static Text from(TextView view) { return Text(std::make_shared<TextView>(std::move(view))); }

    // The string itself, or the element's `plain_text`.
    std::string get_text(const platform::App& app) const;
    bool is_element() const { return std::holds_alternative<std::shared_ptr<TextView>>(content_); }
    // The string of a plain content; null for an element.
    const std::string* plain() const { return std::get_if<std::string>(&content_); }
    const std::shared_ptr<TextView>* element() const { return std::get_if<std::shared_ptr<TextView>>(&content_); }

private:
    explicit Text(std::shared_ptr<TextView> view) : content_(std::move(view)) {}
    std::variant<std::string, std::shared_ptr<TextView>> content_;
};

}  // namespace base
