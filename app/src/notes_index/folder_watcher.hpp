#pragma once
// The program's one watcher of the notes folder: inotify watches on the folder
// and every folder below it (hidden ones skipped), kept as folders come and
// go, on a thread of its own. Changes are gathered for a short while and
// handed to `changed` on the UI thread as the paths that may have changed
// (files and folders created, written, renamed or deleted). When the kernel's
// watches run out or its queue overflowed, `changed` gets `whole = true`:
// the folder must be listed again, and while watches are missing that is
// asked for periodically.
//
// Created on the UI thread; `changed` runs there; the destructor stops the
// thread (a change still in flight is then dropped).
#include <functional>
#include <memory>
#include <vector>

#include "platform/fs.hpp"

namespace platform {
class App;
}

namespace quorvel {

class FolderWatcher {
public:
    using Changed = std::function<void(std::vector<platform::fs::Path> paths, bool whole, platform::App& app)>;
    // None when inotify cannot be had at all (the caller then re-lists on its own).
    static std::unique_ptr<FolderWatcher> start(const platform::fs::Path& folder, platform::App& app, Changed changed);
    ~FolderWatcher();
    FolderWatcher(const FolderWatcher&) = delete;
    FolderWatcher& operator=(const FolderWatcher&) = delete;

    struct Shared;

private:
    FolderWatcher() = default;
    std::shared_ptr<Shared> shared_;
};

}  // namespace quorvel
