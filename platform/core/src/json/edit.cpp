// Edits of JSON-with-comments text in place.
#include "platform/json_edit.hpp"

#include "platform/json.hpp"

#include <algorithm>
#include <cctype>
#include <functional>

namespace platform::json {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Past white space and "//" comments.
std::size_t skip_filler(std::string_view s, std::size_t i) {
    while (i < s.size()) {
        const char c = s[i];
        if (is_blank(c) || c == '\n') {
            ++i;
        } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '/') {
            const std::size_t lf = s.find('\n', i);
            // Stops on the line feed itself, which the blank branch then takes; a comment on the
            // last line runs to the end of the text.
            i = lf == std::string_view::npos ? s.size() : lf;
        } else {
            break;
        }
    }
    return i;
}

// Recursive descent that records where each value starts and ends, as byte offsets, instead of
// decoding it; only keys are decoded. The cursor `i` is shared by the methods: on success it
// stands just past what was read, and after a failure the whole scan is given up. The scanned text
// must outlive the scanner.
class Scanner {
public:
    explicit Scanner(std::string_view s) : s_(s) {}

    std::optional<TextSpan> value(std::size_t& i, int depth) {
        // Bounds the recursion so that deep nesting fails instead of exhausting the stack. The top
        // value has depth 0 and the deepest accepted one 128.
        if (depth > 128) return std::nullopt;
        i = skip_filler(s_, i);
        if (i >= s_.size()) return std::nullopt;
        TextSpan span;
        span.start = i;
        const char c = s_[i];
        if (c == '{') {
            span.kind = TextSpan::Kind::object;
            if (!object(i, span, depth)) return std::nullopt;
        } else if (c == '[') {
            span.kind = TextSpan::Kind::array;
            if (!array(i, span, depth)) return std::nullopt;
        } else if (c == '"') {
            if (!string(i)) return std::nullopt;
        } else {
            // Numbers, true, false and null are taken as one run of characters without checking
            // their grammar. An empty run means that the character cannot begin a value.
            const std::size_t from = i;
            while (i < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[i])) || s_[i] == '-' || s_[i] == '+' ||
                                     s_[i] == '.'))
                ++i;
            if (i == from) return std::nullopt;
        }
        span.end = i;
        return span;
    }

private:
    bool string(std::size_t& i) {
        ++i;
        while (i < s_.size() && s_[i] != '"') {
            if (static_cast<unsigned char>(s_[i]) < 0x20) return false;
            // An escape steps over two characters so that \" does not end the string. A backslash
            // ending the text puts `i` past the size, which the test after the loop catches.
            i += s_[i] == '\\' ? 2 : 1;
        }
        if (i >= s_.size()) return false;
        ++i;
        return true;
    }

    bool object(std::size_t& i, TextSpan& span, int depth) {
        ++i;
        i = skip_filler(s_, i);
        if (i < s_.size() && s_[i] == '}') {
            ++i;
            return true;
        }
        while (true) {
            i = skip_filler(s_, i);
            if (i >= s_.size() || s_[i] != '"') return false;
            MemberSpan member;
            member.key_start = i;
            if (!string(i)) return false;
            auto key = parse(s_.substr(member.key_start, i - member.key_start));
            if (!key.ok() || !key->is_string()) return false;
            member.key = key->get<std::string>();
            i = skip_filler(s_, i);
            if (i >= s_.size() || s_[i] != ':') return false;
            ++i;
            auto v = value(i, depth + 1);
            if (!v) return false;
            // A member gets exactly one value, which is what allows value.front() without a check
            // elsewhere.
            member.value.push_back(std::move(*v));
            span.members.push_back(std::move(member));
            i = skip_filler(s_, i);
            // After a comma the loop demands another key, so a trailing comma fails the scan.
            if (i < s_.size() && s_[i] == ',') {
                ++i;
                continue;
            }
            if (i < s_.size() && s_[i] == '}') {
                ++i;
                return true;
            }
            return false;
        }
    }

    bool array(std::size_t& i, TextSpan& span, int depth) {
        ++i;
        i = skip_filler(s_, i);
        if (i < s_.size() && s_[i] == ']') {
            ++i;
            return true;
        }
        while (true) {
            // A closing bracket cannot begin a value, so [1,] fails here.
            auto v = value(i, depth + 1);
            if (!v) return false;
            span.elements.push_back(std::move(*v));
            i = skip_filler(s_, i);
            if (i < s_.size() && s_[i] == ',') {
                ++i;
                continue;
            }
            if (i < s_.size() && s_[i] == ']') {
                ++i;
                return true;
            }
            return false;
        }
    }

    std::string_view s_;
};

