#include "settings/records.hpp"

#include "platform/log.hpp"

#include <cmath>
#include <limits>
#include <optional>

namespace org_ops {

const platform::json::Enum<SubSuperMode>& json_enum(platform::json::Tag<SubSuperMode>) {
    static const platform::json::Enum<SubSuperMode> values(
        "SubSuperMode",
        {{"All", SubSuperMode::All}, {"CurlyOnly", SubSuperMode::CurlyOnly}, {"Off", SubSuperMode::Off}});
    return values;
}

}  // namespace org_ops

namespace settings {

namespace json = platform::json;

namespace {

// Reads a float setting from any JSON number. A number beyond the 32-bit range
// (1e39, say) keeps the key's default, with a warning: stored as infinity it
// could never be written back and every save would fail.
struct FiniteFloat {
    std::string_view file;
    std::string_view key;

    bool read_usable(json::Reader& r, std::optional<float>& usable) const {
        double v = 0;
        if (!r.read_number(v, "f32")) return false;
        if (std::isfinite(v) && std::fabs(v) <= static_cast<double>(std::numeric_limits<float>::max())) {
            usable = static_cast<float>(v);
        } else {
            platform::log::warn("org_core::settings", "Ignoring {} in {}: {} is out of range. Using its default.",
                                key, file, v);
        }
        return true;
    }
    bool operator()(json::Reader& r, float& out) const {
        std::optional<float> usable;
        if (!read_usable(r, usable)) return false;
        if (usable) out = *usable;
        return true;
    }
    bool operator()(json::Reader& r, std::optional<float>& out) const {
        if (r.consume_null()) {
            out.reset();
            return true;
        }
        std::optional<float> usable;
        if (!read_usable(r, usable)) return false;
        if (usable) out = usable;
        return true;
    }
};

json::Value write_float(float value) { return json::Codec<float>::write(value); }
json::Value write_optional_float(const std::optional<float>& value) {
    return json::Codec<std::optional<float>>::write(value);
}

constexpr std::string_view settings_file = "settings.json";
constexpr std::string_view state_file = "state.json";

}  // namespace

const json::Record<ThemeSettings>& json_record(json::Tag<ThemeSettings>) {
    static const auto record = json::Record<ThemeSettings>("ThemeSettings")
                                   .field("mode", &ThemeSettings::mode)
                                   .field("light", &ThemeSettings::light)
                                   .field("dark", &ThemeSettings::dark);
    return record;
}

const json::Record<AiSettings>& json_record(json::Tag<AiSettings>) {
    static const auto record = json::Record<AiSettings>("AiSettings")
                                   .field("provider", &AiSettings::provider)
                                   .field("ollama_url", &AiSettings::ollama_url)
                                   .field("ollama_model", &AiSettings::ollama_model);
    return record;
}

const json::Record<AppSettings>& json_record(json::Tag<AppSettings>) {
    static const auto record = json::Record<AppSettings>("AppSettings")
                                   .field("theme", &AppSettings::theme)
                                   .field("buffer_font_family", &AppSettings::buffer_font_family)
                                   .field("buffer_font_size", &AppSettings::buffer_font_size,
                                          FiniteFloat{settings_file, "buffer_font_size"}, write_float)
                                   .field("ui_font_family", &AppSettings::ui_font_family)
                                   .field("ui_font_size", &AppSettings::ui_font_size,
                                          FiniteFloat{settings_file, "ui_font_size"}, write_float)
                                   .field("minibuffer_font_size", &AppSettings::minibuffer_font_size,
                                          FiniteFloat{settings_file, "minibuffer_font_size"}, write_float)
                                   .field("soft_wrap", &AppSettings::soft_wrap)
                                   .field("line_numbers", &AppSettings::line_numbers)
                                   .field("focus_mode", &AppSettings::focus_mode)
                                   .field("animations", &AppSettings::animations)
                                   .field("tags_column", &AppSettings::tags_column)
                                   .field("hide_emphasis_markers", &AppSettings::hide_emphasis_markers)
                                   .field("pretty_entities", &AppSettings::pretty_entities)
                                   .field("syntax_highlighting", &AppSettings::syntax_highlighting)
                                   .field("use_sub_superscripts", &AppSettings::use_sub_superscripts)
                                   .field("inline_images", &AppSettings::inline_images)
                                   .field("pdf_page_size", &AppSettings::pdf_page_size)
                                   .field("pdf_margin_cm", &AppSettings::pdf_margin_cm,
                                          FiniteFloat{settings_file, "pdf_margin_cm"}, write_float)
                                   .field("graph_node_base_radius", &AppSettings::graph_node_base_radius,
                                          FiniteFloat{settings_file, "graph_node_base_radius"}, write_float)
                                   .field("graph_node_size_by_degree", &AppSettings::graph_node_size_by_degree,
                                          FiniteFloat{settings_file, "graph_node_size_by_degree"}, write_float)
                                   .field("graph_link_width", &AppSettings::graph_link_width,
                                          FiniteFloat{settings_file, "graph_link_width"}, write_float)
                                   .field("graph_label_font_size", &AppSettings::graph_label_font_size,
                                          FiniteFloat{settings_file, "graph_label_font_size"}, write_float)
                                   .field("graph_label_max_chars", &AppSettings::graph_label_max_chars)
                                   .field("graph_coloring_mode", &AppSettings::graph_coloring_mode)
                                   .field("graph_label_mode", &AppSettings::graph_label_mode)
                                   .field("graph_show_parent_links", &AppSettings::graph_show_parent_links)
                                   .field("graph_show_arrows", &AppSettings::graph_show_arrows)
                                   .field("default_save_directory", &AppSettings::default_save_directory)
                                   .field("feedback_address", &AppSettings::feedback_address)
                                   .field("ai", &AppSettings::ai);
    return record;
}

const json::Record<AppState>& json_record(json::Tag<AppState>) {
    static const auto record = json::Record<AppState>("AppState")
                                   .field("last_opened_file", &AppState::last_opened_file)
                                   .field("theme_mode", &AppState::theme_mode)
                                   .field("sort_mode", &AppState::sort_mode)
                                   .field("window_width", &AppState::window_width,
                                          FiniteFloat{state_file, "window_width"}, write_float)
                                   .field("window_height", &AppState::window_height,
                                          FiniteFloat{state_file, "window_height"}, write_float)
                                   .field("window_x", &AppState::window_x,
                                          FiniteFloat{state_file, "window_x"}, write_optional_float)
                                   .field("window_y", &AppState::window_y,
                                          FiniteFloat{state_file, "window_y"}, write_optional_float)
                                   .field("window_display_id", &AppState::window_display_id)
                                   .field("favorite_folders", &AppState::favorite_folders)
                                   .field("favorite_files", &AppState::favorite_files);
    return record;
}

platform::Result<std::string> write_record_text(const json::Value& value) {
    // Non-finite floats would be written as null, which the reader refuses for
    // every float field and which would then discard the whole file.
    return json::write_pretty(value, {.final_newline = false, .non_finite = json::NonFinite::error});
}

platform::Result<void> keep_unreadable_copy(const Path& path) {
    auto bytes = platform::fs::read_bytes(path);
    if (!bytes.ok()) return bytes.error();
    return platform::fs::write_atomic(Path(path.native() + ".bak"), *bytes);
}

}  // namespace settings
