#pragma once
// How the settings and state records map to JSON fields (keys in declaration
// order, which is also the order written).

#include "org_core/settings.hpp"
#include "org_core/state.hpp"

#include "platform/json.hpp"

namespace org_ops {
const platform::json::Enum<SubSuperMode>& json_enum(platform::json::Tag<SubSuperMode>);
}

namespace settings {

const platform::json::Record<ThemeSettings>& json_record(platform::json::Tag<ThemeSettings>);
const platform::json::Record<AiSettings>& json_record(platform::json::Tag<AiSettings>);
const platform::json::Record<AppSettings>& json_record(platform::json::Tag<AppSettings>);
const platform::json::Record<AppState>& json_record(platform::json::Tag<AppState>);

// The pretty form shared by settings.json and state.json: no final line feed,
// and a value the reader would refuse (a non-finite float) is an error.
platform::Result<std::string> write_record_text(const platform::json::Value& value);

// Keeps an unreadable file as "<name>.bak" (replacing an older copy) so that
// the write about to replace it loses nothing.
platform::Result<void> keep_unreadable_copy(const Path& path);

}  // namespace settings
