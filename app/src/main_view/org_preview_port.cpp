/*
 * Adapts an OrgPreview entity to the PreviewPort interface. Text, path, font size and accent
 * colour go in through update_content, which hands them to the entity under its update call.
 * Scrolling takes the same way, while focus and the report read the view state that the preview
 * holds. Link clicks travel the other way, from the preview through a shared slot to whichever
 * callback was set last.
 */
#include "main_view/org_preview_port.hpp"

#include "base/text/copy.hpp"
#include "org_render/org_preview.hpp"

#include <string_view>

#include <fmt/format.h>

namespace quorvel {

namespace {

class OrgPreviewPort final : public PreviewPort {
public:
    explicit OrgPreviewPort(platform::App& app) : preview_(preview::OrgPreview::create(app)) {
        // The port's callback may be replaced at any time; the preview keeps one
        // handler that asks whichever is current.
        auto slot = slot_;
        // The handler holds its own share of the slot, not a pointer to the port, so it stays
        // valid even if it outlives the port. While no callback is set the slot is empty, and a
        // click returns false without calling anything.
        preview_.update(app, [&](preview::OrgPreview& p, preview::OrgPreview::Cx&) {
            p.set_on_link_click([slot](const std::string& target, platform::Window& window, platform::App& a) {
                return *slot && (*slot)(target, window, a);
            });
        });
    }

    platform::AnyElement render(platform::Window&, platform::App&) override { return platform::view(preview_); }
    // Assigns into the shared slot rather than replacing the pointer; a new pointer would leave
    // the preview's handler looking at the old callback.
    void set_on_link_click(LinkClick callback) override { *slot_ = std::move(callback); }
    void update_content(std::string text, const std::optional<Path>& file_path, float font_size,
                        platform::Hsla accent_color, platform::App& app) override {
        std::optional<std::string> path;
        if (file_path) path = file_path->string();
        // The lambda captures locals and parameters by reference and moves the text out, so it
        // must run once, before this method returns.
        preview_.update(app, [&](preview::OrgPreview& p, preview::OrgPreview::Cx& cx) {
            p.update_content(std::move(text), path, font_size, accent_color, cx);
        });
    }

    void scroll(Scroll how, platform::App& app) override {
        // The last branch takes every value not named above it, so a new Scroll value would go to
        // the bottom unless it gets its own case.
        const preview::PreviewScroll to = how == Scroll::PageUp     ? preview::PreviewScroll::PageUp
                                          : how == Scroll::PageDown ? preview::PreviewScroll::PageDown
                                          : how == Scroll::Top      ? preview::PreviewScroll::Top
                                                                    : preview::PreviewScroll::Bottom;
        preview_.update(app, [&](preview::OrgPreview& p, preview::OrgPreview::Cx& cx) { p.scroll(to, cx); });
    }

    void focus(platform::Window& window, platform::App& app) override {
        // The focus belongs to the text view inside the preview. has_focus asks the same handle,
        // and the two must stay in step.
        window.focus(preview_.read(app).view_state().read(app).focus_handle());
    }
    bool has_focus(const platform::Window& window, const platform::App& app) const override {
        return preview_.read(app).view_state().read(app).focus_handle().is_focused(window);
    }

    bool continues_below(const platform::App& app) const override {
        // With a scroll of 300, a viewport of 600 and content of 900.4, 900 is not below 899.4, so
        // nothing continues.
        const base::ListState& list = preview_.read(app).view_state().read(app).list_state();
        // A pixel of slack: measured heights are fractional.
        return list.scroll_px() + list.viewport_bounds().size.height < list.content_size().height - 1;
    }

    std::map<std::string, std::string> report_values(const platform::Rope& editor_text,
                                                     platform::App& app) const override {
        const preview::OrgPreview& p = preview_.read(app);
        const base::TextViewState& view = p.view_state().read(app);
        std::map<std::string, std::string> out;
        // Current: the newest text's HTML is the one shown and parsed.
        const bool parsed = !view.parse_pending();
        // Both conditions must hold for "1": the shown generation has caught up with the latest
        // one, and no parse is pending.
        out["preview_current"] = p.shown_generation() == p.generation() && parsed ? "1" : "0";
        out["preview_formulas_pending"] = std::to_string(p.formulas_pending());
        // Compares the editor's text with the text on show, so it turns "0" when the editor has
        // moved ahead of the preview.
        out["preview_synced"] = editor_text == std::string_view(p.shown_text()) ? "1" : "0";
        out["preview_document"] = p.shown_path().value_or("");
        out["preview_blocks"] = std::to_string(view.blocks().size());
        // The text of a short preview, block by block on one line, for the tests.
        std::string shown;
        // Above 200 blocks the text is left out altogether and preview_text is empty.
        if (view.blocks().size() <= 200)
            for (const base::BlockNode* block : view.blocks()) {
                if (!shown.empty()) shown += " | ";
                // A newline inside a block becomes a backslash and an "n", which keeps the report
                // value on one line.
                for (char ch : base::text_by_kind(*block, base::TextKind::Plain))
                    shown += ch == '\n' ? std::string("\\n") : std::string(1, ch);
                // Checked after a whole block is added, so the string can run past 4096 bytes; the
                // substr below makes the final cut.
                if (shown.size() > 4096) break;
            }
        out["preview_text"] = shown.substr(0, 4096);
        out["preview_continues"] = continues_below(app) ? "1" : "0";
        out["preview_scroll"] = std::to_string(static_cast<int>(view.list_state().scroll_px()));
        // Where its scrollbar runs: along the right edge of the list in view.
        const platform::Bounds in_view = view.list_state().viewport_bounds();
        // Order is x, y, width, height, each cut to whole pixels, so a height of 600.7 reads 600.
        out["preview_viewport"] = fmt::format("{},{},{},{}", static_cast<int>(in_view.origin.x),
                                              static_cast<int>(in_view.origin.y), static_cast<int>(in_view.size.width),
                                              static_cast<int>(in_view.size.height));
        return out;
    }

private:
    platform::Entity<preview::OrgPreview> preview_;
    // Allocated here, before the constructor body copies it into the handler, and never null
    // afterwards; only the callback inside may be empty.
    std::shared_ptr<LinkClick> slot_ = std::make_shared<LinkClick>();
};

}  // namespace

std::shared_ptr<PreviewPort> make_org_preview_port(platform::App& app) { return std::make_shared<OrgPreviewPort>(app); }

}  // namespace quorvel