std::size_t line_start(std::string_view s, std::size_t pos) {
    // Searching from pos - 1 leaves a line feed at `pos` to the line it ends. At 0 the subtraction
    // would wrap, hence the separate case.
    const std::size_t lf = pos == 0 ? std::string_view::npos : s.rfind('\n', pos - 1);
    return lf == std::string_view::npos ? 0 : lf + 1;
}

// The blanks before `pos` when nothing else precedes it on its line.
std::optional<std::string> indent_before(std::string_view s, std::size_t pos) {
    const std::size_t from = line_start(s, pos);
    std::string_view before = s.substr(from, pos - from);
    // An item at column 0 gives an empty string, not nullopt; callers take nullopt to mean that
    // something else precedes the item on its line.
    if (!std::all_of(before.begin(), before.end(), [](char c) { return c == ' ' || c == '\t'; })) return std::nullopt;
    return std::string(before);
}

// The end of the line holding `pos`: its "\n" (a "\r" before it stays in the line), or the text's end.
std::size_t line_end(std::string_view s, std::size_t pos) {
    const std::size_t lf = s.find('\n', pos);
    if (lf == std::string_view::npos) return s.size();
    // With `pos` on the line feed itself, the CR lies before `pos`, and the result must not fall
    // behind it.
    return lf > pos && s[lf - 1] == '\r' ? lf - 1 : lf;
}

// The line break the text uses: CR LF where its first line ends so, else LF.
std::string_view line_break(std::string_view s) {
    const std::size_t lf = s.find('\n');
    return lf != std::string_view::npos && lf > 0 && s[lf - 1] == '\r' ? "\r\n" : "\n";
}

// Pretty text of `value` whose lines after the first start with `indent`,
// broken as the text around it is.
std::optional<std::string> value_text(const Value& value, std::string_view indent, std::string_view eol) {
    auto written = write_pretty(value);
    if (!written.ok()) return std::nullopt;
    std::string out;
    // The first line gets no indent because it continues existing text, such as a key and its
    // colon. Later lines keep the indentation write_pretty gave them, with `indent` in front.
    for (char c : *written) {
        if (c != '\n') {
            out += c;
            continue;
        }
        out += eol;
        out += indent;
    }
    return out;
}

std::string member_text(std::string_view key, const std::string& value) {
    // Written as a JSON string so that quotes and backslashes in the key are escaped: key a with
    // value 1 gives `"a": 1`.
    auto k = write_pretty(Value(std::string(key)));
    return (k.ok() ? *k : std::string("\"\"")) + ": " + value;
}

// Nothing but blanks and perhaps a comment from `pos` to the end of its line.
bool rest_of_line_is_filler(std::string_view s, std::size_t pos) {
    const std::size_t end = line_end(s, pos);
    std::string_view rest = s.substr(pos, end - pos);
    std::size_t i = 0;
    while (i < rest.size() && is_blank(rest[i])) ++i;
    return i == rest.size() || rest.substr(i, 2) == "//";
}

// The first "," after `pos`, past filler.
std::optional<std::size_t> comma_after(std::string_view s, std::size_t pos) {
    // Filler includes line breaks and comments, so a comma on a later line is found too.
    const std::size_t i = skip_filler(s, pos);
    if (i < s.size() && s[i] == ',') return i;
    return std::nullopt;
}

