#pragma once
// The live Org preview behind the main view's preview port.
#include <memory>

#include "ports/panel_ports.hpp"

namespace quorvel {

std::shared_ptr<PreviewPort> make_org_preview_port(platform::App& app);

}  // namespace quorvel
