/*
 * Remembers the variable's value on construction and puts it back on destruction, so guards undo
 * their changes in reverse order of scope.
 */
#pragma once
// Sets or unsets an environment variable for one test and restores it after.

#include <cstdlib>
#include <optional>
#include <string>

class EnvGuard {
public:
    explicit EnvGuard(std::string name) : name_(std::move(name)) {
        if (const char* value = std::getenv(name_.c_str())) saved_ = value;
    }
    EnvGuard(const EnvGuard&) = delete;
    EnvGuard& operator=(const EnvGuard&) = delete;
    ~EnvGuard() {
        if (saved_) ::setenv(name_.c_str(), saved_->c_str(), 1);
        else ::unsetenv(name_.c_str());
    }
    void set(const std::string& value) { ::setenv(name_.c_str(), value.c_str(), 1); }
    void unset() { ::unsetenv(name_.c_str()); }

private:
    std::string name_;
    // Empty means the variable was not set at all, which is restored differently from an empty
    // value.
    std::optional<std::string> saved_;
};