// Adds `entry` (a member or an element) to a container whose items are
// `items` (start, end of each), closed by the byte just before `close_end`.
std::string add_entry(std::string_view s, std::size_t open, std::size_t close_end,
                      const std::vector<std::pair<std::size_t, std::size_t>>& items,
                      const std::function<std::optional<std::string>(std::string_view indent)>& entry) {
    std::string out(s);
    if (items.empty()) {
        // The indentation the opening line starts with, one level deeper inside.
        const std::string open_indent = [&] {
            const std::size_t from = line_start(s, open);
            std::size_t n = from;
            while (n < open && (s[n] == ' ' || s[n] == '\t')) ++n;
            return std::string(s.substr(from, n - from));
        }();
        // There is no item to copy the indentation from, so one level is taken as two blanks.
        const std::string inner = open_indent + "  ";
        auto text = entry(inner);
        if (!text) return out;
        const std::size_t close = close_end - 1;
        const bool same_line = s.substr(open, close - open).find('\n') == std::string_view::npos;
        const std::string eol(line_break(s));
        std::string insert = eol + inner + *text;
        // `{}` needs a line break before its closing brace as well. A container already spread
        // over lines has one, and the new item goes in ahead of it.
        if (same_line) insert += eol + open_indent;
        out.insert(open + 1, insert);
        return out;
    }
    const auto [last_start, last_end] = items.back();
    const std::size_t close = close_end - 1;
    auto indent = indent_before(s, last_start);
    // `[1, 2]` grows to `[1, 2, 3]`. This also covers a last item that starts its own line but has
    // the closing bracket behind it on that line.
    if (!indent || s.substr(last_end, close - last_end).find('\n') == std::string_view::npos) {
        // Items on the closing line: the new one joins them there.
        auto text = entry(indent.value_or(""));
        if (!text) return out;
        out.insert(last_end, ", " + *text);
        return out;
    }
    auto text = entry(*indent);
    if (!text) return out;
    // After the last item's line, a comment ending it included.
    const std::size_t at = line_end(s, last_end);
    // The later position is filled first, since inserting at `last_end` would shift `at`. The
    // comma goes right behind the last item, ahead of any comment there, which would otherwise
    // swallow it.
    out.insert(at, std::string(line_break(s)) + *indent + *text);
    out.insert(last_end, ",");
    return out;
}

// Removes the item [start, end) of a container: with its line when it stands
// alone there, and with one comma (its own, else the one before it).
std::string remove_entry(std::string_view s, std::size_t start, std::size_t end, std::optional<std::size_t> previous_end,
                         bool last) {
    // The last item has no comma of its own, so the one after its predecessor must go, or a
    // trailing comma would be left. A sole item has neither.
    std::optional<std::size_t> own_comma = last ? std::nullopt : comma_after(s, end);
    std::optional<std::size_t> comma_before = last && previous_end ? comma_after(s, *previous_end) : std::nullopt;
    std::size_t from = start;
    std::size_t to = own_comma ? *own_comma + 1 : end;
    std::string out(s);
    // An empty indentation still counts as standing alone, since the optional is tested and not
    // its text. The item may span several lines, and a comment ending its last line goes with it.
    if (indent_before(s, start) && rest_of_line_is_filler(s, to)) {
        from = line_start(s, start);
        to = line_end(s, to);
        // line_end stops before the line break, so CR and LF are taken here; otherwise an empty
        // line would remain.
        if (to < s.size() && s[to] == '\r') ++to;
        if (to < s.size() && s[to] == '\n') ++to;
        out.erase(from, to - from);
        // The comma stands on an earlier line than the item, so its offset still holds after the
        // erase above.
        if (comma_before && *comma_before < from) out.erase(*comma_before, 1);
        return out;
    }
    // Among others on its line.
    if (own_comma) {
        while (to < s.size() && (s[to] == ' ' || s[to] == '\t')) ++to;
    } else if (comma_before) {
        from = *comma_before;
    }
    // From `[1, 2, 3]`, removing 2 takes its own comma and the blank after it and leaves `[1, 3]`;
    // removing 3 starts at the comma after 2 and leaves `[1, 2]`.
    out.erase(from, to - from);
    return out;
}

