/*
 * Asks for a property key, and where needed a value, then sets, deletes or searches that property
 * in the note. Setting and deleting at a heading capture the heading's line first, and each later
 * step makes sure that line still stands at the same offset before using the offset. Global
 * deletion ties itself to the document only, and the search captures no place at all. The edits go
 * through `replace_whole_text`, which recomputes the new text from the live one, so typing
 * elsewhere in the note between prompts is kept.
 */
#include "org_commands/property_commands.hpp"

#include <fmt/format.h>

#include "org_core/properties.hpp"
#include "org_editor/outline_commands.hpp"
#include "platform/unicode.hpp"

namespace quorvel {

namespace {

// The heading owning the cursor, its line captured; "Not on a heading" without one.
std::optional<std::pair<EditorSnapshot, CapturedPlace>> heading_at_cursor(const OrgCommandContext& context,
                                                                          platform::App& app) {
    auto snap = snapshot_editor(context, app);
    if (!snap) return std::nullopt;
    auto heading = properties::find_heading_at_offset(snap->text, snap->cursor);
    if (!heading) {
        show_message(context, std::string(not_on_heading_message), app);
        return std::nullopt;
    }
    // On the last line `find` gives `npos`, which the minimum turns into the text's size. In "*
    // A\n* B" the heading at 0 ends at 3 and the one at 4 ends at 7.
    const std::size_t end = std::min(snap->text.find('\n', heading->offset), snap->text.size());
    CapturedPlace place = CapturedPlace::line(*snap, heading->offset, end);
    // The place has its own copy of the line and must be built before this, because the snapshot
    // is moved out here.
    return std::pair{std::move(*snap), std::move(place)};
}

// The editor's text while `place` still holds in it; otherwise the message.
std::optional<std::string> text_if_held(const OrgCommandContext& context, const CapturedPlace& place,
                                        platform::App& app) {
    auto snap = snapshot_editor(context, app);
    if (!snap) return std::nullopt;
    if (!place.holds(snap->document_serial, snap->text)) {
        show_message(context, std::string(buffer_changed_message), app);
        return std::nullopt;
    }
    return std::move(snap->text);
}

// The second half of `handle_set_property`, run after its key prompt has closed. The text may have
// changed in that gap, so the heading is checked again before `heading.start` is used as an
// offset.
void ask_value(const OrgCommandContext& context, const CapturedPlace& heading, const std::string& key,
               std::optional<std::string> current_value, platform::App& app) {
    auto text = text_if_held(context, heading, app);
    if (!text) return;
    std::vector<std::string> allowed = properties::parse_allowed_values(*text, heading.start, key);
    // Taken before `allowed` is moved away. Without allowed values the prompt is a plain one, not
    // one with an empty completion list.
    const bool offered = !allowed.empty();
    std::string label = offered ? fmt::format("Value for {} (allowed): ", key) : fmt::format("Value for {}: ", key);
    ask(
        context, std::move(label), current_value.value_or(""),
        offered ? std::optional(std::move(allowed)) : std::nullopt,
        [context, heading, key](std::string value, platform::App& app) {
            // An empty answer ends the command, so this prompt neither sets an empty value nor
            // removes the property.
            if (value.empty()) return;
            // A refusal by `set_property` and a value that is already set both come back as
            // `Unchanged`. The error text is therefore carried out through this variable, and
            // setting the same value again stays silent.
            std::optional<std::string> refused;
            (void)replace_whole_text(
                context, heading,
                [&](const std::string& current) -> std::optional<std::string> {
                    // Works on the text passed in, for which `replace_whole_text` has just
                    // confirmed that the heading line is still at `heading.start`.
                    auto next = properties::set_property(current, heading.start, key, value);
                    if (next) return std::move(*next);
                    refused = next.error().message();
                    return std::nullopt;
                },
                app);
            if (refused) show_message(context, *refused, app);
        },
        app);
}

}  // namespace

void handle_set_property(const OrgCommandContext& context, platform::App& app) {
    auto found = heading_at_cursor(context, app);
    if (!found) return;
    // These names refer into `found`, which ends with this function, so the callback below
    // captures the heading by value.
    auto& [snap, heading] = *found;
    ask(
        context, "Property: ", std::nullopt, properties::collect_property_keys_with_standard(snap.text),
        [context, heading](std::string key, platform::App& app) {
            if (key.empty()) return;
            // The value to start from is read from the text as it is now, not from the snapshot
            // that supplied the key list, so an edit made during the prompt shows up in it.
            auto text = text_if_held(context, heading, app);
            if (!text) return;
            std::optional<std::string> current_value;
            // Keys are compared without regard to ASCII case and the first match wins: typing
            // "effort" finds "Effort" and offers its value. The key goes on as typed, not in the
            // drawer's spelling.
            if (auto drawer = properties::find_property_drawer_for_heading(*text, heading.start))
                for (const properties::Property& p : drawer->properties)
                    if (platform::unicode::ascii_iequals(p.key, key)) {
                        current_value = p.value;
                        break;
                    }
            // The key prompt has closed by the time the value prompt opens.
            defer_step(
                context,
                [context, heading, key, current_value](platform::App& app) {
                    ask_value(context, heading, key, current_value, app);
                },
                app);
        },
        app);
}

void handle_delete_property(const OrgCommandContext& context, platform::App& app) {
    auto found = heading_at_cursor(context, app);
    if (!found) return;
    auto& [snap, heading] = *found;
    auto drawer = properties::find_property_drawer_for_heading(snap.text, heading.start);
    // A heading without a drawer and one with an empty drawer get the same answer, and no prompt
    // opens with nothing to choose from.
    if (!drawer || drawer->properties.empty()) {
        show_message(context, "No properties to delete", app);
        return;
    }
    std::vector<std::string> keys;
    for (const properties::Property& p : drawer->properties) keys.push_back(p.key);
    ask(
        context, "Delete property: ", std::nullopt, std::move(keys),
        [context, heading](std::string key, platform::App& app) {
            if (key.empty()) return;
            // `Cancelled` needs no branch below, because `replace_whole_text` has already shown
            // its message or there is no editor left.
            const EditOutcome outcome = replace_whole_text(
                context, heading,
                [&](const std::string& current) {
                    // An unchanged text stands for a key that was not there, which is how a typed
                    // key that is not in the list ends in "Property not found".
                    return std::optional(properties::delete_property(current, heading.start, key));
                },
                app);
            if (outcome == EditOutcome::Replaced) show_message(context, "Deleted property: " + key, app);
            if (outcome == EditOutcome::Unchanged) show_message(context, "Property not found: " + key, app);
        },
        app);
}

// Takes its keys from the whole text, so the cursor need not be under a heading.
void handle_delete_property_globally(const OrgCommandContext& context, platform::App& app) {
    auto snap = snapshot_editor(context, app);
    if (!snap) return;
    std::vector<std::string> keys = properties::collect_property_keys(snap->text);
    if (keys.empty()) {
        show_message(context, "No properties in buffer", app);
        return;
    }
    // No place to keep: only the document must still be the one asked about.
    CapturedPlace document = CapturedPlace::range(*snap, 0, 0);
    ask(
        context, "Delete property globally: ", std::nullopt, std::move(keys),
        [context, document](std::string key, platform::App& app) {
            if (key.empty()) return;
            // The empty place holds through edits to the note, so the deletion covers the text as
            // it is when the answer arrives, including headings added during the prompt. Switching
            // to another document cancels it.
            const EditOutcome outcome = replace_whole_text(
                context, document,
                [&](const std::string& current) { return std::optional(properties::delete_property_globally(current, key)); },
                app);
            if (outcome == EditOutcome::Replaced) show_message(context, fmt::format("Deleted :{}: from all headings", key), app);
            if (outcome == EditOutcome::Unchanged) show_message(context, "Property not found: " + key, app);
        },
        app);
}

// The snapshot only supplies the key list. The search itself is given the editor when the value
// arrives, so it does not depend on offsets from the start of the command.
void handle_property_search(const OrgCommandContext& context, platform::App& app) {
    auto snap = snapshot_editor(context, app);
    if (!snap) return;
    ask(
        context, "Property: ", std::nullopt, properties::collect_property_keys_with_standard(snap->text),
        [context](std::string key, platform::App& app) {
            if (key.empty()) return;
            // The value prompt opens once the key prompt has closed. Its label is joined with `+`
            // because `fmt::format` would take the literal "{}" for a placeholder.
            defer_step(
                context,
                [context, key](platform::App& app) {
                    // The braces are part of the label: they tell that "{…}" is a pattern.
                    ask(
                        context, "Value for " + key + " ({}: regex): ", std::nullopt, std::nullopt,
                        [context, key](std::string value, platform::App& app) {
                            if (value.empty()) return;
                            // Filled through the reference capture while `with_editor` runs. If
                            // the editor or window is gone, the function returns without reporting
                            // a count, so "0 matches" always comes from a search that ran.
                            std::size_t n = 0;
                            if (!with_editor(context, app, [&](org_editor::OrgEditor& e, platform::Window&, org_editor::OrgEditor::Cx& cx) {
                                    n = org_editor::apply_sparse_tree_for_property(e, key, value, cx);
                                }))
                                return;
                            // Three hits for the key "Effort" and the value "1:00" read "3 matches
                            // for Effort=1:00".
                            show_message(context, fmt::format("{} for {}={}", match_count(n), key, value), app);
                        },
                        app);
                },
                app);
        },
        app);
}

}  // namespace quorvel
