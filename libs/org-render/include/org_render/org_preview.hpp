#pragma once
// `OrgPreview`: the live HTML preview of the Org text being edited. Its owner
// hands it the text, the file, the font size and the accent colour after
// every change; the preview digests what affects the output and, when that
// changed, converts the text to HTML on the background pool and gives the
// result to its rich text view, unless a newer update started meanwhile.
// Typing never waits for it. Another note is shown from its top once its HTML
// is ready; until then the last one stays in view (`shown_path` tells which
// is shown). A change of the theme's text colour converts the note again, for
// the formulas and planning icons drawn in it.
//
// Links: a footnote or internal link scrolls the view to its target; then the
// owner's handler sees every clicked target (the preview's own "org-…://"
// schemes included); a target it declines is opened by the system only when
// the rich text view's allow-list lets it.
//
// UI thread only; the conversion runs with owned copies of its inputs.

#include "base/text/text_view_state.hpp"
#include "org_render/preview.hpp"
#include "platform/color.hpp"
#include "platform/context.hpp"
#include "platform/task.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace preview {

// The colour as six lower-case hexadecimal digits, red first, alpha ignored.
std::string hsl_to_hex(const platform::Hsla& color);

// The digest of everything that changes the preview's HTML.
std::uint64_t content_digest(std::string_view text, float font_size, std::string_view color_hex,
                             const std::optional<platform::Hsla>& accent, const std::optional<std::string>& base_folder);

// The folder a document's links and images resolve against.
std::optional<std::string> base_folder_of(const std::optional<std::string>& file_path);

// The first of the listed blocks holding a link to `url`.
std::optional<std::size_t> block_with_link(const std::vector<const base::BlockNode*>& blocks, std::string_view url);
// The listed block a footnote link ("org-fnote://def/KEY" to the definition,
// "org-fnote://ref/KEY" back to the reference) or an internal link
// ("org-internal://TARGET", blanks as "%20") of the preview points at: the
// block holding the link back, or the heading of the section the target is in
// within `org_text` (the text shown; before the first heading, the top).
std::optional<std::size_t> link_target_block(const std::vector<const base::BlockNode*>& blocks,
                                             std::string_view org_text, std::string_view url);

enum class PreviewScroll { PageUp, PageDown, Top, Bottom };

class OrgPreview {
public:
    using Cx = platform::Context<OrgPreview>;
    // True when the handler took the click.
    using LinkClickFn = std::function<bool(const std::string& target, platform::Window&, platform::App&)>;

    static OrgPreview make(Cx& cx);
    static platform::Entity<OrgPreview> create(platform::App& app);

    void set_on_link_click(LinkClickFn handler);
    // Takes the text over when it converts it (a whole note copied here, on the
    // UI thread, at every change would cost more than the digest); unchanged
    // inputs leave `text` as it was.
    void update_content(std::string&& text, const std::optional<std::string>& file_path, float font_size,
                        std::optional<platform::Hsla> accent_color, Cx& cx);
    platform::AnyElement render(platform::Window& window, Cx& cx);

    // Scrolls the view a page (the height in view less a line) or to an end.
    void scroll(PreviewScroll how, Cx& cx);
    // Scrolls the view so the target of one of its footnote or internal links
    // is at the top (see `link_target_block`); false when it shows none.
    bool scroll_to_link_target(std::string_view url, Cx& cx);
    // A clicked link to a heading of another note ("file:///…/x.org::*Title"):
    // when that note is shown next, it is shown from that heading, not its top.
    void remember_jump(std::string_view url);

    const platform::Entity<base::TextViewState>& view_state() const { return *view_state_; }
    std::optional<std::uint64_t> content_hash() const { return content_hash_; }
    std::uint64_t generation() const { return generation_; }
    std::optional<platform::Hsla> table_stripe_color() const { return table_stripe_color_; }
    // The generation whose HTML the view shows (0: none yet), and how many of
    // its formulas are still being rendered.
    std::uint64_t shown_generation() const { return shown_generation_; }
    std::size_t formulas_pending() const { return formulas_pending_; }
    // The Org text whose HTML the view shows.
    const std::string& shown_text() const;
    // The file of the note whose HTML the view shows (none: nothing shown, or
    // an untitled note).
    std::optional<std::string> shown_path() const;

    // What a click on a link does in the view: the handler, then the allow-listed opener.
    static void follow_link(const std::shared_ptr<const LinkClickFn>& handler, const std::string& target,
                            platform::Window& window, platform::App& app);

private:
    struct Request;
    OrgPreview() = default;
    // Shows a conversion's HTML when its request is still the newest, and
    // starts the next round of its pending formulas.
    void apply(const std::shared_ptr<Request>& request, CachedHtml html, Cx& cx);
    // Scrolls to the remembered heading once the page showing it is parsed.
    void finish_jump(Cx& cx);
    // Converts the text again when the theme's text colour changed.
    void recolor(Cx& cx);
    // Starts the conversion of the newest request.
    void convert(std::shared_ptr<Request> request, Cx& cx);

    std::optional<platform::Entity<base::TextViewState>> view_state_;
    std::optional<std::uint64_t> content_hash_;
    std::uint64_t generation_ = 0;
    std::optional<platform::Task<void>> conversion_task_;
    std::shared_ptr<const LinkClickFn> link_click_handler_;
    std::optional<platform::Hsla> table_stripe_color_;
    std::shared_ptr<Request> request_;        // the newest
    std::shared_ptr<Request> shown_request_;  // the one shown
    std::optional<std::string> document_path_;
    std::optional<platform::Hsla> accent_;
    platform::Subscription theme_observer_;
    bool scroll_to_top_ = false;
    // The note and the internal link whose target it is shown from (see remember_jump).
    std::optional<std::pair<std::string, std::string>> pending_jump_;
    // That link, for when the shown note's page is parsed.
    std::optional<std::string> jump_after_parse_;
    platform::Subscription view_observer_;
    std::uint64_t shown_generation_ = 0;
    std::size_t formulas_pending_ = 0;
};

}  // namespace preview