// After the removal that made `text` into `out`: a container [open, end) of
// `text` left with nothing but white space inside closes up ("[]", "{}").
std::string close_up_if_empty(std::string out, std::string_view text, std::size_t open, std::size_t end) {
    // The closing byte moved left by as many bytes as the removal took: `[1]` cut to `[]` gives 3
    // - 1 - 1 = 1. This holds only because the removal lay wholly inside the container.
    const std::size_t close = end - 1 - (text.size() - out.size());
    const std::string_view inside = std::string_view(out).substr(open + 1, close - open - 1);
    // A comment left inside is not white space, so it keeps the container as it is.
    if (std::all_of(inside.begin(), inside.end(), [](char c) { return is_blank(c) || c == '\n'; }))
        out.erase(open + 1, close - open - 1);
    return out;
}

}  // namespace

// The first match wins when a key occurs twice. The pointer leads into this span and is good only
// while its members stay unchanged.
const TextSpan* TextSpan::member(std::string_view key) const {
    for (const MemberSpan& m : members)
        if (m.key == key) return &m.value.front();
    return nullptr;
}

// Offsets in the result belong to `text` as passed in, so after an edit the new text has to be
// scanned again before the next one.
std::optional<TextSpan> scan_text(std::string_view text) {
    Scanner scanner(text);
    std::size_t i = 0;
    auto span = scanner.value(i, 0);
    if (!span) return std::nullopt;
    // Anything but white space and comments after the top value fails the scan.
    if (skip_filler(text, i) != text.size()) return std::nullopt;
    return span;
}

// `object` must come from a scan of this same `text`. If the value cannot be written, the text
// comes back unchanged.
std::string set_member(std::string_view text, const TextSpan& object, std::string_view key, const Value& value) {
    for (const MemberSpan& m : object.members) {
        if (m.key != key) continue;
        const TextSpan& v = m.value.front();
        // Only the bytes of the value are replaced, so the key, the comma and nearby comments
        // stay. Later lines of the new value align with the key when it begins its line.
        auto replaced = value_text(value, indent_before(text, m.key_start).value_or(""), line_break(text));
        std::string out(text);
        if (replaced) out.replace(v.start, v.end - v.start, *replaced);
        return out;
    }
    std::vector<std::pair<std::size_t, std::size_t>> items;
    // An item runs from the opening quote of its key to the end of its value.
    for (const MemberSpan& m : object.members) items.emplace_back(m.key_start, m.value.front().end);
    return add_entry(text, object.start, object.end, items, [&](std::string_view indent) -> std::optional<std::string> {
        auto v = value_text(value, indent, line_break(text));
        if (!v) return std::nullopt;
        return member_text(key, *v);
    });
}

std::string remove_member(std::string_view text, const TextSpan& object, std::size_t index) {
    // An index past the end changes nothing.
    if (index >= object.members.size()) return std::string(text);
    const MemberSpan& m = object.members[index];
    std::optional<std::size_t> previous_end;
    if (index > 0) previous_end = object.members[index - 1].value.front().end;
    // The old text and offsets go along with the new text, because the closing byte's new place is
    // worked out from the difference in length.
    return close_up_if_empty(
        remove_entry(text, m.key_start, m.value.front().end, previous_end, index + 1 == object.members.size()), text,
        object.start, object.end);
}

