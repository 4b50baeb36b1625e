#pragma once
// How subscripts and superscripts are recognised: a setting of the editor and a
// mode of the sub/superscript analyser.

#include "platform/result.hpp"

#include <string_view>

namespace org_ops {

enum class SubSuperMode {
    All,        // braced ("x_{ij}") and single-character ("x_i") forms
    CurlyOnly,  // braced form only
    Off,        // nothing is recognised
};

// The name stored in settings files: "All", "CurlyOnly" or "Off".
std::string_view sub_super_mode_name(SubSuperMode mode);
// Reads a stored name; exactly one of the three names, letter case significant.
platform::Result<SubSuperMode> parse_sub_super_mode(std::string_view name);

}  // namespace org_ops
