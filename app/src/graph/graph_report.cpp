/*
 * Flattens the view's current state into text keys and values, without changing the view.
 */
#include "graph/graph_report.hpp"

#include <cmath>

#include "platform/fs.hpp"
#include "platform/window.hpp"
#include "report/test_report.hpp"

namespace quorvel {

std::map<std::string, std::string> graph_report(const GraphView& v, const platform::Window& window) {
    std::map<std::string, std::string> out;
    // With no bounds known for the canvas, the key is left out.
    if (auto b = window.bounds_of(platform::ElementId("graph-canvas"))) out["graph_canvas"] = bounds_text(*b, window);
    out["graph_settled"] = v.simulation_running ? "0" : "1";
    out["graph_count"] = v.count_text();
    out["graph_query"] = v.query;
    out["graph_zoom"] = std::to_string(v.zoom);
    out["graph_fitting"] = v.camera_user_moved ? "0" : "1";
    // The smaller count keeps the index valid for both shown notes and simulation nodes.
    std::size_t count = std::min(v.shown_count(), v.simulation.nodes.size());
    out["graph_nodes"] = std::to_string(count);
    // With 200 nodes, graph_nodes says 200 but entries stop at graph_node.63.
    for (std::size_t i = 0; i < count && i < 64; ++i) {
        platform::Point p = v.screen_point(i);
        // A point at (12.6, 40.2) gives "13,40|" and the path.
        out["graph_node." + std::to_string(i)] = std::to_string(std::lround(p.x)) + "," + std::to_string(std::lround(p.y)) + "|" +
                                                 platform::fs::lossy(v.graph->nodes[v.graph_index(i)].path);
    }
    return out;
}

}  // namespace quorvel
