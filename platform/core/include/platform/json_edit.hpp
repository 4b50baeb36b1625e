#pragma once
// Edits of a JSON text with "//" comments (settings.json, keymap.json) that
// keep what its writer put there: comments, blank lines, the order of keys
// and the layout of every value the edit does not touch.
//
// `scan_text` maps the text's value to byte spans (objects with their members,
// arrays with their elements); the edits take such a span and return the new
// text, to be scanned again before the next edit. A new value is written in
// the pretty form of `write_pretty`, its lines indented to its place. A text
// the scanner cannot follow (not JSON, more than one value) gives none, and
// the caller writes the whole file instead.

#include "platform/json_fwd.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::json {

struct TextSpan;

struct MemberSpan {
    std::string key;          // decoded
    std::size_t key_start = 0;
    std::vector<TextSpan> value;  // exactly one: the member's value
};

struct TextSpan {
    enum class Kind { object, array, scalar };
    Kind kind = Kind::scalar;
    std::size_t start = 0;  // the first byte of the value
    std::size_t end = 0;    // just after its last byte
    std::vector<MemberSpan> members;  // objects, in text order
    std::vector<TextSpan> elements;   // arrays, in text order

    const TextSpan* member(std::string_view key) const;  // the first member of that key
};

// The spans of the text's one value; none when it is not one value of JSON
// with comments.
std::optional<TextSpan> scan_text(std::string_view text);

// The member set to `value`: replaced where it stands, or added after the last
// member (or into the empty object), indented as its neighbours are.
std::string set_member(std::string_view text, const TextSpan& object, std::string_view key, const Value& value);
// The member removed with the comma and the line it stood on; a container left
// with nothing but white space inside closes up ("{}", "[]").
std::string remove_member(std::string_view text, const TextSpan& object, std::size_t index);
// `value` added after the last element.
std::string append_element(std::string_view text, const TextSpan& array, const Value& value);
// The element removed with its comma and line, the container closed up likewise.
std::string remove_element(std::string_view text, const TextSpan& array, std::size_t index);

// The text with the members of `target` set into its top-level object where
// they differ from `current` (what the text reads as, defaults filled in).
// Changed objects are edited member by member, so comments inside them stay;
// a member `current` has and `target` lacks goes, while members `current` does
// not know (keys the reader skips) stay. New lines break as the text's first
// line does (LF or CR LF). None when the text is no object the scanner can follow.
std::optional<std::string> patch_object_text(std::string_view text, const Value& current, const Value& target);

}  // namespace platform::json
