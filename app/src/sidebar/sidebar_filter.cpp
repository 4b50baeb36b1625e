// The folder pane's filter: tag chips and the "Filter…" field.
#include <algorithm>
#include <thread>

#include "notes_index/folder_index.hpp"
#include "platform/app.hpp"
#include "platform/unicode.hpp"
#include "sidebar/sidebar.hpp"
#include "sidebar/tag_filter.hpp"

namespace quorvel {

namespace {

// Shown only while no tag is chosen: the field's placeholder is blanked when a chip goes in and
// set back when the last one leaves.
constexpr const char* placeholder_text = "Filter…";

}  // namespace

// Rebuilds visible_entries from the rows already read, without touching the disk. Whatever changes
// the rows, the open folders, the tags or the text has to call this afterwards.
void Sidebar::apply_tag_filter() {
    // A named empty set lets the choice below yield a reference either way, so the hits are not
    // copied.
    static const std::unordered_set<std::size_t> none;
    // The hits belong to the needle they were searched for. If that was "ab" and the field now
    // gives "abc", they are left out until the new search is in.
    const bool hits_current = !content_needle_.empty() && content_needle_ == filter_needle(filter_text);
    visible_entries = filter_rows(right_entries, expanded, filter_tags, filter_text, file_tags, search_keys_,
                                  hits_current ? content_hits_ : none);
    list_state.state().items_count = visible_entries.size();
}

void Sidebar::search_contents(Cx& cx) {
    const std::string needle = filter_needle(filter_text);
    // Clearing the text drops the task but keeps content_needle_ and its hits, so typing the same
    // needle again can use them without another search.
    if (needle.empty() || needle == content_needle_) {
        if (needle.empty()) {
            content_task_ = platform::Task<void>();
            searching = false;
        }
        return;
    }
    // A longer text matches only where the shorter one did.
    const bool narrowing = !content_needle_.empty() && needle.find(content_needle_) != std::string::npos;
    std::vector<std::pair<std::size_t, Path>> files;
    for (const FileEntry& e : right_entries) {
        if (e.is_dir || (narrowing && !content_hits_.count(e.id))) continue;
        if (auto key = search_keys_.find(e.id); key != search_keys_.end() && key->second.find(needle) != std::string::npos)
            continue;  // shown already
        files.emplace_back(e.id, e.path);
    }
    searching = true;
    // The first function works on its own list of files and its own needle and touches no sidebar
    // member; the second brings the result back through a weak handle.
    content_task_ = cx.app().background(
        [files = std::move(files), needle] {
            // One char per file, not vector<bool>: that packs several flags into a byte, and
            // workers writing neighbouring flags at once would race.
            std::vector<char> hit(files.size(), 0);
            // hardware_concurrency may return 0 when the count is unknown, hence the floor of 2.
            parallel_for(files.size(), std::max(2u, std::thread::hardware_concurrency()),
                         [&](std::size_t i) { hit[i] = content_holds(files[i].second, needle); });
            std::unordered_set<std::size_t> hits;
            for (std::size_t i = 0; i < files.size(); ++i)
                if (hit[i]) hits.insert(files[i].first);
            return hits;
        },
        [weak = cx.weak_entity(), needle](std::unordered_set<std::size_t> hits, platform::App& app) {
            (void)weak.update(app, [&](Sidebar& s, Cx& c) {
                // The text may have changed while the files were read; hits for another needle are
                // dropped.
                if (filter_needle(s.filter_text) != needle) return;
                s.searching = false;
                // Hits and needle change together, before the filter runs, because
                // apply_tag_filter compares the needle to decide whether the hits count.
                s.content_hits_ = std::move(hits);
                s.content_needle_ = needle;
                s.apply_tag_filter();
                c.notify();
            });
        });
}

// For changes the user makes to the filter. Content hits arriving later call apply_tag_filter
// directly, so they don't move the scroll position.
void Sidebar::apply_filter_from_top() {
    apply_tag_filter();
    // Other rows: the first of them at the top, not an offset left by the last list.
    list_state.set_offset({0, 0});
}

// Reads the live field, while filter_text holds what the sidebar last filtered by. Empty when
// there is no field.
std::string Sidebar::filter_field_text(const platform::App& app) const {
    return filter_input ? filter_input->read(app).core().text.to_string() : std::string();
}

std::string Sidebar::filter_placeholder(const platform::App& app) const {
    return filter_input ? filter_input->read(app).placeholder : std::string();
}

void Sidebar::set_filter_placeholder(std::string text, Cx& cx) {
    if (!filter_input) return;
    filter_input->update(cx.app(), [&](FilterInput& s, FilterInput::Cx& icx) {
        if (s.placeholder == text) return;
        s.placeholder = std::move(text);
        icx.notify();
    });
}

void Sidebar::press_tag(const std::string& tag, Cx& cx) {
    if (contains_tag(filter_tags, tag)) {
        std::erase_if(filter_tags, [&](const std::string& t) { return platform::unicode::ascii_iequals(t, tag); });
        if (filter_tags.empty()) set_filter_placeholder(placeholder_text, cx);
        apply_filter_from_top();
    } else {
        add_filter_tag(tag, cx);
    }
    cx.notify();
    // Called whether the press put the tag on or took it off.
    if (on_tag_select) on_tag_select(tag);
}

void Sidebar::add_filter_tag(const std::string& tag, Cx& cx) {
    // One tag at a time: another tag takes the place of the one before.
    if (!contains_tag(filter_tags, tag)) filter_tags = {tag};
    apply_filter_from_top();
    set_filter_placeholder("", cx);
    cx.notify();
}

void Sidebar::remove_filter_tag(const std::string& tag, Cx& cx) {
    std::erase_if(filter_tags, [&](const std::string& t) { return platform::unicode::ascii_iequals(t, tag); });
    apply_filter_from_top();
    if (filter_tags.empty()) set_filter_placeholder(placeholder_text, cx);
    cx.notify();
}

void Sidebar::filter_text_changed(const std::string& text, Cx& cx) {
    // Deleting the last letter of "a" arrives here with filter_was_empty still false, so the chip
    // stays and the flag turns true. Only the next empty change takes the chip.
    if (text.empty() && filter_was_empty && !filter_tags.empty()) {
        // Backspace in a field that was empty already takes the chip.
        filter_tags.pop_back();
        filter_was_empty = filter_tags.empty();
        if (filter_tags.empty()) set_filter_placeholder(placeholder_text, cx);
    } else {
        filter_was_empty = text.empty();
        filter_text = text;
    }
    apply_filter_from_top();
    // Rows matching without a content search are shown at once by the line above; content hits
    // join them later.
    search_contents(cx);
    cx.notify();
}

// Clears one thing per press, the text first and the tags on the next. False means there was
// nothing to clear.
bool Sidebar::filter_escape(Cx& cx) {
    if (filter_field_text(cx.app()).empty() && filter_tags.empty()) return false;
    if (!filter_field_text(cx.app()).empty()) {
        filter_text.clear();
        filter_was_empty = true;
        // No null check is needed: filter_field_text gives a non-empty text only when the field
        // exists.
        filter_input->update(cx.app(), [](FilterInput& s, FilterInput::Cx& icx) { s.set_value("", icx); });
    } else if (!filter_tags.empty()) {
        filter_tags.clear();
        set_filter_placeholder(placeholder_text, cx);
    }
    apply_filter_from_top();
    cx.notify();
    return true;
}

void Sidebar::clear_filter(Cx& cx) {
    filter_tags.clear();
    filter_text.clear();
    filter_was_empty = true;
    if (filter_input) filter_input->update(cx.app(), [](FilterInput& s, FilterInput::Cx& icx) { s.set_value("", icx); });
    set_filter_placeholder(placeholder_text, cx);
    apply_filter_from_top();
    cx.notify();
}

}  // namespace quorvel
