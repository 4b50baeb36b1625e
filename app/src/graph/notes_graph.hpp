#pragma once
// The note graph of the notes folder, scanned once per main window on the
// background pool and shared read-only by the backlinks panel and the graph
// view. Until it arrives both show their empty states; neither rescans.
//
// `scan_notes_graph` returns the task of the scan: dropping it cancels the
// delivery. `deliver` runs on the UI thread. The value is immutable once
// delivered and may be read from any thread.
#include <functional>
#include <memory>

#include "org_core/graph.hpp"
#include "paths/paths.hpp"
#include "platform/task.hpp"

namespace platform {
class App;
}

namespace quorvel {

struct NotesGraph {
    Path folder;  // the notes folder the graph was built from
    std::shared_ptr<const graph::GraphData> data;
};

platform::Task<void> scan_notes_graph(const Path& folder, platform::App& app,
                                      std::function<void(const NotesGraph&, platform::App&)> deliver);

}  // namespace quorvel
