// settings.json: the template, loading with comments removed, saving.
#include "org_core/settings.hpp"

#include "settings/records.hpp"

#include "platform/json_edit.hpp"
#include "platform/log.hpp"

namespace settings {

namespace fs = platform::fs;
namespace json = platform::json;
using platform::Error;
using platform::Result;

namespace {

constexpr std::string_view app_settings_log_target = "org_core::settings";

// The user's text with the values that differ from `before` changed where
// they stand (comments and order kept); none unless it reads back as `wanted`.
std::optional<std::string> edited_in_place(std::string_view text, const AppSettings& before, const AppSettings& wanted) {
    const json::Value target = json::to_value(wanted);
    auto patched = json::patch_object_text(text, json::to_value(before), target);
    if (!patched) return std::nullopt;
    auto reread = parse_settings(*patched);
    // Reading the patched text back proves that the edit gives exactly the wanted settings. If it
    // does not, save() keeps a copy of the file and writes the full record instead.
    if (!reread.ok() || json::to_value(*reread) != target) return std::nullopt;
    return patched;
}

}  // namespace

// Every path in this file starts here, so without a home folder there is neither a settings file
// nor a themes folder.
std::optional<Path> config_dir() {
    auto home = fs::home_dir();
    if (!home) return std::nullopt;
    return *home / ".config" / "quorvel";
}

std::optional<Path> AppSettings::config_path() {
    auto dir = config_dir();
    if (!dir) return std::nullopt;
    return *dir / "settings.json";
}

std::optional<Path> AppSettings::themes_dir() {
    auto dir = config_dir();
    if (!dir) return std::nullopt;
    return *dir / "themes";
}

// Used for loading as well as for the checks in save(), so both accept the same commented JSON.
Result<AppSettings> parse_settings(std::string_view text) {
    // Comment lines become empty lines, so the reader's line numbers are the file's.
    return json::read<AppSettings>(json::strip_comments(text));
}

Result<std::string> serialize_settings(const AppSettings& settings) {
    return write_record_text(json::to_value(settings));
}

// Returns the path only when this call has created the file; an existing file, a missing home
// folder and a failed write all give none.
std::optional<Path> AppSettings::write_defaults_if_missing() {
    auto path = config_path();
    if (!path) return std::nullopt;
    // The themes folder is created next even if settings.json already exists, and a failure there
    // is ignored. Its path can be dereferenced because the check above has shown that there is a
    // config folder.
    if (!fs::create_dir_all(path->parent_path()).ok()) return std::nullopt;
    (void)fs::create_dir_all(*themes_dir());
    if (fs::exists(*path)) return std::nullopt;
    if (!fs::write_atomic(*path, settings_template()).ok()) return std::nullopt;
    platform::log::info(app_settings_log_target, "Created default settings at {}", fs::lossy(*path));
    return path;
}

// Has no error result: each failure is logged and ends in default settings. The file on disk is
// not touched, so a text with a syntax error stays there for the user to correct.
AppSettings AppSettings::load() {
    auto path = config_path();
    if (!path) {
        platform::log::info(app_settings_log_target, "No config directory found, using default settings");
        return AppSettings{};
    }
    auto text = fs::read_to_string(*path);
    if (!text.ok()) {
        platform::log::info(app_settings_log_target, "No settings file at {}, using defaults", fs::lossy(*path));
        return AppSettings{};
    }
    // One parse error discards the whole file; no values are rescued from the part that was
    // readable.
    auto parsed = parse_settings(*text);
    if (!parsed.ok()) {
        platform::log::warn(app_settings_log_target, "Failed to parse settings at {}: {}. Using defaults.", fs::lossy(*path),
                            parsed.error().full_message());
        return AppSettings{};
    }
    platform::log::info(app_settings_log_target, "Loaded settings from {}", fs::lossy(*path));
    return std::move(parsed).value();
}

// The steps run from harmless to final: create the folder, build the full text, deal with an
// existing file, then write. An error in any of them returns before the old settings have been
// replaced.
Result<void> AppSettings::save() const {
    auto path = config_path();
    if (!path) return Error("No config directory");
    if (auto made = fs::create_dir_all(path->parent_path()); !made.ok())
        return Error("Failed to create config dir: " + made.error().full_message());
    auto text = serialize_settings(*this);
    if (!text.ok()) return Error("Failed to serialize settings: " + text.error().full_message());
    if (fs::exists(*path)) {
        auto current = fs::read_to_string(*path);
        std::optional<std::string> in_place;
        if (current.ok()) {
            // `before` comes from the file as it is now, not from what load() once returned.
            // Values that differ from this object are changed in the text, including one edited by
            // hand since loading.
            if (auto before = parse_settings(*current); before.ok()) in_place = edited_in_place(*current, *before, *this);
        }
        if (in_place) {
            // Nothing differs, so the write is skipped and the call still counts as a success.
            if (*in_place == *current) return platform::success();
            *text = std::move(*in_place);
        } else if (auto kept = keep_unreadable_copy(*path); !kept.ok()) {
            // A file that load() could not use, or that cannot be edited in
            // place, would otherwise be lost to this write.
            return Error("Failed to back up settings: " + kept.error().full_message());
        }
    }
    if (auto written = fs::write_atomic(*path, *text); !written.ok())
        return Error("Failed to write settings: " + written.error().full_message());
    platform::log::info(app_settings_log_target, "Saved settings to {}", fs::lossy(*path));
    return platform::success();
}

std::vector<std::string> AppSettings::load_user_themes() {
    std::vector<std::string> texts;
    // Files that could not be read are dropped without notice; callers that want to report them
    // use load_user_theme_files().
    for (UserThemeFile& file : load_user_theme_files())
        if (!file.error) texts.push_back(std::move(file.text));
    return texts;
}

// A missing or unlistable folder gives an empty list. A file that cannot be read still gets an
// entry carrying its error, so one bad theme does not hide the others. The texts are not parsed
// here.
std::vector<AppSettings::UserThemeFile> AppSettings::load_user_theme_files() {
    std::vector<UserThemeFile> files;
    auto dir = themes_dir();
    if (!dir || !fs::is_dir(*dir)) return files;
    auto entries = fs::list_dir(*dir);
    if (!entries.ok()) return files;
    for (const fs::DirEntry& entry : *entries) {
        // The extension is compared exactly, so "dark.JSON" is passed over, as are folders whose
        // name ends in ".json".
        if (!entry.is_file || entry.path.extension().native() != ".json") continue;
        UserThemeFile file{entry.path, {}, std::nullopt};
        if (auto text = fs::read_to_string(entry.path); text.ok())
            file.text = std::move(*text);
        else
            file.error = text.error().full_message();
        files.push_back(std::move(file));
    }
    return files;
}

}  // namespace settings
