/*
 * Runs a thread that turns inotify events into batches of changed paths. It first puts watches on
 * the folder tree, then polls; paths gather until 80 ms pass without a new event, and hand_on
 * posts the batch to the dispatcher, where the callback is called. Both sides share one Shared
 * block, in which the map of watches belongs to the thread and the stopping flag is read by both.
 * The destructor sets the flag, wakes the poll, joins the thread and only then closes the
 * descriptors.
 */
#include "notes_index/folder_watcher.hpp"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "platform/app.hpp"
#include "platform/dispatcher.hpp"
#include "platform/log.hpp"

namespace quorvel {

namespace fs = platform::fs;

namespace {

// How long changes gather before they are handed on: a save or a sync tool
// writes a note in several steps.
constexpr int kGatherMs = 80;
// How often the folder is listed again while watches are missing.
constexpr int kRelistMs = 5000;

constexpr std::uint32_t kMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE | IN_MODIFY |
                                IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_DONT_FOLLOW;

bool hidden(const fs::Path& path) {
    const std::string name = path.filename().native();  // filename() is a temporary
    return !name.empty() && name.front() == '.';
}

}  // namespace

struct FolderWatcher::Shared {
    fs::Path folder;
    std::shared_ptr<platform::Dispatcher> dispatcher;
    platform::App* app = nullptr;
    Changed changed;  // used on the UI thread only
    int inotify = -1;
    int wake = -1;
    std::atomic<bool> stopping{false};
    std::thread thread;
    // Watcher thread only.
    std::unordered_map<int, fs::Path> dirs;
    bool short_of_watches = false;

    // The watch on dir is set before its entries are listed, so something created meanwhile raises
    // an event. The flag is tested at each entry so that the destructor need not wait for a long
    // walk to finish.
    void watch_tree(const fs::Path& dir) {
        add(dir);
        fs::walk(dir, [&](const fs::DirEntry& e) {
            if (stopping) return fs::WalkAction::Stop;
            if (!e.is_dir) return fs::WalkAction::Continue;
            if (hidden(e.path)) return fs::WalkAction::SkipDir;
            add(e.path);
            return fs::WalkAction::Continue;
        });
    }
    void add(const fs::Path& dir) {
        const int wd = inotify_add_watch(inotify, dir.c_str(), kMask);
        if (wd >= 0) {
            // The kernel returns the same descriptor for a folder already watched, so after a
            // rename from a to b this replaces the old path with the new one.
            dirs[wd] = dir;
        } else if (errno == ENOSPC || errno == ENOMEM) {
            if (!short_of_watches)
                platform::log::warn("notes_index", "out of inotify watches: the notes folder is listed again every {} s",
                                    kRelistMs / 1000);
            short_of_watches = true;
        }
    }
    void hand_on(std::vector<fs::Path> paths, bool whole, const std::shared_ptr<Shared>& self) {
        std::weak_ptr<Shared> weak = self;
        dispatcher->post([weak, paths = std::move(paths), whole]() mutable {
            auto s = weak.lock();
            if (!s || s->stopping || !s->changed) return;
            s->changed(std::move(paths), whole, *s->app);
        });
    }
    void run(const std::shared_ptr<Shared>& self) {
        watch_tree(folder);
        alignas(inotify_event) char buffer[64 * 1024];
        std::vector<fs::Path> gathered;
        bool whole = false;
        auto last_relist = std::chrono::steady_clock::now();
        while (!stopping) {
            const bool waiting = !gathered.empty() || whole;
            pollfd fds[2] = {{inotify, POLLIN, 0}, {wake, POLLIN, 0}};
            // Each event read starts the 80 ms anew. With nothing gathered the wait is 5 s while
            // watches are missing, and otherwise lasts until an event or the wake.
            const int timeout = waiting ? kGatherMs : short_of_watches ? kRelistMs : -1;
            const int ready = ::poll(fds, 2, timeout);
            if (stopping) break;
            if (ready < 0 && errno != EINTR) break;
            // Timed out, or interrupted by a signal (EINTR). An interruption can come early, so
            // the relisting below checks the clock as well.
            if (ready <= 0) {
                if (waiting) {
                    hand_on(std::move(gathered), whole, self);
                    gathered.clear();
                    whole = false;
                } else if (short_of_watches &&
                           std::chrono::steady_clock::now() - last_relist >= std::chrono::milliseconds(kRelistMs)) {
                    last_relist = std::chrono::steady_clock::now();
                    hand_on({}, true, self);
                }
                continue;
            }
            if (!(fds[0].revents & POLLIN)) continue;
            const ssize_t n = ::read(inotify, buffer, sizeof buffer);
            if (n <= 0) continue;
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                // Advanced before the tests below, so that a continue goes on to the next event.
                // Each event is a fixed head plus len bytes of name.
                at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
                // The kernel lost events, and this one belongs to no watch, so the whole folder
                // has to be listed.
                if (e->mask & IN_Q_OVERFLOW) {
                    whole = true;
                    continue;
                }
                auto dir = dirs.find(e->wd);
                if (dir == dirs.end()) continue;
                if (e->mask & IN_IGNORED) {
                    dirs.erase(dir);
                    continue;
                }
                if (e->len == 0) {
                    // The watched folder itself was deleted or moved: its parent's
                    // event names it; a moved notes folder is listed again.
                    if ((e->mask & (IN_DELETE_SELF | IN_MOVE_SELF)) && dir->second == folder) whole = true;
                    continue;
                }
                fs::Path path = dir->second / e->name;
                if (hidden(path)) continue;
                // Files may have come into the new folder before its watch was set and raise no
                // event of their own. The folder's path is gathered too, so the receiver can list
                // it.
                if ((e->mask & IN_ISDIR) && (e->mask & (IN_CREATE | IN_MOVED_TO))) watch_tree(path);
                gathered.push_back(std::move(path));
            }
        }
    }
};

std::unique_ptr<FolderWatcher> FolderWatcher::start(const fs::Path& folder, platform::App& app, Changed changed) {
    const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0) return nullptr;
    const int wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wake < 0) {
        ::close(fd);
        return nullptr;
    }
    std::unique_ptr<FolderWatcher> watcher(new FolderWatcher());
    auto shared = std::make_shared<Shared>();
    shared->folder = folder;
    shared->dispatcher = app.shared_dispatcher();
    shared->app = &app;
    shared->changed = std::move(changed);
    shared->inotify = fd;
    shared->wake = wake;
    // The thread keeps the state alive; the owner stops it through the flag and the event.
    shared->thread = std::thread([s = shared.get(), weak = std::weak_ptr<Shared>(shared)] {
        if (auto self = weak.lock()) s->run(self);
    });
    watcher->shared_ = std::move(shared);
    return watcher;
}

FolderWatcher::~FolderWatcher() {
    if (!shared_) return;
    shared_->stopping = true;
    const std::uint64_t one = 1;
    (void)!::write(shared_->wake, &one, sizeof one);
    // Joined before the descriptors are closed, because the thread may still be polling or reading
    // them.
    if (shared_->thread.joinable()) shared_->thread.join();
    ::close(shared_->inotify);
    ::close(shared_->wake);
}

}  // namespace quorvel
