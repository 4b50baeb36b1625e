/*
 * Hands log messages to a single sink shared by the whole process. One mutex covers both replacing
 * the sink and calling it, so calls never overlap, and a sink must not itself call write or
 * set_sink, which would lock that mutex again. CapturedLog installs a sink that stores messages
 * for later inspection.
 */
#include "platform/log.hpp"

#include <atomic>
#include <mutex>

namespace platform::log {
namespace {

struct SinkSlot {
    std::mutex mutex;
    Sink sink;
    std::atomic<bool> installed{false};
};

SinkSlot& slot() {
    static SinkSlot s;
    return s;
}

}  // namespace

std::string_view level_name(Level level) {
    switch (level) {
        case Level::Error: return "error";
        case Level::Warn: return "warn";
        case Level::Info: return "info";
        case Level::Debug: return "debug";
    }
    return "unknown";
}

void set_sink(Sink sink) {
    auto& s = slot();
    std::lock_guard lock(s.mutex);
    // Tested before the move below, which may leave the parameter empty.
    s.installed = static_cast<bool>(sink);
    s.sink = std::move(sink);
}

// Takes no lock, so the answer may already be out of date; write checks the sink again under the
// mutex.
bool has_sink() { return slot().installed.load(std::memory_order_relaxed); }

void write(Level level, std::string_view target, std::string_view message) {
    auto& s = slot();
    std::lock_guard lock(s.mutex);
    if (s.sink) s.sink(level, target, message);
}

struct CapturedLog::Shared {
    mutable std::mutex mutex;
    std::vector<Entry> entries;
};

// The sink co-owns the entries, so they live as long as it does.
CapturedLog::CapturedLog() : shared_(std::make_shared<Shared>()) {
    set_sink([shared = shared_](Level level, std::string_view target, std::string_view message) {
        std::lock_guard lock(shared->mutex);
        shared->entries.push_back({level, std::string(target), std::string(message)});
    });
}

// Clears whichever sink is installed; an earlier one is not restored.
CapturedLog::~CapturedLog() { set_sink({}); }

std::vector<CapturedLog::Entry> CapturedLog::entries() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->entries;
}

bool CapturedLog::contains(Level level, std::string_view text) const {
    std::lock_guard lock(shared_->mutex);
    for (const auto& e : shared_->entries)
        if (e.level == level && e.message.find(text) != std::string::npos) return true;
    return false;
}

}  // namespace platform::log