// Elements have no key, so the value's text alone is the new entry; placement follows the same
// rules as for members.
std::string append_element(std::string_view text, const TextSpan& array, const Value& value) {
    std::vector<std::pair<std::size_t, std::size_t>> items;
    for (const TextSpan& e : array.elements) items.emplace_back(e.start, e.end);
    return add_entry(text, array.start, array.end, items,
                     [&](std::string_view indent) { return value_text(value, indent, line_break(text)); });
}

std::string remove_element(std::string_view text, const TextSpan& array, std::size_t index) {
    if (index >= array.elements.size()) return std::string(text);
    const TextSpan& e = array.elements[index];
    // Stays empty for the first element, which has no comma before it.
    std::optional<std::size_t> previous_end;
    if (index > 0) previous_end = array.elements[index - 1].end;
    return close_up_if_empty(remove_entry(text, e.start, e.end, previous_end, index + 1 == array.elements.size()),
                             text, array.start, array.end);
}

namespace {

// The object reached from the text's top-level object through `path`.
std::optional<TextSpan> object_at(std::string_view text, const std::vector<std::string>& path) {
    auto span = scan_text(text);
    if (!span || span->kind != TextSpan::Kind::object) return std::nullopt;
    TextSpan at = std::move(*span);
    for (const std::string& key : path) {
        const TextSpan* next = at.member(key);
        if (!next || next->kind != TextSpan::Kind::object) return std::nullopt;
        // `next` points into `at`, so it is copied out before the assignment destroys what it
        // points to.
        TextSpan copy = *next;
        at = std::move(copy);
    }
    return at;
}

// Edits `text` member by member, so members that need no change keep their layout and comments.
// `path` holds the keys from the top object down to the one in hand. False means the text could
// not be scanned or `path` did not lead to an object; earlier edits are then still in `text`.
bool patch_into(std::string& text, std::vector<std::string>& path, const Value& current, const Value& target) {
    for (const auto& [key, wanted] : target.items()) {
        const bool known = current.is_object() && current.contains(key);
        // Compared with `current`, not with the text, so a member the text lacks is not written
        // out while its value stays equal.
        if (known && current.at(key) == wanted) continue;
        // Looked up again for each change, because every edit moves the offsets after it.
        auto object = object_at(text, path);
        if (!object) return false;
        const TextSpan* there = object->member(key);
        // Goes deeper only where the text, `current` and the target all hold an object. Otherwise
        // the whole value is replaced, along with comments inside it.
        if (there && there->kind == TextSpan::Kind::object && wanted.is_object() && known &&
            current.at(key).is_object()) {
            path.push_back(key);
            const bool ok = patch_into(text, path, current.at(key), wanted);
            // Popped before the result is tested, so `path` is restored on failure too.
            path.pop_back();
            if (!ok) return false;
            continue;
        }
        text = set_member(text, *object, key, wanted);
    }
    // A value the reader knows and the target leaves out (an optional one
    // cleared) goes; members the reader does not know stay.
    if (!current.is_object()) return true;
    for (const auto& [key, was] : current.items()) {
        (void)was;
        if (target.contains(key)) continue;
        auto object = object_at(text, path);
        if (!object) return false;
        for (std::size_t i = 0; i < object->members.size(); ++i) {
            if (object->members[i].key != key) continue;
            // The offsets in `object` are stale after this, so the loop must end here.
            text = remove_member(text, *object, i);
            break;
        }
    }
    return true;
}

}  // namespace

// With `current` {a: 1, b: 2} and `target` {a: 1, b: 3}, only the value of b is rewritten; a
// member c found in the text alone stays.
std::optional<std::string> patch_object_text(std::string_view text, const Value& current, const Value& target) {
    if (!target.is_object()) return std::nullopt;
    auto span = scan_text(text);
    if (!span || span->kind != TextSpan::Kind::object) return std::nullopt;
    std::string out(text);
    std::vector<std::string> path;
    // The edits went into a copy, so a failure halfway discards them and the caller gets nullopt.
    if (!patch_into(out, path, current, target)) return std::nullopt;
    return out;
}

}  // namespace platform::json
