// keymap.json: reading, writing and the edits of the keymap page.
#include "org_core/keymap_utils.hpp"
#include "org_core/settings.hpp"

#include "platform/json.hpp"
#include "platform/unicode.hpp"

#include <algorithm>

namespace keymap_utils {

const platform::json::Record<KeymapSection>& json_record(platform::json::Tag<KeymapSection>);

namespace fs = platform::fs;
namespace json = platform::json;
using platform::Error;
using platform::Result;

const json::Record<KeymapSection>& json_record(json::Tag<KeymapSection>) {
    static const auto record = json::Record<KeymapSection>("KeymapSection")
                                   .field("context", &KeymapSection::context)
                                   .skip_if_absent()
                                   .field("bindings", &KeymapSection::bindings);
    return record;
}

namespace {

bool context_matches(const std::optional<std::string>& section, const std::optional<std::string>& wanted) {
    return section == wanted;
}

}  // namespace

std::optional<Path> keymap_path() {
    auto dir = settings::config_dir();
    if (!dir) return std::nullopt;
    return *dir / "keymap.json";
}

void write_keymap_template_if_missing() {
    auto path = keymap_path();
    if (!path || fs::exists(*path)) return;
    (void)fs::create_dir_all(path->parent_path());
    (void)fs::write_atomic(*path, keymap_template());
}

std::string strip_json_comments(std::string_view text) { return json::strip_comments(text); }

Result<std::vector<KeymapSection>> parse_keymap_sections(std::string_view text) {
    const std::string cleaned = strip_json_comments(text);
    if (platform::unicode::trim(cleaned).empty()) return std::vector<KeymapSection>{};
    auto sections = json::read<std::vector<KeymapSection>>(cleaned);
    if (!sections.ok()) return Error("JSON parse error: " + sections.error().full_message());
    return sections;
}

Result<std::vector<KeymapSection>> read_sections_from_file() {
    auto path = keymap_path();
    if (!path) return Error("Could not determine keymap path");
    if (!fs::exists(*path)) return std::vector<KeymapSection>{};
    auto text = fs::read_to_string(*path);
    if (!text.ok()) return Error("Failed to read keymap: " + text.error().full_message());
    if (platform::unicode::trim(*text).empty()) return std::vector<KeymapSection>{};
    return parse_keymap_sections(*text);
}

Result<void> write_sections_to_file(const std::vector<KeymapSection>& sections) {
    auto path = keymap_path();
    if (!path) return Error("Could not determine keymap path");
    auto text = json::write_pretty(json::to_value(sections), {.final_newline = true});
    if (!text.ok()) return Error("Failed to serialize keymap: " + text.error().full_message());
    (void)fs::create_dir_all(path->parent_path());
    if (auto written = fs::write_atomic(*path, *text); !written.ok())
        return Error("Failed to write keymap: " + written.error().full_message());
    return platform::success();
}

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
    auto sections = read_sections_from_file();
    if (!sections.ok()) return sections.error();
    if (disable_old) apply_binding_update(*sections, old_keystroke, std::nullopt, context);
    else apply_binding_removal(*sections, old_keystroke, context);
    apply_binding_update(*sections, new_keystroke, action, context);
    return write_sections_to_file(*sections);
}

Result<void> remove_user_binding(const std::string& keystroke, const std::optional<std::string>& context) {
    auto sections = read_sections_from_file();
    if (!sections.ok()) return sections.error();
    apply_binding_removal(*sections, keystroke, context);
    return write_sections_to_file(*sections);
}

Result<void> remove_all_user_bindings() { return write_sections_to_file({}); }

}  // namespace keymap_utils
