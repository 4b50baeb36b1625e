#pragma once
// What the end-to-end tests read of the graph view in the test report: the
// canvas bounds, whether the layout has settled, the count text and where
// each shown note is drawn (window pixels), with its file.
#include <map>
#include <string>

#include "graph/graph_view.hpp"

namespace quorvel {

std::map<std::string, std::string> graph_report(const GraphView& view, const platform::Window& window);

}  // namespace quorvel
