#pragma once
// The walk of a notes folder shared by the graph's scans: depth first, every
// folder entered once (links to folders followed, so link loops end), folders
// whose name starts with "." skipped, and only regular files with the
// extension "org" handed on, as listed.
#include <functional>

#include "org_core/graph.hpp"

namespace graph {

void walk_org_files(const Path& folder, const std::function<void(const Path& listed)>& visit);

}  // namespace graph
