/*
 * Cuts a note into slides in one pass: each line is added both to the open slide and to a copy of
 * the whole text, which is used only when no top-level heading was found.
 */
#include "presentation/slides.hpp"

#include "org_render/prepasses.hpp"

namespace quorvel {

std::vector<std::string> split_into_slides(std::string_view note) {
    // What the note keeps out of its exports is kept out of its presentation.
    const std::string kept = preview::remove_unexported_subtrees(note);
    const std::string_view text = kept;
    std::vector<std::string> slides;
    std::string whole;  // the normalised text, for a note without headings
    std::string current;
    bool current_has_heading = false;
    // Lines gathered without a heading are dropped here, so "intro\n* A\nx" gives the single slide
    // "* A\nx\n". The clear puts the moved-from string back into a known state.
    auto close = [&] {
        if (current_has_heading) slides.push_back(std::move(current));
        current.clear();
        current_has_heading = false;
    };
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
        // Without the `end > at` test, an empty first line would read the character before the
        // text.
        if (end == std::string_view::npos) end = text.size();
        else if (end > at && text[end - 1] == '\r') --end;
        std::string_view line = text.substr(at, end - at);
        at = next;
        bool heading = line.starts_with("* ");
        if (heading) close();
        current_has_heading = current_has_heading || heading;
        current.append(line).push_back('\n');
        whole.append(line).push_back('\n');
    }
    close();
    if (slides.empty()) slides.push_back(std::move(whole));
    return slides;
}

}  // namespace quorvel
