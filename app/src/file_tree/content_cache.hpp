#pragma once
// The texts of notes files, kept between reads so the folder pane's text
// filter and the tag lists read a file from disk only when it changed.
//
// Keyed by path; an entry holds while the file's size and modification time
// (to the nanosecond) are unchanged, so every look-up costs one stat. Only
// regular files are read (a FIFO or device node gives nothing, never blocks).
// The texts held stay within `byte_budget` (the least recently used are
// dropped first); a file larger than the budget is read but not kept. Texts
// are shared, so one handed out stays valid after it was dropped here.
// One owner, one thread.
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/fs.hpp"

namespace quorvel {

class ContentCache {
public:
    struct Text {
        std::string bytes;
        bool valid_utf8 = false;
        // Lower-cased once, on first use by a text filter.
        mutable std::optional<std::string> lower;
        const std::string& lowered() const;
    };

    explicit ContentCache(std::size_t byte_budget = 64 * 1024 * 1024) : budget_(byte_budget) {}

    // The file's text, or nothing when it is not a regular file or cannot be read.
    std::shared_ptr<const Text> get(const platform::fs::Path& path);

    std::size_t held_bytes() const { return held_; }
    std::size_t size() const { return entries_.size(); }
    // How many times a file was read from disk (for tests of the cache's use).
    std::size_t disk_reads() const { return disk_reads_; }

private:
    struct Stamp {
        std::int64_t size = 0, sec = 0, nsec = 0;
        bool operator==(const Stamp&) const = default;
    };
    struct Entry {
        Stamp stamp;
        std::shared_ptr<const Text> text;
        std::size_t cost = 0;
        std::list<std::string>::iterator lru;
    };
    void drop(std::unordered_map<std::string, Entry>::iterator it);
    std::size_t cost_of(const Text& text) const;

    std::size_t budget_;
    std::size_t held_ = 0;
    std::size_t disk_reads_ = 0;
    std::unordered_map<std::string, Entry> entries_;
    std::list<std::string> lru_;  // most recently used first
};

}  // namespace quorvel
