#pragma once
// A line of text with an optional secondary text (drawn after it, muted), an
// optional search-match highlight (matches in the theme's blue) and masking
// (one bullet per character). Matching ignores case; every run edge falls on
// a character boundary of what is drawn, also where lower-casing changes a
// character's length. A masked label draws only its bullets: the secondary
// colouring and the highlights would not line up with them.
// A render-once component; the caller's style is applied last.

#include "platform/element.hpp"
#include "platform/style.hpp"
#include "platform/text.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class Window;
}

namespace component {

struct HighlightsMatch {
    enum class Kind { Prefix, Anywhere };
    Kind kind = Kind::Anywhere;
    std::string query;

    static HighlightsMatch Prefix(std::string q) { return {Kind::Prefix, std::move(q)}; }
    static HighlightsMatch Anywhere(std::string q) { return {Kind::Anywhere, std::move(q)}; }
};

// A byte range of the displayed text and whether it is a match (else muted).
struct LabelRun {
    std::size_t start = 0;
    std::size_t end = 0;
    bool match = false;
    bool operator==(const LabelRun&) const = default;
};

class Label {
public:
    explicit Label(std::string text) : text_(std::move(text)) {}

    Label secondary(std::string s) && { secondary_ = std::move(s); return std::move(*this); }
    Label masked(bool on) && { masked_ = on; return std::move(*this); }
    Label highlights(HighlightsMatch h) && { highlights_ = std::move(h); return std::move(*this); }
    Label style(platform::StyleRefinement s) && { style_ = std::move(s); return std::move(*this); }
    // Keeps the shaped text in `cache` between frames (see platform::Text::reuse).
    Label reuse(std::shared_ptr<platform::TextLayoutCache> cache) && { cache_ = std::move(cache); return std::move(*this); }

    // The text, or the text, a space and the secondary text.
    std::string full_text() const;
    // What is drawn: the full text, or one bullet per character when masked.
    std::string display_text() const;
    // The coloured ranges of the display text, none empty, in order of kind
    // (the muted secondary part first, then the matches left to right).
    std::vector<LabelRun> runs() const;

    platform::AnyElement render(platform::Window& window, platform::App& app) &&;
    platform::AnyElement into_element() && { return platform::component(std::move(*this)); }

private:
    platform::StyleRefinement style_;
    std::string text_;
    std::optional<std::string> secondary_;
    std::optional<HighlightsMatch> highlights_;
    std::shared_ptr<platform::TextLayoutCache> cache_;
    bool masked_ = false;
};

}  // namespace component
