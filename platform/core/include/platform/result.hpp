#pragma once
// Failures as values: a Result holds either a value or one Error. Nothing in the
// project throws across a library boundary; callers test ok() and read error().

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace platform {

// One failure message with an optional cause (the system error under it).
class Error {
public:
    explicit Error(std::string message) : message_(std::move(message)) {}
    Error(std::string message, Error cause)
        : message_(std::move(message)), cause_(std::make_shared<const Error>(std::move(cause))) {}

    const std::string& message() const { return message_; }
    const Error* cause() const { return cause_.get(); }
    // "message: cause: cause of cause".
    std::string full_message() const;

    bool operator==(const Error& other) const { return full_message() == other.full_message(); }

private:
    std::string message_;
    std::shared_ptr<const Error> cause_;
};

[[noreturn]] void result_access_failed(const Error* error);

template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : state_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    // Reading the value of a failure is a programming error and ends the program.
    T& value() & { check(); return std::get<0>(state_); }
    const T& value() const& { check(); return std::get<0>(state_); }
    // By value, so `for (auto& x : f().value())` never reads a dead temporary.
    T value() && { check(); return std::get<0>(std::move(state_)); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    T value_or(T fallback) const& { return ok() ? std::get<0>(state_) : std::move(fallback); }

    const Error& error() const {
        if (ok()) result_access_failed(nullptr);
        return std::get<1>(state_);
    }

private:
    void check() const {
        if (!ok()) result_access_failed(&std::get<1>(state_));
    }
    std::variant<T, Error> state_;
};

template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error) : error_(std::move(error)) {}

    bool ok() const { return !error_.has_value(); }
    explicit operator bool() const { return ok(); }
    const Error& error() const {
        if (ok()) result_access_failed(nullptr);
        return *error_;
    }

private:
    std::optional<Error> error_;
};

inline Result<void> success() { return {}; }

}  // namespace platform
