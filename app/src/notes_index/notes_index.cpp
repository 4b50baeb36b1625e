#include "notes_index/notes_index.hpp"

#include <mutex>
#include <optional>

#include "org_core/graph.hpp"
#include "platform/app.hpp"
#include "platform/context.hpp"
#include "platform/fs.hpp"

namespace quorvel {

struct NotesIndex::Kept {
    std::mutex lock;
    graph::FolderScan scan;
    explicit Kept(const Path& folder) : scan(folder) {}
};

Path notes_folder_path(const Path& folder) {
    Path path = platform::fs::canonical_or_self(folder).lexically_normal();
    // "notes/" names the folder "notes": its last, empty component goes.
    if (path.has_relative_path() && path.filename().empty()) path = path.parent_path();
    return path;
}

std::shared_ptr<NotesIndex> NotesIndex::start(const Path& folder, platform::App& app, Deliver deliver) {
    auto index = std::make_shared<NotesIndex>();
    index->folder_ = notes_folder_path(folder);
    index->deliver_ = std::move(deliver);
    index->kept_ = std::make_shared<Kept>(index->folder_);
    index->self_ = index;
    index->start_pass(app);
    return index;
}

void NotesIndex::refresh(platform::App& app) {
    if (running_) {
        again_ = true;
        return;
    }
    start_pass(app);
}

void NotesIndex::start_pass(platform::App& app) {
    running_ = true;
    again_ = false;
    const bool always = !delivered_;
    pass_ = app.background(
        [kept = kept_, folder = folder_, always]() -> std::optional<NotesSnapshot> {
            std::lock_guard<std::mutex> hold(kept->lock);
            if (!kept->scan.refresh() && !always) return std::nullopt;
            return NotesSnapshot{NotesGraph{folder, std::make_shared<const graph::GraphData>(kept->scan.graph())},
                                 std::make_shared<const link_resolver::OrgIdIndex>(kept->scan.id_index()),
                                 std::make_shared<const std::unordered_set<std::string>>(kept->scan.note_paths())};
        },
        [weak = self_](std::optional<NotesSnapshot> snapshot, platform::App& a) {
            auto self = weak.lock();
            if (!self) return;
            self->running_ = false;
            if (snapshot) {
                self->delivered_ = true;
                self->deliver_(*snapshot, a);
            }
            // The next pass starts on a later turn, outside this task's own callback.
            if (self->again_)
                a.defer([weak](platform::App& later) {
                    if (auto again = weak.lock(); again && !again->running_) again->start_pass(later);
                });
        });
}

}  // namespace quorvel
