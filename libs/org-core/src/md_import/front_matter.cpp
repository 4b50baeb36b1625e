// Front matter: turning its lines into Org keyword lines (finding it is
// platform::text::split_front_matter).

#include "md_import/md_tree.hpp"
#include "md_import/text_util.hpp"
#include "platform/text_lines.hpp"

#include <optional>

namespace md_import {
namespace {

using platform::text::line_at;

// Turns the text of front matter into Org keyword lines, in the order of its keys. A loop splits a
// key from its value and writes the pair at once, after joining an array that runs over several
// lines. A key without a value waits as pending, because list items may follow, and is flushed
// when the next key comes or the text ends. Tags take a path of their own, and a key without an
// Org keyword becomes a property.
void write_keyword(std::string& out, const std::string& key, std::string_view value) {
    if (key == "title") {
        out += "#+TITLE: " + std::string(value) + "\n";
    } else if (key == "author") {
        out += "#+AUTHOR: " + std::string(value) + "\n";
    } else if (key == "date") {
        out += "#+DATE: " + std::string(value) + "\n";
    } else if (key == "description") {
        out += "#+DESCRIPTION: " + std::string(value) + "\n";
    } else if (key == "lang" || key == "language") {
        out += "#+LANGUAGE: " + std::string(value) + "\n";
    } else {
        out += "#+PROPERTY: " + key + " " + std::string(value) + "\n";
    }
}

std::string_view unquote(std::string_view value) {
    return trim_char(trim_char(trim(value), '"'), '\'');
}

// Pieces that are empty after unquoting are dropped: "a", "", "b" give ":a:b:". With nothing left,
// no line is written.
void write_tags(std::string& out, const std::vector<std::string_view>& pieces) {
    std::string joined;
    for (std::string_view piece : pieces) {
        piece = unquote(piece);
        if (piece.empty()) continue;
        joined += joined.empty() ? "" : ":";
        joined += piece;
    }
    if (!joined.empty()) out += "#+FILETAGS: :" + joined + ":\n";
}

// An empty value gives one empty piece, which write_tags drops. The pieces are views into the text
// behind `value`.
std::vector<std::string_view> split_commas(std::string_view value) {
    std::vector<std::string_view> pieces;
    std::size_t from = 0;
    while (true) {
        const std::size_t comma = value.find(',', from);
        pieces.push_back(value.substr(from, comma == std::string_view::npos ? std::string_view::npos : comma - from));
        if (comma == std::string_view::npos) return pieces;
        from = comma + 1;
    }
}

// A key whose value is empty may own the "- item" lines below it (a YAML
// list), so it is written once the next key or the end shows its items.
struct PendingKey {
    std::string key;
    std::vector<std::string_view> items;
};

// Does nothing when no key waits. Items "A" and "B" under author give "#+AUTHOR: A, B"; a key
// other than tags that got no items is written with an empty value.
void flush(std::string& out, std::optional<PendingKey>& pending) {
    if (!pending) return;
    if (pending->key == "tags") {
        write_tags(out, pending->items);
    } else {
        std::string value;
        for (std::string_view item : pending->items) {
            item = unquote(item);
            if (item.empty()) continue;
            value += value.empty() ? "" : ", ";
            value += item;
        }
        write_keyword(out, pending->key, value);
    }
    pending.reset();
}

}  // namespace

std::string front_matter_keywords(std::string_view content, FrontMatterStyle style) {
    std::string out;
    std::optional<PendingKey> pending;
    for (std::size_t pos = 0; pos < content.size();) {
        const auto line_info = line_at(content, pos);
        pos = line_info->next;
        const std::string_view line = trim(line_info->text);
        if (line.empty() || line == "---") continue;

        // Tested before the search for a separator, so that "- a: b" under a pending key stays one
        // item.
        if (pending && (line == "-" || line.starts_with("- "))) {
            pending->items.push_back(trim(line.substr(1)));
            continue;
        }
        // TOML sets values with "="; a colon inside a TOML value ("url =
        // "https://...") must not split it.
        std::size_t separator = line.find(':');
        if (style == FrontMatterStyle::Toml) {
            const std::size_t equals = line.find('=');
            // npos is the largest value, so "=" also wins when there is no colon. In `a = "b:c"`
            // the "=" at 2 beats the colon at 6.
            if (equals < separator) separator = equals;
        }
        if (separator == std::string_view::npos) continue;

        // The waiting key goes out before this one, which keeps the source order and leaves
        // `pending` empty.
        flush(out, pending);
        std::string key = platform::unicode::to_lower(trim(line.substr(0, separator)));
        std::string_view value = unquote(line.substr(separator + 1));
        // An array opened on this line may close lines below ("tags = [" ...
        // "]"); its lines join into one value.
        std::string joined;
        if (value.starts_with('[') && value.find(']') == std::string_view::npos) {
            joined = std::string(value);
            // Advances the outer loop's `pos`, so these lines are not read as keys. The lines "[",
            // "a,", "b", "]" join to "[a, b]".
            while (pos < content.size()) {
                const auto next = line_at(content, pos);
                pos = next->next;
                const std::string_view piece = trim(next->text);
                joined += joined.ends_with('[') || piece.starts_with(']') ? "" : " ";
                joined += piece;
                if (piece.find(']') != std::string_view::npos) break;
            }
            value = joined;
        }
        if (value.empty()) {
            pending = PendingKey{std::move(key), {}};
            continue;
        }
        if (key == "tags") {
            std::string_view list = trim(value);
            while (!list.empty() && list.front() == '[') list.remove_prefix(1);
            while (!list.empty() && list.back() == ']') list.remove_suffix(1);
            write_tags(out, split_commas(list));
        } else {
            write_keyword(out, key, value);
        }
    }
    flush(out, pending);
    return out;
}

}  // namespace md_import
