/*
 * Scans a notes folder in a background task and passes the finished graph to the caller's
 * callback.
 */
#include "graph/notes_graph.hpp"

#include "platform/app.hpp"
#include "platform/context.hpp"

namespace quorvel {

platform::Task<void> scan_notes_graph(const Path& folder, platform::App& app,
                                      std::function<void(const NotesGraph&, platform::App&)> deliver) {
    // Both lambdas own what they capture, since the task outlives this call.
    return app.background(
        [folder] { return NotesGraph{folder, std::make_shared<const graph::GraphData>(graph::scan_directory(folder))}; },
        [deliver = std::move(deliver)](NotesGraph scanned, platform::App& a) { deliver(scanned, a); });
}

}  // namespace quorvel
