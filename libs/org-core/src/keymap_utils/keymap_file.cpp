// keymap.json: reading, writing and the edits of the keymap page.
#include "org_core/keymap_utils.hpp"
#include "org_core/settings.hpp"

#include "platform/json.hpp"
#include "platform/json_edit.hpp"
#include "platform/unicode.hpp"

#include <algorithm>
#include <functional>
#include <map>

namespace keymap_utils {

// The unnamed Tag parameter carries no data: its type alone picks this record for KeymapSection
// among the overloads.
const platform::json::Record<KeymapSection>& json_record(platform::json::Tag<KeymapSection>);

namespace fs = platform::fs;
namespace json = platform::json;
using platform::Error;
using platform::Result;

// Built on the first call and shared from then on. The context is the optional half of a section,
// so a section without one still reads and stands for the global bindings.
const json::Record<KeymapSection>& json_record(json::Tag<KeymapSection>) {
    static const auto record = json::Record<KeymapSection>("KeymapSection")
                                   .field("context", &KeymapSection::context)
                                   .skip_if_absent()
                                   .field("bindings", &KeymapSection::bindings);
    return record;
}

namespace {

// Two absent contexts are equal, so a global edit touches global sections only. An absent context
// differs from an empty string, and names compare byte for byte: "Input" does not match "input".
bool context_matches(const std::optional<std::string>& section, const std::optional<std::string>& wanted) {
    return section == wanted;
}

}  // namespace

// None when there is no config folder. The editing functions turn that into an error, while the
// template writer just does nothing.
std::optional<Path> keymap_path() {
    auto dir = settings::config_dir();
    if (!dir) return std::nullopt;
    return *dir / "keymap.json";
}

// An existing file is left alone even when it is empty, so the user's text is never replaced here.
// Failures are dropped on purpose: read_sections_from_file takes a missing file as no sections, so
// the template is a convenience and not a need.
void write_keymap_template_if_missing() {
    auto path = keymap_path();
    if (!path || fs::exists(*path)) return;
    (void)fs::create_dir_all(path->parent_path());
    (void)fs::write_atomic(*path, keymap_template());
}

std::string strip_json_comments(std::string_view text) { return json::strip_comments(text); }

// Comments go first, because the JSON reader gets only the cleaned text. A text with nothing left,
// such as the untouched template, counts as an empty list and not as a parse error.
Result<std::vector<KeymapSection>> parse_keymap_sections(std::string_view text) {
    const std::string cleaned = strip_json_comments(text);
    if (platform::unicode::trim(cleaned).empty()) return std::vector<KeymapSection>{};
    auto sections = json::read<std::vector<KeymapSection>>(cleaned);
    if (!sections.ok()) return Error("JSON parse error: " + sections.error().full_message());
    return sections;
}

// A missing or blank file gives an empty list. An error means that the path is unknown, the file
// cannot be read, or its text does not parse as sections.
Result<std::vector<KeymapSection>> read_sections_from_file() {
    auto path = keymap_path();
    if (!path) return Error("Could not determine keymap path");
    if (!fs::exists(*path)) return std::vector<KeymapSection>{};
    auto text = fs::read_to_string(*path);
    if (!text.ok()) return Error("Failed to read keymap: " + text.error().full_message());
    if (platform::unicode::trim(*text).empty()) return std::vector<KeymapSection>{};
    return parse_keymap_sections(*text);
}

namespace {

// The sections as written when the user's text cannot be edited in place:
// keystrokes sorted, so the file reads the same from run to run.
json::Value sections_value(const std::vector<KeymapSection>& sections) {
    json::Value out = json::Value::array();
    for (const KeymapSection& section : sections) {
        json::Value entry = json::Value::object();
        // A global section gets no "context" key at all, rather than a null one.
        if (section.context) entry["context"] = *section.context;
        json::Value bindings = json::Value::object();
        std::map<std::string, std::optional<std::string>> sorted(section.bindings.begin(), section.bindings.end());
        // An absent action is written as null, which disables the keystroke. That differs from
        // leaving the key out, which says nothing about it.
        for (const auto& [keys, action] : sorted) bindings[keys] = action ? json::Value(*action) : json::Value(nullptr);
        entry["bindings"] = std::move(bindings);
        out.push_back(std::move(entry));
    }
    return out;
}

// A missing context and one that is no string both give none, which compares equal to a wanted
// global context. The value is parsed rather than cut out of the text, so quotes and escapes are
// resolved before the comparison.
std::optional<std::string> section_context(std::string_view text, const json::TextSpan& section) {
    const json::TextSpan* context = section.member("context");
    if (!context) return std::nullopt;
    auto value = json::parse(text.substr(context->start, context->end - context->start));
    if (!value.ok() || !value->is_string()) return std::nullopt;
    return value->get<std::string>();
}

// The keystroke set in the first section of the context, in the user's own
// text; none when the text is no array the scanner can follow.
std::optional<std::string> update_in_text(std::string_view text, const std::string& keystroke,
                                          const std::optional<std::string>& action,
                                          const std::optional<std::string>& context) {
    auto sections = json::scan_text(text);
    if (!sections || sections->kind != json::TextSpan::Kind::array) return std::nullopt;
    const json::Value bound = action ? json::Value(*action) : json::Value(nullptr);
    for (const json::TextSpan& section : sections->elements) {
        // The first match wins, as in apply_binding_update. Both must choose the same section, or
        // write_edited finds a difference and falls back to rewriting the whole file.
        if (section.kind != json::TextSpan::Kind::object || section_context(text, section) != context) continue;
        const json::TextSpan* bindings = section.member("bindings");
        // A matching section without bindings gets the whole object with the one keystroke in it,
        // so no second section with the same context is added.
        if (!bindings) return json::set_member(text, section, "bindings", json::Value::object({{keystroke, bound}}));
        if (bindings->kind != json::TextSpan::Kind::object) return std::nullopt;
        return json::set_member(text, *bindings, keystroke, bound);
    }
    // No section has this context: a new one goes at the end of the list, where
    // apply_binding_update puts it too. It passes through sections_value so that it has the same
    // shape as in a full rewrite.
    KeymapSection added;
    added.context = context;
    added.bindings.emplace(keystroke, action);
    return json::append_element(text, *sections, sections_value({added}).front());
}

// The keystroke removed from every section of the context, then every section
// left without bindings, in the user's own text.
std::optional<std::string> remove_in_text(std::string text, const std::string& keystroke,
                                          const std::optional<std::string>& context) {
    // One removal per pass, then the text is scanned again, because the spans hold offsets into
    // the text before the edit. With a single section binding only "a", the first pass removes
    // "a", the second removes the emptied section, and the third changes nothing and ends the
    // loop.
    for (bool changed = true; changed;) {
        changed = false;
        auto sections = json::scan_text(text);
        if (!sections || sections->kind != json::TextSpan::Kind::array) return std::nullopt;
        for (std::size_t i = 0; i < sections->elements.size() && !changed; ++i) {
            const json::TextSpan& section = sections->elements[i];
            if (section.kind != json::TextSpan::Kind::object) continue;
            const json::TextSpan* bindings = section.member("bindings");
            // Missing bindings count as empty, and the context is not looked at. This mirrors
            // apply_binding_removal, which drops empty sections of every context.
            const bool empty = !bindings || (bindings->kind == json::TextSpan::Kind::object && bindings->members.empty());
            if (empty) {
                text = json::remove_element(text, *sections, i);
                changed = true;
                break;
            }
            if (section_context(text, section) != context || bindings->kind != json::TextSpan::Kind::object) continue;
            for (std::size_t m = 0; m < bindings->members.size(); ++m) {
                if (bindings->members[m].key != keystroke) continue;
                text = json::remove_member(text, *bindings, m);
                changed = true;
                // This leaves only the member loop; the "!changed" test in the section loop then
                // ends that one as well, before a stale span is used.
                break;
            }
        }
    }
    return text;
}

// Writes the edited sections: as the user's text edited in place when that
// reads back as `wanted` (comments, order and layout kept); otherwise the
// whole file in a stable order, the old one kept as "keymap.json.bak".
Result<void> write_edited(const Path& path, const std::optional<std::string>& old_text,
                          const std::optional<std::string>& edited, const std::vector<KeymapSection>& wanted) {
    // The text edit is only a proposal: it is used when parsing it gives exactly the wanted
    // sections, in the same order. A slip in the text functions therefore costs the user's layout,
    // never the bindings.
    if (edited) {
        auto reread = parse_keymap_sections(*edited);
        if (reread.ok() && *reread == wanted) {
            // Nothing changed, so the file is not touched, for example when a keystroke that was
            // not bound is removed.
            if (old_text && *edited == *old_text) return platform::success();
            if (auto written = fs::write_atomic(path, *edited); !written.ok())
                return Error("Failed to write keymap: " + written.error().full_message());
            return platform::success();
        }
    }
    // The backup comes before the rewrite, and a failed backup stops the edit with the keymap as
    // it was. A blank file has nothing worth keeping. An earlier backup is replaced.
    if (old_text && !platform::unicode::trim(*old_text).empty()) {
        Path backup = path;
        backup += ".bak";
        if (auto kept = fs::write_atomic(backup, *old_text); !kept.ok())
            return Error("Failed to write keymap: " + kept.error().full_message());
    }
    return write_sections_to_file(wanted);
}

// One edit of the keymap page: the sections read, changed by `change`, and
// the same change made in the user's text by `in_text`.
Result<void> edit_keymap(const std::function<void(std::vector<KeymapSection>&)>& change,
                         const std::function<std::optional<std::string>(std::string)>& in_text) {
    auto path = keymap_path();
    if (!path) return Error("Could not determine keymap path");
    std::optional<std::string> old_text;
    if (fs::exists(*path)) {
        auto text = fs::read_to_string(*path);
        if (!text.ok()) return Error("Failed to read keymap: " + text.error().full_message());
        old_text = std::move(*text);
    }
    std::vector<KeymapSection> sections;
    if (old_text) {
        auto parsed = parse_keymap_sections(*old_text);
        // A file that does not parse ends the edit here, before anything is written, so a user's
        // typing mistake is not overwritten by a click on the keymap page.
        if (!parsed.ok()) return parsed.error();
        sections = std::move(*parsed);
    }
    change(sections);
    std::optional<std::string> edited;
    const std::string base = old_text.value_or("");
    if (platform::unicode::trim(strip_json_comments(base)).empty()) {
        // Comments only (the template): they stay above the new list.
        auto list = json::write_pretty(sections_value(sections), {.final_newline = true});
        // The line feed is added when the last line lacks one; otherwise the list would continue a
        // "//" comment and be read as part of it. An empty file gets just the list.
        if (list.ok()) edited = base + (base.empty() || base.back() == '\n' ? "" : "\n") + *list;
    } else {
        edited = in_text(base);
    }
    (void)fs::create_dir_all(path->parent_path());
    return write_edited(*path, old_text, edited, sections);
}

}  // namespace

// Replaces the whole file and makes no backup itself; write_edited has done that by the time it
// calls this.
Result<void> write_sections_to_file(const std::vector<KeymapSection>& sections) {
    auto path = keymap_path();
    if (!path) return Error("Could not determine keymap path");
    auto text = json::write_pretty(sections_value(sections), {.final_newline = true});
    if (!text.ok()) return Error("Failed to serialize keymap: " + text.error().full_message());
    (void)fs::create_dir_all(path->parent_path());
    if (auto written = fs::write_atomic(*path, *text); !written.ok())
        return Error("Failed to write keymap: " + written.error().full_message());
    return platform::success();
}

// Only the first section of the context is changed, and an existing binding of the keystroke is
// overwritten. An absent action is stored as such and disables the key. Without a matching section
// a new one goes at the end.
void apply_binding_update(std::vector<KeymapSection>& sections, const std::string& keystroke,
                          const std::optional<std::string>& action, const std::optional<std::string>& context) {
    for (KeymapSection& section : sections) {
        if (context_matches(section.context, context)) {
            section.bindings[keystroke] = action;
            return;
        }
    }
    KeymapSection added;
    added.context = context;
    added.bindings.emplace(keystroke, action);
    sections.push_back(std::move(added));
}

// Unlike the update, this goes through every section of the context, since a keystroke left in a
// later one would still be bound. Sections that end up empty are dropped, including ones that were
// empty before.
void apply_binding_removal(std::vector<KeymapSection>& sections, const std::string& keystroke,
                           const std::optional<std::string>& context) {
    for (KeymapSection& section : sections) {
        if (context_matches(section.context, context)) section.bindings.erase(keystroke);
    }
    std::erase_if(sections, [](const KeymapSection& section) { return section.bindings.empty(); });
}

Result<void> rebind_action(const std::string& action, const std::string& old_keystroke,
                           const std::string& new_keystroke, const std::optional<std::string>& context,
                           bool disable_old) {
    return edit_keymap(
        [&](std::vector<KeymapSection>& sections) {
            // The old keystroke goes first and the new one second. When both are the same, the
            // later step wins and the key ends up bound to the action. With disable_old the old
            // key stays in the file as null, which also turns off a default binding; without it,
            // the user's entry just disappears.
            if (disable_old) apply_binding_update(sections, old_keystroke, std::nullopt, context);
            else apply_binding_removal(sections, old_keystroke, context);
            apply_binding_update(sections, new_keystroke, action, context);
        },
        [&](std::string text) -> std::optional<std::string> {
            // The same two steps in the same order on the text. The second works on the result of
            // the first, whose offsets have moved; if the first gives up, so does the whole text
            // edit.
            auto first = disable_old ? update_in_text(text, old_keystroke, std::nullopt, context)
                                     : remove_in_text(std::move(text), old_keystroke, context);
            if (!first) return std::nullopt;
            return update_in_text(*first, new_keystroke, action, context);
        });
}

Result<void> remove_user_binding(const std::string& keystroke, const std::optional<std::string>& context) {
    // Removing a binding does not disable the keystroke: no null is left behind, so the user's
    // file no longer says anything about it.
    return edit_keymap([&](std::vector<KeymapSection>& sections) { apply_binding_removal(sections, keystroke, context); },
                       [&](std::string text) { return remove_in_text(std::move(text), keystroke, context); });
}

// Does not go through edit_keymap, because that refuses a file that does not parse, and this must
// work on such a file too.
Result<void> remove_all_user_bindings() {
    auto path = keymap_path();
    if (!path) return Error("Could not determine keymap path");
    // Whatever the file holds, broken or not, gives way: it is kept as the
    // backup unless the empty list can take the place of the user's list.
    std::optional<std::string> old_text;
    if (fs::exists(*path)) {
        if (auto text = fs::read_to_string(*path); text.ok()) old_text = std::move(*text);
    }
    std::optional<std::string> edited;
    if (old_text) {
        if (platform::unicode::trim(strip_json_comments(*old_text)).empty()) {
            edited = *old_text;  // comments only: nothing is bound
        } else if (auto sections = json::scan_text(*old_text); sections && sections->kind == json::TextSpan::Kind::array) {
            edited = *old_text;
            // Only the array itself is swapped for "[]", so comments above and below it stay.
            // Comments inside the list go with it.
            edited->replace(sections->start, sections->end - sections->start, "[]");
        }
    }
    (void)fs::create_dir_all(path->parent_path());
    return write_edited(*path, old_text, edited, {});
}

}  // namespace keymap_utils
