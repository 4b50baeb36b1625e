#include "org_render/org_preview.hpp"

#include <filesystem>

#include "org_core/link_resolver.hpp"

#include "base/text/link_click.hpp"
#include "base/text/text_view.hpp"
#include "base/theme.hpp"
#include "component/theme/theme.hpp"
#include "org_render/latex_render.hpp"
#include "org_render/preview.hpp"
#include "platform/div.hpp"
#include "platform/log.hpp"
#include "platform/services.hpp"
#include "platform/siphash.hpp"

#include <fmt/format.h>

#include <atomic>
#include <bit>
#include <chrono>
#include <unordered_set>
#include <utility>
#include <cmath>
#include <filesystem>

namespace preview {

namespace {

struct Colors {
    platform::Hsla foreground;
    platform::Hsla background;
};

// The component theme when one is installed, else the base tokens.
Colors theme_colors(const platform::App& app) {
    if (app.has_global<component::Theme>()) {
        const auto& colors = component::Theme::global(app).colors;
        return {colors.foreground, colors.background};
    }
    base::Theme theme = base::Theme::global(app);
    return {theme.tokens.colors.foreground, theme.tokens.colors.background};
}

}  // namespace

std::string hsl_to_hex(const platform::Hsla& color) {
    return fmt::format("{:06x}", color.to_rgba().to_u32() >> 8);
}

std::uint64_t content_digest(std::string_view text, float font_size, std::string_view color_hex,
                             const std::optional<platform::Hsla>& accent, const std::optional<std::string>& base_folder) {
    platform::SipHasher hasher;
    hasher.write_str(text);
    hasher.write_u32_le(std::bit_cast<std::uint32_t>(font_size));
    hasher.write_str(color_hex);
    hasher.write_u64_le(accent ? 1 : 0);
    if (accent)
        for (float part : {accent->h, accent->s, accent->l, accent->a}) hasher.write_u32_le(std::bit_cast<std::uint32_t>(part));
    // The folder decides where images and file links point, so it counts too.
    hasher.write_u64_le(base_folder ? 1 : 0);
    if (base_folder) hasher.write_str(*base_folder);
    return hasher.finish();
}

std::optional<std::string> base_folder_of(const std::optional<std::string>& file_path) {
    if (!file_path) return std::nullopt;
    std::filesystem::path parent = std::filesystem::path(*file_path).parent_path();
    if (parent.empty()) return std::nullopt;
    return parent.string();
}

OrgPreview OrgPreview::make(Cx& cx) {
    OrgPreview p;
    p.view_state_ = base::TextViewState::html("", cx.app());
    p.theme_observer_ = cx.observe_global<component::Theme>([](OrgPreview& self, Cx& c) { self.recolor(c); });
    p.view_observer_ = cx.observe(*p.view_state_, [](OrgPreview& self, Cx& c) { self.finish_jump(c); });
    return p;
}

platform::Entity<OrgPreview> OrgPreview::create(platform::App& app) {
    return app.new_entity<OrgPreview>([](Cx& cx) { return make(cx); });
}

void OrgPreview::set_on_link_click(LinkClickFn handler) {
    link_click_handler_ = handler ? std::make_shared<const LinkClickFn>(std::move(handler)) : nullptr;
}

namespace {

// How long the first round of formula rendering runs before the preview shows
// what it made; each later round runs twice as long, so a note with hundreds
// of new formulas is converted again only a few times.
constexpr auto first_formula_round = std::chrono::milliseconds(1000);

}  // namespace

// What one accepted update converts, shared by its conversion and the rounds
// that fill its formulas in.
struct OrgPreview::Request {
    std::string text;
    std::optional<std::string> path;
    std::optional<std::string> folder;
    std::string color;
    float font_size = 0;
    std::uint64_t generation = 0;
    std::atomic<bool> cancelled{false};
    std::unordered_set<std::string> failed;  // formula keys that could not be rendered
    std::chrono::milliseconds round = first_formula_round;
};

void OrgPreview::update_content(std::string&& text, const std::optional<std::string>& file_path, float font_size,
                                std::optional<platform::Hsla> accent_color, Cx& cx) {
    std::string color = hsl_to_hex(theme_colors(cx.app()).foreground);
    std::optional<std::string> folder = base_folder_of(file_path);
    const std::uint64_t digest = content_digest(text, font_size, color, accent_color, folder);
    if (content_hash_ == digest) return;
    content_hash_ = digest;
    accent_ = accent_color;
    table_stripe_color_.reset();
    if (accent_color) table_stripe_color_ = platform::Hsla{accent_color->h, accent_color->s, accent_color->l, 0.1f};
    // Another note opens at its top once its HTML is ready; until then the
    // last note stays in view, so switching notes never shows an empty pane.
    if (file_path != document_path_) {
        document_path_ = file_path;
        scroll_to_top_ = true;
    }
    auto request = std::make_shared<Request>();
    request->text = std::move(text);
    request->path = file_path;
    request->folder = std::move(folder);
    request->color = std::move(color);
    request->font_size = font_size;
    convert(std::move(request), cx);
}

void OrgPreview::recolor(Cx& cx) {
    if (!request_) return;
    std::string color = hsl_to_hex(theme_colors(cx.app()).foreground);
    if (color == request_->color) return;
    // Formulas and planning icons are drawn in the text colour: the same note
    // is converted again in the new one, the old rendering shown meanwhile.
    auto request = std::make_shared<Request>();
    request->text = request_->text;
    request->path = request_->path;
    request->folder = request_->folder;
    request->color = std::move(color);
    request->font_size = request_->font_size;
    content_hash_ = content_digest(request->text, request->font_size, request->color, accent_, request->folder);
    convert(std::move(request), cx);
}

namespace {

// Two names of one file ("a/../b.org" and "b.org").
bool same_file(const std::string& a, const std::string& b) {
    std::error_code ea, eb;
    const auto ca = std::filesystem::weakly_canonical(a, ea);
    const auto cb = std::filesystem::weakly_canonical(b, eb);
    return !ea && !eb ? ca == cb : a == b;
}

}  // namespace

void OrgPreview::convert(std::shared_ptr<Request> request, Cx& cx) {
    // The newest request wins: an older conversion still running stops at its
    // next stage instead of holding a worker (and the CPU) for seconds.
    if (request_) request_->cancelled.store(true, std::memory_order_relaxed);
    request->generation = ++generation_;
    request_ = request;
    formulas_pending_ = 0;
    auto weak = cx.weak_entity();
    conversion_task_ = cx.app().background(
        [request] {
            return org_to_html_from_caches(request->text, request->folder, request->color, request->font_size,
                                           &request->cancelled, &request->failed);
        },
        [weak, request](CachedHtml html, platform::App& app) {
            (void)weak.update(app, [&](OrgPreview& p, Cx& pcx) { p.apply(request, std::move(html), pcx); });
        });
}

void OrgPreview::apply(const std::shared_ptr<Request>& request, CachedHtml html, Cx& cx) {
    if (generation_ != request->generation || html.cancelled) return;
    const bool to_top = std::exchange(scroll_to_top_, false);
    // A link to a heading of this note brought it here: shown from that heading.
    std::optional<std::string> jump;
    if (to_top && pending_jump_ && request->path && same_file(*request->path, pending_jump_->first))
        jump = pending_jump_->second;
    if (to_top) pending_jump_.reset();
    view_state_->update(cx.app(), [&](base::TextViewState& s, base::TextViewState::Cx& scx) {
        s.set_text(std::move(html.html), scx);
        if (to_top) s.list_state().set_logical_scroll_top({});
    });
    shown_generation_ = request->generation;
    shown_request_ = request;
    // The heading is found in the parsed page: now, or when its parse lands.
    if (jump) {
        jump_after_parse_ = std::move(jump);
        finish_jump(cx);
    }
    formulas_pending_ = html.pending_formulas.size();
    if (html.pending_formulas.empty()) return;
    // Formulas fill in round by round; each round shows what it rendered.
    auto weak = cx.weak_entity();
    const auto round = std::exchange(request->round, request->round * 2);
    conversion_task_ = cx.app().background(
        [request, round, pending = std::move(html.pending_formulas)] {
            render_pending_formulas(pending, latex_render::RENDERER(), request->color, request->font_size,
                                    std::chrono::steady_clock::now() + round, request->failed, &request->cancelled);
            return org_to_html_from_caches(request->text, request->folder, request->color, request->font_size,
                                           &request->cancelled, &request->failed);
        },
        [weak, request](CachedHtml next, platform::App& app) {
            (void)weak.update(app, [&](OrgPreview& p, Cx& pcx) { p.apply(request, std::move(next), pcx); });
        });
}

void OrgPreview::finish_jump(Cx& cx) {
    if (!jump_after_parse_ || view_state_->read(cx.app()).parse_pending()) return;
    const std::string url = std::move(*jump_after_parse_);
    jump_after_parse_.reset();
    scroll_to_link_target(url, cx);
}

void OrgPreview::remember_jump(std::string_view url) {
    pending_jump_.reset();
    if (!url.starts_with("file://")) return;
    const auto [file, search] = link_resolver::split_file_search(url.substr(7));
    if (!search || search->empty()) return;
    pending_jump_.emplace(std::string(file), "org-internal://" + std::string(*search));
}

const std::string& OrgPreview::shown_text() const {
    static const std::string none;
    return shown_request_ ? shown_request_->text : none;
}

std::optional<std::string> OrgPreview::shown_path() const {
    return shown_request_ ? shown_request_->path : std::nullopt;
}

void OrgPreview::follow_link(const std::shared_ptr<const LinkClickFn>& handler, const std::string& target,
                             platform::Window& window, platform::App& app) {
    if (handler && *handler && (*handler)(target, window, app)) return;
    // Declined: the system opens it only when it is a kind of link a document may open.
    if (!base::is_openable_link(target)) {
        platform::log::debug("org_render::preview", "link not opened: {}", target);
        return;
    }
    if (auto& opener = app.services().url_opener) opener->open_url(target);
}

platform::AnyElement OrgPreview::render(platform::Window& window, Cx& cx) {
    platform::App& app = cx.app();
    const Colors colors = theme_colors(app);
    base::TextViewStyle style = base::resolve_text_view_style(std::nullopt, app);
    platform::StyleRefinement table;
    table.background = platform::Background(colors.background);
    style.table = table;
    style.table_background = table_stripe_color_;
    style.local_images = true;

    const float rem = window.rem_size();
    base::TextView view = base::TextView(*view_state_)
                              .style(std::move(style))
                              .selectable(true)
                              .scrollable(true)
                              .refine([rem](platform::StyleRefinement& r) {
                                  r.padding_top = platform::px(rem);
                                  r.padding_bottom = platform::px(rem);
                                  r.padding_left = platform::px(2.5f * rem);
                                  r.padding_right = platform::px(2.5f * rem);
                              });
    view = std::move(view).on_link_click([handler = link_click_handler_, weak = cx.weak_entity()](
                                             const std::string& url, const platform::ClickEvent&, platform::Window& w,
                                             platform::App& a) {
        // The hidden editor may follow it too; what the reader sees is the preview moving.
        (void)weak.update(a, [&](OrgPreview& p, Cx& pcx) {
            p.remember_jump(url);
            p.scroll_to_link_target(url, pcx);
        });
        follow_link(handler, url, w, a);
    });
    return platform::AnyElement(platform::div().size_full().bg(colors.background).child(std::move(view)));
}

}  // namespace preview
