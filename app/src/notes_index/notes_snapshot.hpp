#pragma once
// One state of the notes index as the panels receive it: immutable once
// made, shared between threads.
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>

#include "notes_index/note_record.hpp"
#include "org_core/link_resolver.hpp"
#include "ports/notes_graph.hpp"

namespace quorvel {

// Paths in the order of a folder walk: component by component, so a folder's
// notes follow it ("a/b.org" before "a-c.org") and sit together.
struct WalkOrder {
    bool operator()(std::string_view a, std::string_view b) const;
    using is_transparent = void;
};

using NoteRecords = std::map<std::string, std::shared_ptr<const NoteRecord>, WalkOrder>;

struct NotesSnapshot {
    NotesGraph graph;
    std::shared_ptr<const link_resolver::OrgIdIndex> ids;
    // Every note's path, as the walk listed it and canonical.
    std::shared_ptr<const std::unordered_set<std::string>> note_paths;
    // Every note read, by the path the walk listed it under.
    std::shared_ptr<const NoteRecords> notes;
    // Where the notes came from at the last pass: "cache" when none had to be
    // read but those that changed, "disk" when every note was read; and how
    // many notes that pass read.
    std::string source;
    std::size_t read = 0;
};

// The notes index's records after its last pass, for the panels that show
// what it keeps (the sidebar's titles, summaries and tags); set on the UI
// thread by the owner of the index whenever a pass delivers.
struct NotesRecordsGlobal {
    std::shared_ptr<const NoteRecords> notes;
};

}  // namespace quorvel
