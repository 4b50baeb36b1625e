/*
 * Converts the mode to and from its name, with the same three case-sensitive spellings in both
 * directions, so that a written name reads back as the same mode.
 */
#include "org_core/sub_super_mode.hpp"

#include <string>

namespace org_ops {

std::string_view sub_super_mode_name(SubSuperMode mode) {
    switch (mode) {
    case SubSuperMode::All: return "All";
    case SubSuperMode::CurlyOnly: return "CurlyOnly";
    case SubSuperMode::Off: return "Off";
    }
    // Reached by a value that none of the cases names.
    return "All";
}

platform::Result<SubSuperMode> parse_sub_super_mode(std::string_view name) {
    if (name == "All") return SubSuperMode::All;
    if (name == "CurlyOnly") return SubSuperMode::CurlyOnly;
    if (name == "Off") return SubSuperMode::Off;
    return platform::Error("unknown variant \"" + std::string(name) +
                           "\", expected one of \"All\", \"CurlyOnly\", \"Off\"");
}

}  // namespace org_ops
