#pragma once
// Points in time, their local calendar parts and a clock that tests can set.
// Names of days and months are English whatever the process locale is.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform::time {

using SystemTime = std::chrono::system_clock::time_point;

// Whole seconds since the Unix epoch, rounded down (so -1 ns gives -1).
std::int64_t unix_seconds(SystemTime t);
SystemTime from_unix(std::int64_t seconds, std::int64_t nanoseconds = 0);

struct LocalDateTime {
    int year = 1970;
    int month = 1;    // 1–12
    int day = 1;      // 1–31
    int hour = 0;     // 0–23
    int minute = 0;   // 0–59
    int second = 0;   // 0–60 (60 only for a leap second)
    int weekday = 4;  // 0 Sunday, 1 Monday, …, 6 Saturday
    std::int64_t nanoseconds = 0;  // 0–999,999,999
    bool operator==(const LocalDateTime&) const = default;
};

// The local calendar parts of `t` under the current time-zone rules (TZ and the
// system zone, re-read on every call).
LocalDateTime local_date_time(SystemTime t);

// "Sunday" … "Saturday" and "Sun" … "Sat" for weekday 0–6; "January" …
// "December" and "Jan" … "Dec" for month 1–12. Empty outside those ranges.
std::string_view weekday_name(int weekday);
std::string_view weekday_abbrev(int weekday);
std::string_view month_name(int month);
std::string_view month_abbrev(int month);

// "2024-03-07" (four-digit year, two-digit month and day).
std::string format_date(const LocalDateTime& t);
// "09:05" (two-digit hour and minute).
std::string format_hour_minute(const LocalDateTime& t);

// The source of "now". Code that reads the time takes a Clock so tests can fix it.
class Clock {
public:
    virtual ~Clock() = default;
    virtual SystemTime now() const = 0;
};

class SystemClock final : public Clock {
public:
    SystemTime now() const override { return std::chrono::system_clock::now(); }
};

// The process-wide system clock (stateless).
const Clock& system_clock();

// A clock that stands still until it is set or advanced; safe to read from
// other threads while a test moves it.
class ManualClock final : public Clock {
public:
    explicit ManualClock(SystemTime start = SystemTime()) : nanoseconds_(to_ns(start)) {}
    SystemTime now() const override {
        return SystemTime(std::chrono::duration_cast<SystemTime::duration>(
            std::chrono::nanoseconds(nanoseconds_.load(std::memory_order_relaxed))));
    }
    void set(SystemTime t) { nanoseconds_.store(to_ns(t), std::memory_order_relaxed); }
    void advance(std::chrono::nanoseconds by) { nanoseconds_.fetch_add(by.count(), std::memory_order_relaxed); }

private:
    static std::int64_t to_ns(SystemTime t) {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
    }
    std::atomic<std::int64_t> nanoseconds_;
};

}  // namespace platform::time
