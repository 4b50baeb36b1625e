#pragma once

// Where work runs: the UI thread's queue, its timers and a background pool.
// `ThreadDispatcher` drives a real loop; `TestDispatcher` is deterministic and
// runs everything on the calling thread under a fake clock.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <thread>
#include <vector>

#include "platform/time.hpp"

namespace platform {

using Duration = std::chrono::nanoseconds;
using Instant = std::chrono::steady_clock::time_point;

class Dispatcher {
public:
    virtual ~Dispatcher() = default;
    // Runs `work` on the UI thread soon; callable from any thread.
    virtual void post(std::function<void()> work) = 0;
    // Runs `work` on the UI thread once `delay` has passed.
    virtual void post_after(Duration delay, std::function<void()> work) = 0;
    // Runs `work` on a background thread.
    virtual void post_background(std::function<void()> work) = 0;
    // Monotonic time for timers.
    virtual Instant now() const = 0;
    // Wall-clock time, injectable for tests.
    virtual const time::Clock& clock() const = 0;
    // Drops the work still queued for the UI thread and the pending timers
    // without running them, releasing what they hold; the app calls it as it
    // ends (queued work can hold entities that hold the dispatcher).
    virtual void drop_pending() {}
};

// A real UI loop: the owner thread calls `run_ready` / `wait` in its loop;
// other threads post, which wakes it.
class ThreadDispatcher final : public Dispatcher {
public:
    explicit ThreadDispatcher(unsigned background_threads = 2);
    ~ThreadDispatcher() override;

    void post(std::function<void()> work) override;
    void post_after(Duration delay, std::function<void()> work) override;
    void post_background(std::function<void()> work) override;
    Instant now() const override { return std::chrono::steady_clock::now(); }
    const time::Clock& clock() const override { return time::system_clock(); }

    // Runs the posted work and the due timers; returns how many ran.
    std::size_t run_ready();
    // When `run_ready` next has work: `now()` or earlier while work is queued,
    // the first timer's time otherwise, none when nothing is pending.
    std::optional<Instant> next_due();
    // Blocks until work is posted, a timer is due, `wake` is called or `timeout` passes.
    void wait(Duration timeout);
    // Lets another thread end a `wait` without posting work.
    void wake();

private:
    void worker();

    std::mutex mutex_;
    std::condition_variable ui_cv_;
    std::condition_variable pool_cv_;
    std::deque<std::function<void()>> ready_;
    std::multimap<Instant, std::function<void()>> timers_;
    std::deque<std::function<void()>> background_;
    std::vector<std::thread> workers_;
    bool woken_ = false;
    bool stopping_ = false;
};

// Deterministic: background work runs on the calling thread when the test
// parks, timers fire only when the clock is advanced.
class TestDispatcher final : public Dispatcher {
public:
    explicit TestDispatcher(std::uint64_t seed = 0);

    void post(std::function<void()> work) override;
    void post_after(Duration delay, std::function<void()> work) override;
    void post_background(std::function<void()> work) override;
    Instant now() const override { return now_; }
    const time::Clock& clock() const override { return wall_clock_; }

    // Runs foreground and background work until none is left (timers in the
    // future stay pending). Returns how many items ran.
    std::size_t run_until_parked();
    // Moves both clocks forward, firing each due timer in order and parking after each.
    void advance_clock(Duration by);
    bool has_pending_timers() const;
    bool is_parked() const;
    void drop_pending() override;

private:
    mutable std::mutex mutex_;
    std::deque<std::function<void()>> ready_;
    std::deque<std::function<void()>> background_;
    std::multimap<Instant, std::function<void()>> timers_;
    Instant now_{};
    time::ManualClock wall_clock_;
    std::mt19937_64 rng_;
};

}  // namespace platform
