#pragma once
// The note graph of the notes folder as the backlinks panel and the graph view
// receive it from the notes index (notes_index/notes_index.hpp): a new value
// after every change the index found. The value is immutable once delivered
// and may be read from any thread.
#include <memory>
#include <string>
#include <vector>

#include "org_core/graph.hpp"
#include "paths/paths.hpp"

namespace quorvel {

struct NotesGraph {
    Path folder;  // the notes folder the graph was built from
    std::shared_ptr<const graph::GraphData> data;
    // Worked out with the graph, off the UI thread, when the giver could
    // (`data->detect_communities()`, `data->all_tags_by_frequency()`); none
    // means the receiver works them out itself.
    std::shared_ptr<const std::vector<std::size_t>> communities;
    std::shared_ptr<const std::vector<std::string>> tags_by_frequency;
};

}  // namespace quorvel
