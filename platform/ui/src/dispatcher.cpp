/*
 * Queues closures for a foreground thread and for background work, in a threaded form and a test
 * form. In the first, workers run the background closures while the foreground ones wait in ready_
 * or timers_ for a caller of run_ready. The second runs both kinds on the calling thread, and its
 * clock moves on through advance_clock. In both, mutex_ guards the queues and is released before a
 * closure runs, so a closure may post more work.
 */
#include "platform/dispatcher.hpp"

namespace platform {

ThreadDispatcher::ThreadDispatcher(unsigned background_threads) {
    // With no worker, nothing would ever take work out of background_.
    if (background_threads == 0) background_threads = 1;
    for (unsigned i = 0; i < background_threads; ++i) workers_.emplace_back([this] { worker(); });
}

ThreadDispatcher::~ThreadDispatcher() {
    {
        // Setting the flag under the lock keeps a worker that is about to sleep from missing it.
        // Work not yet started is dropped; work already running is finished, as join waits for it.
        std::lock_guard lock(mutex_);
        stopping_ = true;
        background_.clear();
    }
    pool_cv_.notify_all();
    for (auto& t : workers_) t.join();
}

void ThreadDispatcher::post(std::function<void()> work) {
    {
        std::lock_guard lock(mutex_);
        ready_.push_back(std::move(work));
    }
    ui_cv_.notify_all();
}

void ThreadDispatcher::post_after(Duration delay, std::function<void()> work) {
    {
        std::lock_guard lock(mutex_);
        timers_.emplace(now() + delay, std::move(work));
    }
    ui_cv_.notify_all();
}

void ThreadDispatcher::post_background(std::function<void()> work) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        background_.push_back(std::move(work));
    }
    pool_cv_.notify_one();
}

void ThreadDispatcher::worker() {
    for (;;) {
        std::function<void()> work;
        {
            std::unique_lock lock(mutex_);
            pool_cv_.wait(lock, [&] { return stopping_ || !background_.empty(); });
            if (stopping_) return;
            work = std::move(background_.front());
            background_.pop_front();
        }
        work();
    }
}

// Closures already posted run before timers that have just come due. The batch is swapped out
// first, so what a closure posts while running waits for the next call.
std::size_t ThreadDispatcher::run_ready() {
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard lock(mutex_);
        auto t = now();
        while (!timers_.empty() && timers_.begin()->first <= t) {
            ready_.push_back(std::move(timers_.begin()->second));
            timers_.erase(timers_.begin());
        }
        batch.swap(ready_);
    }
    for (auto& work : batch) work();
    return batch.size();
}

std::optional<Instant> ThreadDispatcher::next_due() {
    std::lock_guard lock(mutex_);
    if (!ready_.empty()) return now();
    if (!timers_.empty()) return timers_.begin()->first;
    return std::nullopt;
}

void ThreadDispatcher::wait(Duration timeout) {
    std::unique_lock lock(mutex_);
    auto deadline = now() + timeout;
    if (!timers_.empty() && timers_.begin()->first < deadline) deadline = timers_.begin()->first;
    ui_cv_.wait_until(lock, deadline, [&] { return woken_ || !ready_.empty(); });
    // The flag holds a wake that came before the wait began, and is cleared so that it ends one
    // wait only.
    woken_ = false;
}

void ThreadDispatcher::wake() {
    {
        std::lock_guard lock(mutex_);
        woken_ = true;
    }
    ui_cv_.notify_all();
}

TestDispatcher::TestDispatcher(std::uint64_t seed) : wall_clock_(time::from_unix(1'700'000'000)), rng_(seed) {}

void TestDispatcher::post(std::function<void()> work) {
    std::lock_guard lock(mutex_);
    ready_.push_back(std::move(work));
}

void TestDispatcher::post_after(Duration delay, std::function<void()> work) {
    std::lock_guard lock(mutex_);
    if (delay <= Duration::zero()) ready_.push_back(std::move(work));
    else timers_.emplace(now_ + delay, std::move(work));
}

void TestDispatcher::post_background(std::function<void()> work) {
    std::lock_guard lock(mutex_);
    background_.push_back(std::move(work));
}

std::size_t TestDispatcher::run_until_parked() {
    std::size_t ran = 0;
    for (;;) {
        std::function<void()> work;
        {
            std::lock_guard lock(mutex_);
            // Interleave foreground and background work in a seeded order, as
            // real threads might, while staying reproducible.
            bool fg = !ready_.empty(), bg = !background_.empty();
            if (!fg && !bg) return ran;
            // A number is drawn only when both queues hold work.
            bool take_bg = bg && (!fg || (rng_() & 1));
            auto& queue = take_bg ? background_ : ready_;
            work = std::move(queue.front());
            queue.pop_front();
        }
        work();
        ++ran;
    }
}

void TestDispatcher::drop_pending() {
    // Dropping an item can queue another (a task cancelled as its owner goes).
    for (;;) {
        // The swapped-out closures are destroyed at the end of each pass, after the lock is
        // released, since their destructors may post and so take mutex_ again.
        std::deque<std::function<void()>> ready, background;
        std::multimap<Instant, std::function<void()>> timers;
        {
            std::lock_guard lock(mutex_);
            if (ready_.empty() && background_.empty() && timers_.empty()) return;
            ready.swap(ready_);
            background.swap(background_);
            timers.swap(timers_);
        }
    }
}

void TestDispatcher::advance_clock(Duration by) {
    auto target = now_ + by;
    run_until_parked();
    // Time moves from timer to timer, so each closure sees its own due time. From 0, advancing by
    // 20 with timers at 10 and 30 runs the first at 10 and ends at 20; a timer of 5 set by that
    // first closure falls at 15 and runs too.
    for (;;) {
        std::function<void()> work;
        {
            std::lock_guard lock(mutex_);
            if (timers_.empty() || timers_.begin()->first > target) break;
            auto due = timers_.begin()->first;
            wall_clock_.advance(due - now_);
            now_ = due;
            work = std::move(timers_.begin()->second);
            timers_.erase(timers_.begin());
        }
        work();
        run_until_parked();
    }
    wall_clock_.advance(target - now_);
    now_ = target;
}

bool TestDispatcher::has_pending_timers() const {
    std::lock_guard lock(mutex_);
    return !timers_.empty();
}

bool TestDispatcher::is_parked() const {
    std::lock_guard lock(mutex_);
    return ready_.empty() && background_.empty();
}

}  // namespace platform
