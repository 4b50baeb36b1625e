/*
 * Gives text view state its own display map and a fallback for missing hooks, with helpers that
 * read the time and ring colour from the app.
 */
#include "base/input/text_view.hpp"

#include "base/theme.hpp"
#include "platform/app.hpp"
#include "platform/text_system.hpp"

namespace input {

namespace {
const TextElementHooks& no_hooks() {
    // Static, so the returned reference outlives the call.
    static const TextElementHooks none;
    return none;
}
}  // namespace

TextViewState::TextViewState(platform::TextSystem* text_system)
    : map_(std::make_unique<DisplayMap>(text_system, platform::Font{"Sans", {}, platform::FontStyle::normal, {}},
                                        16.0f)) {
    // Points at the heap object map_ owns, which keeps its address when the unique_ptr is moved.
    display_map = map_.get();
}

TextViewState::TextViewState(TextViewState&&) noexcept = default;
TextViewState& TextViewState::operator=(TextViewState&&) noexcept = default;
TextViewState::~TextViewState() = default;

const TextElementHooks& TextViewState::extras() const { return hooks ? *hooks : no_hooks(); }

Instant view_now(const platform::App& app) {
    return Instant(std::chrono::duration_cast<Instant::duration>(app.clock().now().time_since_epoch()));
}

platform::Hsla focus_ring_color(const platform::App& app) { return base::Theme::global(app).tokens.colors.ring; }

}  // namespace input
